#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Start-up banner, options, the main menu in 80x24, a cursor move, SAIR and the
# terminal afterwards.
source "$(dirname "$0")/lib.sh"

start "$BIN -nosound -NOINTRO -fast"
wait_for "Pressione qualquer tecla para iniciar (ou ESC para sair)..."
screen | grep -qF "ZARKOVEN! Simulador de Batalhas do Miraldeon 1 - V1.4" || fail "no title"
screen | grep -qF -- "-> Pulando a introduçao." || fail "no -nointro line"
screen | grep -qF -- "-> Som desativado." || fail "no -nosound line"
screen | grep -qF -- "-> Modo CRAZY." && fail "-crazy reported without the option"

keys Enter
wait_for "│  SAIR    │"
expect_line 1 "┌──────────┐"
expect_line 2 "│► STATUS  │"
expect_line 15 "└──────────┘"
expect_line 22 "│ HP    16 │"
expect_line 23 "└──────────┘"

keys Up
wait_for "│► SAIR    │"
expect_line 2 "│  STATUS  │"
keys Down Down
wait_for "│► LUTAR   │"
keys Up Up
wait_for "│► SAIR    │"
keys Enter
wait_exit
[ "$EXIT_STATUS" = 0 ] || fail "SAIR ended with status $EXIT_STATUS"
# Cleared, with line mode and echo back.
[ "$(screen | sed -n 1p)" = "EXIT=0" ] || fail "the terminal was not left cleared"
[ "$EXIT_MODES" = "icanon echo" ] || fail "line mode and echo not restored: $EXIT_MODES"

# No terminal, or a terminal nobody knows: one line on standard error, status 1.
for how in stdin stdout term; do
  case $how in
    stdin) "$BIN" </dev/null >out.txt 2>err.txt ;;
    stdout) script -qec "$BIN >out.txt 2>err.txt" /dev/null >/dev/null ;;
    term) script -qec "TERM=no-such-terminal $BIN 2>err.txt" /dev/null >out.txt ;;
  esac
  status=$?
  [ $status -eq 1 ] || fail "$how: status $status, expected 1"
  [ "$(wc -l <err.txt)" -eq 1 ] || fail "$how: expected one line on stderr, got: $(cat err.txt)"
  grep -q "Pressione" out.txt && fail "$how: the banner was printed"
done
echo "ok"
