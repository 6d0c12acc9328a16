#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The game on terminal descriptions of the tests' own, compiled with tic into
# a scratch directory: capabilities it cannot use, direct colour, terminals
# without clear, larger than the grid.
source "$(dirname "$0")/lib.sh"

compile_entries <<'EOF'
zk-strcolour|colours that take a string,
	setaf=\E[3%p1%sm, setab=\E[4%p1%l%dm, use=tmux-256color,
zk-strcup|a cursor move that takes a string,
	cup=\E[%i%p1%d;%p2%sH, use=tmux-256color,
zk-nocup|a clear but no cursor move,
	cup@, use=tmux-256color,
zk-direct|direct colour as xterm-direct has it,
	colors#0x1000000, RGB,
	setab=\E[%?%p1%{8}%<%t4%p1%d%e48:2::%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:%p1%{255}%&%d%;m,
	setaf=\E[%?%p1%{8}%<%t3%p1%d%e38:2::%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:%p1%{255}%&%d%;m,
	use=tmux-256color,
zk-direct256|direct colour above the palette's 256 numbers, as xterm-direct256 has it,
	colors#0x1000000, RGB,
	setab=\E[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e%?%p1%{256}%<%t48;5;%p1%d%e48:2::%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:%p1%{255}%&%d%;%;m,
	setaf=\E[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e%?%p1%{256}%<%t38;5;%p1%d%e38:2::%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:%p1%{255}%&%d%;%;m,
	use=tmux-256color,
zk-noclear|bce but no clear, and no screen of its own for the game,
	bce, clear@, smcup@, rmcup@, use=tmux-256color,
zk-noclear-el|no clear and no ed, as the Avatar has it: only el erases,
	clear@, ed@, smcup@, rmcup@, use=tmux-256color,
zk-noerase|nothing that erases: only ind, which scrolls,
	clear@, ed@, el@, smcup@, rmcup@, use=tmux-256color,
EOF

# The foreground that the first glyph $2 of row $1 is drawn in, as tmux
# shows it: the last one set on the row before it.
colour_of() {
  local row
  row=$(screen_with_colours | sed -n "${1}p")
  grep -oE $'\e\\[38;[0-9;:]+m' <<<"${row%%"$2"*}" | tail -n 1 | tr -d $'\e[m'
}

# Plays from the prompt to the main menu and out through SAIR.
play_to_sair() {
  wait_for "Pressione qualquer tecla"
  keys Enter
  wait_for "│  SAIR    │"
  play_to_sair_from_menu
}

play_to_sair_from_menu() {
  keys Up
  wait_for "│► SAIR    │"
  keys Enter
  wait_for "EXIT="
  expect_line 1 "EXIT=0"
}

# Colours whose formats take a string are left out: the game plays in bold and
# reverse, as on a terminal without colours.
start "TERMINFO=$TI TERM=zk-strcolour $BIN -nosound -nointro"
play_to_sair

# A cursor move that takes a string is no cursor move: one line, status 1.
run_alone "TERMINFO=$TI TERM=zk-strcup $BIN -nosound -nointro"
expect_one_line zk-strcup "posiciona o cursor de um modo que o jogo não sabe usar (cup)"
run_alone "TERMINFO=$TI TERM=zk-nocup $BIN -nosound -nointro"
expect_one_line zk-nocup "o terminal TERM=zk-nocup não sabe posicionar o cursor."

# Direct colour: the VGA's colours by value, the yellow of the opening's logo
# and the white of its stars and of the menus.
start "TERMINFO=$TI TERM=zk-direct $BIN -nosound"
wait_for "Pressione qualquer tecla"
keys Enter
wait_for "P R E S S I O N E"
[ "$(colour_of 7 █)" = "38;2;255;255;85" ] ||
  fail "zk-direct: the logo is not the VGA's yellow: $(screen_with_colours | sed -n 7p | cat -v)"
[ "$(colour_of 1 ·)" = "38;2;255;255;255" ] ||
  fail "zk-direct: the stars are not white: $(screen_with_colours | sed -n 1p | cat -v)"
keys Enter
wait_for "│  SAIR    │"
screen_with_colours | sed -n 1p | grep -qF $'\e[38;2;255;255;255m' ||
  fail "zk-direct: the menu is not white: $(screen_with_colours | sed -n 1p | cat -v)"

# Direct colour whose low numbers are the palette's: the menu's black is a
# colour by value too, not the palette's black of the player's theme.
start "TERMINFO=$TI TERM=zk-direct256 $BIN -nosound -nointro"
wait_for "Pressione qualquer tecla"
keys Enter
wait_for "│  SAIR    │"
top=$(screen_with_colours | sed -n 1p)
grep -qF $'\e[48;2;0;1;0m' <<<"$top" && ! grep -qE $'\e\\[(4[0-7]|48;5;[0-9]+)m' <<<"$top" ||
  fail "zk-direct256: the menu's black is a palette colour: $(cat -v <<<"$top")"
play_to_sair_from_menu

# No clear (and no alternate screen): the banner is erased before the menu,
# and the menu before the closing line.
start "TERMINFO=$TI TERM=zk-noclear $BIN -nosound -nointro"
wait_for "Pressione qualquer tecla"
keys Enter
wait_for "│  SAIR    │"
screen | grep -qE "ZARKOVEN|projeto|Pressione" && fail "zk-noclear: the banner stayed behind the menu"
expect_line 2 "│► STATUS  │"
play_to_sair_from_menu
screen | grep -qF "│" && fail "zk-noclear: the menu stayed after SAIR"

# A terminal larger than the grid, full of the shell's text and the banner,
# whose entry has no clear: the whole of it is erased by what the entry has,
# the rows below the grid and the columns right of it too, before the menu
# and again after SAIR.
cat >fill.sh <<'EOF'
row=$(printf '#%.0s' $(seq 99))
for i in $(seq 29); do echo "$row"; done
exec "$@"
EOF
for entry in zk-noclear-el zk-noerase; do
  COLS=100 ROWS=30 start "TERMINFO=$TI TERM=$entry bash fill.sh $BIN -nosound -nointro"
  wait_for "Pressione qualquer tecla"
  keys Enter
  wait_for "│  SAIR    │"
  left=$(screen | grep -nE '#|ZARKOVEN|Pressione')
  [ -z "$left" ] && [ -z "$(screen | sed -n '24,$p' | tr -d ' ')" ] ||
    fail "$entry: the shell's text stayed beside the menu: $(cut -c 1-30 <<<"$left")"
  expect_line 2 "│► STATUS  │"
  play_to_sair_from_menu
  screen | grep -qF "│" && fail "$entry: the menu stayed after SAIR"
done

echo "ok"
