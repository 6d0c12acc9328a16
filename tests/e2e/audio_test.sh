#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A silent game maps no audio library, and the sound device is opened only by
# the first tone: never for the usage text or Escape at the start prompt. On a
# real sound server the device opens for the first tone, closes when the menu
# has been silent for a while and opens again for the next tune.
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
stop

# A real PulseAudio of the test's own, on a null sink, its socket and its log
# in the harness's directory.
needs pulseaudio
PULSE_DIR=$HARNESS/pulse
mkdir -p "$PULSE_DIR"
HOME=$PULSE_DIR XDG_RUNTIME_DIR=$PULSE_DIR pulseaudio --daemonize=no --exit-idle-time=-1 -n \
  --use-pid-file=no -L module-null-sink \
  -L "module-native-protocol-unix socket=$PULSE_DIR/native auth-anonymous=1" \
  --log-target=stderr --log-level=info 2>"$PULSE_DIR/log" &
PULSE_PID=$!
trap 'kill "$PULSE_PID" 2>/dev/null; wait "$PULSE_PID" 2>/dev/null; cleanup' EXIT

# Waits until the server's log has said the text (a fixed string) $2 times.
wait_for_server() {
  local text=$1 count=${2:-1} i
  for ((i = 0; i < 400; i++)); do
    [ "$(grep -cF -- "$text" "$PULSE_DIR/log")" -ge "$count" ] && return 0
    kill -0 "$PULSE_PID" 2>/dev/null || fail "the sound server ended: $(cat "$PULSE_DIR/log")"
    sleep 0.05
  done
  fail "the sound server never said '$text' $count times: $(cat "$PULSE_DIR/log")"
}
wait_for_server "Daemon startup complete."

start "env -u ZARKOVEN_AUDIO SDL_AUDIODRIVER=pulseaudio PULSE_SERVER=unix:$PULSE_DIR/native $BIN -nointro"
wait_for "Pressione qualquer tecla para iniciar"
keys Enter
wait_for_server 'application.name = "ZARKOVEN"'
wait_for "│  SAIR    │"
# The menu waits for a key in silence: the stream ends, and the server idles.
wait_for_server "Freeing input"
game_pid >/dev/null || fail "no game process after the device closed"
# LUTAR: the battle's tune opens the device again.
keys Down Enter
wait_for "FUGA"
wait_for_server 'application.name = "ZARKOVEN"' 2
echo "ok"
