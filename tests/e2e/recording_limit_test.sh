#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A sound recording stopped by a file-size limit: the game goes on, and once it
# has left the full screen, the terminal shows the one line that says so.
source "$(dirname "$0")/lib.sh"
# What these check is what a player sees of standard error.
STDERR_ON_SCREEN=1

start "ulimit -f 1; ZARKOVEN_AUDIO=wav:$WORK/sound.wav $BIN -nointro"
wait_for "Pressione qualquer tecla para iniciar"
keys Enter
# The entry sweep alone is far more than the limit's 1024 bytes.
wait_for "│  SAIR    │" 20
quit_with_line \
  "zarkoven: a gravação do som em $WORK/sound.wav parou (o limite de tamanho de arquivo foi atingido); o jogo seguiu sem ela." \
  "the recording's problem"
# What was recorded up to the limit is a whole WAV file.
size=$(stat -c %s "$WORK/sound.wav")
[ "$size" -le 1024 ] && [ "$size" -ge 44 ] || fail "the recording is $size bytes"
[ "$(head -c 4 "$WORK/sound.wav")" = "RIFF" ] || fail "the recording has no header"
echo "ok"
