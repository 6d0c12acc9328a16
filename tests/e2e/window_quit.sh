#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Quitting the window again and again, every way a player quits it: Escape at
# the start prompt, Ctrl-C in the window, SAIR, the window manager's close
# request and SIGINT. Each ends with status 0 and nothing on standard error.
# The X server and the game share one CPU, and the server runs only when the
# game leaves the CPU idle: what the game sends the server just before it
# closes its window then reaches the server after the window is gone, the
# order in which a careless teardown shows its fault.
#
# Where the test may (as root), the two are real-time tasks on that CPU, the
# game above the server, so that the server runs exactly when the game waits
# however busy the machine is, and the test's own commands, some hundreds,
# run above the machine's other work: a loaded machine slows neither the
# server nor the test. Elsewhere the server is niced below the game instead,
# which holds on an idle machine only.
#
# Usage: window_quit.sh BINARY WINDOW-TOOL
CPU=$(taskset -pc $$ | sed 's/.*: //; s/[,-].*//')
if chrt -f 1 true 2>/dev/null && renice -n -10 $$ >/dev/null 2>&1; then
  XVFB_WRAP="taskset -c $CPU chrt -f 1"
  GAME_WRAP=(taskset -c "$CPU" chrt -f 2)
else
  XVFB_WRAP="taskset -c $CPU nice -n 10"
  GAME_WRAP=(taskset -c "$CPU")
fi
source "$(dirname "$0")/window_lib.sh" "$@"

start_game() {
  start ZARKOVEN_AUDIO=none "${GAME_WRAP[@]}" "$BIN" -window -nosound -nointro
  wait_for "Pressione qualquer tecla para iniciar"
}

at_menu() {
  keys Enter
  wait_for "│  SAIR    │"
}

for ((round = 1; round <= 6; round++)); do
  start_game
  keys Escape
  expect_quiet_exit "Escape at the prompt"

  start_game
  at_menu
  keys ctrl+c
  expect_quiet_exit "Ctrl-C"

  start_game
  at_menu
  menu_to SAIR
  keys Enter
  expect_quiet_exit "SAIR"

  start_game
  at_menu
  "$TOOL" close "$WINDOW"
  expect_quiet_exit "the close request"

  start_game
  at_menu
  kill -INT "$(game_pid)"
  expect_quiet_exit "SIGINT"
done
echo "ok"
