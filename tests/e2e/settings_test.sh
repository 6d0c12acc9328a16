#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Settings the game cannot use are told in one line each, and the game goes
# on: a ZARKOVEN_SEED that is no seed and a ZARKOVEN_AUDIO the game does not
# know at the start, above the banner, and a ZARKOVEN_SCALE the window does
# not know as the window opens; a WAV recording that cannot start (a missing
# folder, a FIFO, which must not hold the game up) and a trace that fills the
# disk at the end, once the terminal is restored. A name in such a line stays
# in the line, whatever bytes it holds.
source "$(dirname "$0")/lib.sh"
# What these check is what a player sees of standard error, in lines longer
# than a row (read whole by joined_screen).
STDERR_ON_SCREEN=1

start "ZARKOVEN_SEED=abc $BIN -nosound -nointro 2>seed.err"
wait_for "Pressione qualquer tecla para iniciar"
[ "$(wc -l <seed.err)" = 1 ] || fail "not one line on standard error: $(cat seed.err)"
grep -qF "zarkoven: ZARKOVEN_SEED=abc ignorado: a semente é um número inteiro de 0 a 4294967295" \
  seed.err || fail "the line does not name the value and the range: $(cat seed.err)"
keys Escape
wait_for "EXIT=0"

start "ZARKOVEN_SEED=4294967296 $BIN -nosound -nointro"
wait_for "Pressione qualquer tecla para iniciar"
joined_screen | grep -qF "zarkoven: ZARKOVEN_SEED=4294967296 ignorado" ||
  fail "the line is not shown above the banner"
keys Enter
wait_for "│  SAIR    │"
menu_to SAIR
keys Enter
wait_for "EXIT=0"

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
start "ZARKOVEN_AUDIO=sdl $BIN -nointro 2>audio.err"
wait_for "Pressione qualquer tecla para iniciar"
[ "$(wc -l <audio.err)" = 1 ] || fail "not one line on standard error: $(cat audio.err)"
grep -qF "zarkoven: ZARKOVEN_AUDIO=sdl ignorado: os valores são auto, none e wav:ARQUIVO" audio.err ||
  fail "the line does not name the value and the accepted ones: $(cat audio.err)"
keys Escape
wait_for "EXIT=0"

# A ZARKOVEN_SCALE the window does not know is told as the window opens: here
# on SDL's off-screen driver, which needs no display.
start "ZARKOVEN_SCALE=big SDL_VIDEODRIVER=offscreen $BIN -window -nosound -nointro 2>scale.err"
for ((i = 0; i < 400; i++)); do
  [ -s scale.err ] && break
  sleep 0.05
done
kill -TERM "$(game_pid)"
wait_for "EXIT="
[ "$(wc -l <scale.err)" = 1 ] || fail "not one line on standard error: $(cat scale.err)"
grep -qF "zarkoven: ZARKOVEN_SCALE=big ignorado: o valor que o jogo conhece é fill" scale.err ||
  fail "the line does not name the value and the accepted one: $(cat scale.err)"

# Starts the game with a variable set, through the environment of the
# terminal, to a value that names a file with a line feed in its name, and
# expects the one line that tells of the file to show the name as a value.
expect_name_shown() {
  local variable=$1 value=$2 said=$3 before=${!1-} was_set=${!1+set}
  export "$variable=$value"
  start "$BIN -nointro 2>name.err"
  wait_for "Pressione qualquer tecla para iniciar"
  keys Escape
  wait_for "EXIT=0"
  if [ -n "$was_set" ]; then export "$variable=$before"; else unset "$variable"; fi
  [ "$(wc -l <name.err)" = 1 ] || fail "the name in $variable split its line: $(cat name.err)"
  grep -qF "$said" name.err || fail "the name in $variable is not shown as a value: $(cat name.err)"
}
expect_name_shown ZARKOVEN_LOG "$WORK/new"$'\n'"line/trace.log" \
  "zarkoven: ZARKOVEN_LOG: $WORK/new\x0Aline/trace.log: "
expect_name_shown ZARKOVEN_AUDIO "wav:$WORK/new"$'\n'"line/sound.wav" \
  "zarkoven: a gravação do som em $WORK/new\x0Aline/sound.wav não pôde começar"

# A trace on a disk that fills: a file system of one page, in a mount
# namespace of the game's own, filled by the menu's moves. What the trace
# holds is copied out before the namespace goes.
[ "$(id -u)" = 0 ] || skip "the full disk needs root to mount a small file system"
needs unshare
mkdir full
start "unshare -m sh -c 'mount -t tmpfs -o size=4k zarkoven $WORK/full || exit 9; ZARKOVEN_LOG=$WORK/full/trace.log $BIN -nosound -nointro; status=\$?; cp $WORK/full/trace.log $WORK/trace.copy; exit \$status'"
wait_for "Pressione qualquer tecla para iniciar"
keys Enter
wait_for "│  SAIR    │"
for _ in 1 2 3 4; do
  menu_to SAIR
  menu_to STATUS
done
quit_with_line \
  "zarkoven: o registro ZARKOVEN_LOG em $WORK/full/trace.log parou (o disco está cheio); o jogo seguiu sem ele." \
  "the trace's problem"
[ -s trace.copy ] || fail "the trace is empty"
[ "$(tail -c 1 trace.copy | od -An -c | tr -d ' ')" = '\n' ] || fail "the trace ends in a cut line"
echo "ok"
