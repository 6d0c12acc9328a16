#!/usr/bin/env bash
# Escape at the prompt leaves the banner; an abort, a SIGTERM and Ctrl-C in
# the game all leave a usable terminal.
source "$(dirname "$0")/lib.sh"

start "clear; $BIN -nosound -nointro"
wait_for "Pressione qualquer tecla"
keys Escape
wait_for "EXIT=0"
# The shell's line with the terminal's modes comes just after the status.
wait_for "echo"
screen | grep -qF "ZARKOVEN! Simulador" || fail "Escape at the prompt did not leave the banner"
screen | grep -qE '(^| )icanon( |$)' || fail "line mode not restored after Escape"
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
  wait_for "EXIT="
  wait_for "echo"
  screen | grep -qE '(^| )icanon( |$)' || fail "line mode not restored after SIG$how"
  screen | grep -qE '(^| )echo( |$)' || fail "echo not restored after SIG$how"
  if [ "$how" = INT ]; then
    screen | grep -q "EXIT=0" || fail "Ctrl-C should end the game as SAIR does"
    screen | grep -qF "│" && fail "Ctrl-C left the game screen behind"
  fi
  stop
done
echo "ok"
