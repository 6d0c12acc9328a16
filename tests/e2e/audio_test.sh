#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A silent game maps no audio library, and the sound device is opened only by
# the first tone: never for the usage text or Escape at the start prompt.
source "$(dirname "$0")/lib.sh"

AUDIO_LIBS='libSDL2|libX11|libwayland|libpulse|libdbus|libasound'
export SDL_AUDIODRIVER=dummy

# The audio libraries the game has mapped.
mapped_audio() { grep -oE "($AUDIO_LIBS)[^ ]*" "/proc/$1/maps" | sort -u | tr '\n' ' '; }

# The libraries loaded in the runs traced into $WORK/ld.*.
loaded() { cat "$WORK"/ld.* 2>/dev/null | grep -oE "file=[^ ]+" | sort -u | tr '\n' ' '; }

for how in "-nosound" "ZARKOVEN_AUDIO=none"; do
  case $how in
    -nosound) start "env -u ZARKOVEN_AUDIO $BIN -nosound -nointro" ;;
    *) start "ZARKOVEN_AUDIO=none $BIN -nointro" ;;
  esac
  wait_for "Pressione qualquer tecla para iniciar"
  keys Enter
  wait_for "│  SAIR    │"
  pid=$(game_pid) || fail "no game process ($how)"
  libs=$(mapped_audio "$pid")
  [ -z "$libs" ] || fail "$how: the silent game maps $libs"
  stop
done

# With sound on: nothing loaded for the usage text or at the prompt.
rm -f "$WORK"/ld.*
start "env -u ZARKOVEN_AUDIO LD_DEBUG=files LD_DEBUG_OUTPUT=$WORK/ld $BIN -help"
wait_for "EXIT=0"
start "env -u ZARKOVEN_AUDIO LD_DEBUG=files LD_DEBUG_OUTPUT=$WORK/ld $BIN -nointro"
wait_for "Pressione qualquer tecla para iniciar"
pid=$(game_pid) || fail "no game process at the prompt"
[ -z "$(mapped_audio "$pid")" ] || fail "the prompt maps $(mapped_audio "$pid")"
keys Escape
wait_for "EXIT=0"
grep -qE "libSDL2" <<<"$(loaded)" && fail "SDL was loaded for -help or Escape: $(loaded)"
[ -n "$(loaded)" ] || fail "the loader trace is empty"

# The first tone (the entry sweep) opens the device; the menu then has it.
start "env -u ZARKOVEN_AUDIO $BIN -nointro"
wait_for "Pressione qualquer tecla para iniciar"
keys Enter
wait_for "│  SAIR    │"
pid=$(game_pid) || fail "no game process with sound"
grep -q libSDL2 "/proc/$pid/maps" || fail "the sweep did not open the sound device"
echo "ok"
