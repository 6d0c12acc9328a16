#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Escape at the prompt leaves the banner; an abort, a SIGTERM and Ctrl-C in
# the game all leave a usable terminal.
source "$(dirname "$0")/lib.sh"

start "clear; $BIN -nosound -nointro"
wait_for "Pressione qualquer tecla"
keys Escape
wait_exit
[ "$EXIT_STATUS" = 0 ] || fail "Escape at the prompt ended with status $EXIT_STATUS"
screen | grep -qF "ZARKOVEN! Simulador" || fail "Escape at the prompt did not leave the banner"
[ "$EXIT_MODES" = "icanon echo" ] || fail "line mode not restored after Escape: $EXIT_MODES"
stop

for how in ABRT SEGV TERM HUP INT; do
  start "$BIN -nosound -nointro"
  wait_for "Pressione qualquer tecla"
  keys Enter
  wait_for "│  SAIR    │"
  if [ "$how" = INT ]; then
    keys C-c
  else
    kill -s "$how" "$(game_pid)"
  fi
  wait_exit
  [ "$EXIT_MODES" = "icanon echo" ] || fail "line mode and echo not restored after SIG$how: $EXIT_MODES"
  if [ "$how" = INT ]; then
    [ "$EXIT_STATUS" = 0 ] || fail "Ctrl-C should end the game as SAIR does, not with $EXIT_STATUS"
    screen | grep -qF "│" && fail "Ctrl-C left the game screen behind"
  fi
  stop
done
echo "ok"
