#!/usr/bin/env bash
# The terminal around the game: Ctrl-Z and fg, resizes during a tune, a
# cursor that cannot be hidden, and -help without a terminal.
source "$(dirname "$0")/lib.sh"

# The game under an interactive shell with job control.
start_in_shell() {
  start "PS1='zk$ ' bash --norc --noprofile -i"
  wait_for "zk$"
  keys "$*" Enter
}

# Waits until the shell has reported the game stopped for the nth time.
wait_stopped() {
  local i
  for ((i = 0; i < 100; i++)); do
    [ "$(screen | grep -c Stopped)" -ge "$1" ] && return 0
    sleep 0.05
  done
  fail "the game was not stopped ($1)"
}

# The status of the game once the shell has its prompt back.
expect_done() {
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
sleep 0.3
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
sleep 0.3
keys Escape
wait_for "zk$"
sleep 0.2
expect_done 0

# A resize during the intro's tunes shows at once: the notice when too small,
# the picture again when big enough.
start "ZARKOVEN_AUDIO=wav:/dev/null $BIN"
wait_for "Pressione qualquer tecla"
keys Enter
wait_for "·" 5
tmux -L "$SOCKET" resize-window -t game -x 60 -y 20
wait_for "Aumente a janela do terminal para pelo menos 80x23." 1
wait_for "Tamanho atual: 60x20." 1
tmux -L "$SOCKET" resize-window -t game -x 80 -y 24
wait_gone "Aumente a janela" 1
wait_for "·" 1

# A terminal that cannot hide its cursor gets it parked in the last cell.
start "TERM=vt100 $BIN -nosound -nointro"
wait_for "Pressione qualquer tecla"
keys Enter
wait_for "│  SAIR    │"
keys Down
wait_for "│► LUTAR   │"
cursor=$(tmux -L "$SOCKET" display -p -t game '#{cursor_x} #{cursor_y}')
[ "$cursor" = "79 23" ] || fail "the cursor is at $cursor, expected the last cell (79 23)"
stop

# -help needs no terminal and no cursor positioning.
"$BIN" -nosound -HELP </dev/null | cat >usage.txt
[ "${PIPESTATUS[0]}" -eq 0 ] || fail "-help into a pipe: status ${PIPESTATUS[0]}"
grep -qF -- "-> ZARKOVEN [opçoes]" usage.txt || fail "-help into a pipe: $(cat usage.txt)"
[ "$(grep -c . usage.txt)" -ge 8 ] || fail "-help into a pipe printed too little"
"$BIN" -help </dev/null >usage.txt 2>err.txt || fail "-help into a file failed: $(cat err.txt)"
grep -qF "Usar:" usage.txt || fail "-help into a file: $(cat usage.txt)"
script -qec "TERM=dumb $BIN -help" /dev/null >usage.txt || fail "-help with TERM=dumb failed"
grep -qF "Usar:" usage.txt || fail "-help with TERM=dumb: $(cat usage.txt)"
echo "ok"
