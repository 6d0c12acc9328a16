#!/usr/bin/env bash
# What only a pseudo-terminal of the test's own can set up (pty_game.py): a
# window of 65535x65535 on a terminal without bce.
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
echo "ok"
