#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The terminal's own cursor stands on the highlighted entry of every kind of
# menu, where a screen reader or a braille display that follows it reads the
# choice: the main menu, the battle's commands, the item menu, a shop
# counter, a yes/no box; hidden where the terminal hides it, parked in the
# last cell where there is no menu and the cursor cannot be hidden.
source "$(dirname "$0")/lib.sh"

cursor() { tmux -L "$SOCKET" display -p -t game '#{cursor_x} #{cursor_y}'; }

# Waits until the cursor is in the cell (0-based column and row) that the
# frame on the screen puts it in: its last bytes may come a moment after the
# glyph the test waited for.
expect_cursor() { wait_prints "$1 $2" "the cursor at $3" cursor; }

hidden() { [ "$(tmux -L "$SOCKET" display -p -t game '#{cursor_flag}')" = 0 ]; }

start "ZARKOVEN_SEED=7 $BIN -nosound -nointro"
wait_for "Pressione qualquer tecla"
keys Enter
wait_for "│► STATUS  │"
expect_cursor 1 1 "the main menu's STATUS"
hidden || fail "the cursor shows on a terminal that hides it"
keys Down
wait_for "│► LUTAR   │"
expect_cursor 1 3 "the main menu's LUTAR"
keys Enter
wait_for "│► ATAQUE  │"
expect_cursor 1 1 "the battle's ATAQUE"
keys Down
wait_for "│► ITEM    │"
expect_cursor 1 3 "the battle's ITEM"
keys Enter
wait_for "│► KALVINAR"
expect_cursor 13 3 "the item menu's KALVINAR"
keys Down
wait_for "│► SORBEL"
expect_cursor 13 4 "the item menu's SORBEL"
keys Escape
wait_gone "│► SORBEL"
expect_cursor 1 3 "the battle's ITEM again"
hidden || fail "the cursor shows on a terminal that hides it"

start "$BIN -nosound -nointro"
wait_for "Pressione qualquer tecla"
keys Enter
wait_for "│  SAIR    │"
menu_to SHOP
keys Enter
wait_for "│► ARMAS      │"
expect_cursor 1 9 "the shop's ARMAS"
keys Enter
wait_for "│► FACA"
expect_cursor 39 1 "the weapons counter's FACA"
keys Down
wait_for "│► ADAGA"
expect_cursor 39 2 "the weapons counter's ADAGA"
keys Escape
wait_for "│► ARMAS      │"
keys Escape
wait_for "│  SAIR    │"
menu_to SALVAR
keys Enter
wait_for "│► SIM │"
expect_cursor 51 16 "the yes/no box's SIM"
keys Down
wait_for "│► NAO │"
expect_cursor 51 17 "the yes/no box's NAO"
hidden || fail "the cursor shows on a terminal that hides it"

# A terminal that cannot hide its cursor shows it on the choice too, and
# parks it in the last cell, beside no text, where there is none (the
# opening's prompt).
start "TERM=vt100 $BIN -nosound"
wait_for "Pressione qualquer tecla"
keys Enter
wait_for "P R E S S I O N E"
expect_cursor 79 23 "parked during the opening"
keys Enter
wait_for "│► STATUS  │"
expect_cursor 1 1 "the main menu's STATUS on a VT100"
keys Down
wait_for "│► LUTAR   │"
expect_cursor 1 3 "the main menu's LUTAR on a VT100"
echo "ok"
