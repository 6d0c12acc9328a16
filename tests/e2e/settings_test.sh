#!/usr/bin/env bash
# A WAV recording that cannot start (a missing folder, a FIFO, which must not
# hold the game up) is told in one line at the end, once the terminal is
# restored, and the game goes on.
source "$(dirname "$0")/lib.sh"

# The terminal with wrapped lines joined: the lines are longer than a row.
joined_screen() { tmux -L "$SOCKET" capture-pane -t game -p -J; }

mkfifo pipe.wav
for target in missing/sound.wav pipe.wav; do
  start "ZARKOVEN_AUDIO=wav:$WORK/$target $BIN -nointro"
  wait_for "Pressione qualquer tecla para iniciar"
  keys Enter
  wait_for "│  SAIR    │"
  menu_to SAIR
  keys Enter
  wait_for "EXIT=0"
  [ "$(joined_screen | grep -c "gravação do som")" = 1 ] || fail "not one line for $target"
  joined_screen | grep -qF "zarkoven: a gravação do som em $WORK/$target não pôde começar" ||
    fail "no line for $target"
done
echo "ok"
