#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The page is one front end beside the others, built from the game, the
# shared parts a browser can run and its own folder: its compile commands
# name nothing of the window's or the terminal's folder and none of the
# signal code, which only a process of the operating system has.
#
# Usage: web_sources_test.sh WEB-BUILD-DIRECTORY
set -u
source "$(dirname "$0")/../needs.sh"
commands="$1/compile_commands.json"
[ -f "$commands" ] || skip "no $commands (make web builds the page)"
files=$(grep -o '"file": *"[^"]*"' "$commands" | sed 's/^"file": *"//; s/"$//')
[ -n "$files" ] || { echo "FAIL: $commands names no source" >&2; exit 1; }
foreign=$(grep -E '/src/platform/(window|terminal)/|/src/platform/system/(signals|termination|terminal_signals|crash_restore|wake_pipe|posix_files|trace)\.' <<<"$files")
if [ -n "$foreign" ]; then
  echo "FAIL: the page is built from another front end's or the operating system's code:" >&2
  echo "$foreign" >&2
  exit 1
fi
grep -q '/src/platform/web/page.cpp$' <<<"$files" || { echo "FAIL: the page's own code is not in $commands" >&2; exit 1; }
echo "ok"
