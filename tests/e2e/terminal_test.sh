#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The terminal around the game: Ctrl-Z and fg, resizes during a tune,
# NO_COLOR, and -help without a terminal. (Where the cursor stands:
# terminal_cursor_test.sh.)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"

# The game under an interactive shell with job control. Without line
# editing the shell reads in line mode, so the terminal is out of it only
# while the game has it.
start_in_shell() {
  start "PS1='zk$ ' bash --norc --noprofile --noediting -i 2>&1"
  wait_for "zk$"
  keys "$* 2>>$GAME_STDERR" Enter
}

# Waits until the shell has reported the game stopped for the nth time.
wait_stopped() {
  local i
  for ((i = 0; i < 400; i++)); do
    [ "$(screen | grep -c Stopped)" -ge "$1" ] && return 0
    sleep 0.05
  done
  fail "the game was not stopped ($1)"
}

# The status of the game once it has given the terminal back.
expect_done() {
  wait_line_mode icanon
  keys "echo DONE=\$?" Enter
  wait_for "DONE=$1"
}

# Ctrl-Z at the prompt gives the shell its line mode back; after fg a single
# key answers the prompt again.
start_in_shell "$BIN -nosound -nointro"
wait_for "Pressione qualquer tecla"
keys C-z
wait_stopped 1
keys "stty -a | tr ' ' '\\n' | grep -E '^-?(icanon|echo)\$' | tr '\\n' ' '" Enter
wait_for "icanon echo"
keys "fg" Enter
wait_line_mode -icanon
keys x
wait_for "│  SAIR    │"
# In full-screen mode the shell is shown while stopped, and the whole grid
# again after fg.
keys C-z
wait_stopped 2
screen | grep -qF "│  SAIR    │" && fail "the grid stayed while the game was stopped"
keys "fg" Enter
wait_for "│  SAIR    │"
keys Up Enter
wait_gone "│  SAIR    │"
expect_done 0

# After Ctrl-Z and fg, Escape at the prompt still ends the program.
start_in_shell "$BIN -nosound -nointro"
wait_for "Pressione qualquer tecla"
keys C-z
wait_stopped 1
keys "fg" Enter
wait_line_mode -icanon
keys Escape
expect_done 0

# A resize during the opening's tunes shows at once: the notice when too
# small, the picture again when big enough. On a terminal of its own, the
# harness orders what the game draws against the recording of its tunes, so
# that no tune's length is relied on (pty_game.py resize).
TERM=xterm-256color python3 "$here/pty_game.py" "$BIN" resize "$WORK/intro.wav" ||
  exit 1

# The colours the screen is drawn with, one SGR parameter a line (the
# default colours, 39 and 49, are none).
colour_parameters() {
  screen_with_colours | grep -oE $'\e\\[[0-9;:]*m' | tr -d $'\e[m' | tr ';:' '\n\n' |
    grep -xE '3[0-8]|4[0-8]|9[0-7]|10[0-7]'
}

# NO_COLOR asks for no colour: the game draws as on a terminal without
# colours, bright text in bold. Set but empty, it asks nothing.
start "NO_COLOR=1 $BIN -nosound -nointro"
wait_for "Pressione qualquer tecla"
keys Enter
wait_for "│  SAIR    │"
[ -z "$(colour_parameters)" ] ||
  fail "NO_COLOR=1: the menu has colours: $(screen_with_colours | sed -n 1p | cat -v)"
screen_with_colours | sed -n 1p | grep -qF $'\e[1m┌' ||
  fail "NO_COLOR=1: the menu's frame is not bold: $(screen_with_colours | sed -n 1p | cat -v)"
start "NO_COLOR= $BIN -nosound -nointro"
wait_for "Pressione qualquer tecla"
keys Enter
wait_for "│  SAIR    │"
[ -n "$(colour_parameters)" ] || fail "NO_COLOR set empty: the menu has no colours"

# -help needs no terminal and no cursor positioning.
"$BIN" -nosound -HELP </dev/null | cat >usage.txt
[ "${PIPESTATUS[0]}" -eq 0 ] || fail "-help into a pipe: status ${PIPESTATUS[0]}"
grep -qF -- "-> ZARKOVEN [opçoes]" usage.txt || fail "-help into a pipe: $(cat usage.txt)"
[ "$(grep -c . usage.txt)" -ge 8 ] || fail "-help into a pipe printed too little"
for option in "-window            Abre" "-speech            Narra"; do
  grep -qF -- "$option" usage.txt || fail "-help does not list $option: $(cat usage.txt)"
done
"$BIN" -help </dev/null >usage.txt 2>err.txt || fail "-help into a file failed: $(cat err.txt)"
grep -qF "Usar:" usage.txt || fail "-help into a file: $(cat usage.txt)"
script -qec "TERM=dumb $BIN -help" /dev/null >usage.txt || fail "-help with TERM=dumb failed"
grep -qF "Usar:" usage.txt || fail "-help with TERM=dumb: $(cat usage.txt)"
echo "ok"
