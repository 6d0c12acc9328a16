#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# What only a pseudo-terminal of the test's own can set up (pty_game.py): a
# window of 65535x65535 on a terminal without bce, and a terminal that stops
# taking output while the game draws, which Ctrl-C, SIGTERM, SIGHUP and a crash
# must still end.
set -u
BIN=$(readlink -f "$1")
here=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export LANG=C.UTF-8 LC_ALL=C.UTF-8 TERMINFO=$WORK/terminfo
unset DISPLAY WAYLAND_DISPLAY

printf 'zk-nobce|no bce,\n\tbce@, use=xterm-256color,\n' >"$WORK/nobce.ti"
tic -x -o "$TERMINFO" "$WORK/nobce.ti" || exit 1
TERM=zk-nobce python3 "$here/pty_game.py" "$BIN" huge || exit 1
for signal in INT TERM HUP SEGV; do
  TERM=xterm-256color python3 "$here/pty_game.py" "$BIN" stalled $signal || exit 1
done
echo "ok"
