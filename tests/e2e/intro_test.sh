#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The opening sequence without sound: its finished screen at once, in 40
# columns shown two terminal columns per cell, then a key to the main menu in
# 80 columns.
source "$(dirname "$0")/lib.sh"

# A row of the star field as the terminal shows it: the star in the first
# column of each listed cell (1-40), blanks elsewhere, trailing blanks trimmed.
star_row() {
  local cells=() c row=""
  for ((c = 1; c <= 40; c++)); do cells[c]="  "; done
  for c in "$@"; do cells[c]="· "; done
  for ((c = 1; c <= 40; c++)); do row+=${cells[c]}; done
  echo "${row%"${row##*[! ]}"}"
}

start "$BIN -nosound"
wait_for "Pressione qualquer tecla para iniciar"
keys Enter
wait_for "P R E S S I O N E"

expect_line 1 "$(star_row 1 11 20 30 34 37)"
expect_line 2 "$(star_row 5 14 19 40)"
expect_line 8 "$(star_row 10)"
expect_line 23 "$(star_row 1 3 9 15 24 28 36)"
# The prompt hides the stars of row 22 from column 2 on; the one in column 1
# stays.
expect_line 22 "· P R E S S I O N E   Q U A L Q U E R   T E C L A   P A R A   I N I C I A R"
# Row 7: the logo's last row in yellow blocks from cell 5, the star of cell 40
# still right of it.
row7=$(screen | sed -n 7p)
[ "${row7:0:8}" = "        " ] || fail "row 7 should be blank up to the logo: '$row7'"
[ "${row7:8:2}" = "██" ] || fail "the logo's block 1 should start in cell 5: '$row7'"
[ "${row7:78}" = "· " ] || [ "${row7:78}" = "·" ] || fail "row 7 lost its star in cell 40: '$row7'"
screen_with_colours | sed -n 7p | grep -qE $'\e\\[(1;)?(93|33)m█|\e\\[38;5;11m█' ||
  fail "the logo is not yellow: $(screen_with_colours | sed -n 7p | cat -v)"
# Block 2 starts in cell 13 (terminal column 25) on rows 10-14.
row12=$(screen | sed -n 12p)
[ "${row12:24:2}" = "██" ] || fail "the logo's block 2 should start in cell 13: '$row12'"

keys Enter
wait_for "│  SAIR    │"
expect_line 1 "┌──────────┐"
expect_line 2 "│► STATUS  │"
expect_line 22 "│ HP    16 │"
menu_to SAIR
keys Enter
wait_for "EXIT=0"
echo "ok"
