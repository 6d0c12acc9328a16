# shellcheck shell=bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Helpers for the tests of -speech: a stand-in speech server (ssip_standin.py)
# on a socket of the test's own, and a player who only listens: `hear` waits
# for the next line the game said, never for the screen. Sourced after lib.sh
# or window_lib.sh.

needs python3 setpriv
# The library the game opens under -speech, found as the game finds it.
python3 -c 'import ctypes; ctypes.CDLL("libspeechd.so.2")' 2>/dev/null ||
  skip "libspeechd.so.2 (speech-dispatcher's client library) missing"
STANDIN=$(readlink -f "$(dirname "${BASH_SOURCE[0]}")/ssip_standin.py")
# The client library starts a server of the player's own where it finds none;
# in the tests it finds the stand-in or nothing, and starts nothing.
export SPEECHD_CMD=/bin/false

# Starts a stand-in (OPTIONS as ssip_standin.py takes them) and points
# SPEECHD_ADDRESS at it; SAID is its record, HEARD_UP_TO how much of it the
# player has heard. It dies with the test, however the test ends.
start_standin() {
  local i
  SPEECH_SOCKET=$HARNESS/speech-$((++STANDINS)).sock
  SAID=$HARNESS/said-$STANDINS.txt
  : >"$SAID"
  setpriv --pdeathsig KILL python3 "$STANDIN" "$SPEECH_SOCKET" "$SAID" "$@" \
    2>>"$HARNESS/standin.err" &
  STANDIN_PIDS+=($!)
  for ((i = 0; i < 400; i++)); do
    [ -S "$SPEECH_SOCKET" ] && break
    sleep 0.05
  done
  [ -S "$SPEECH_SOCKET" ] || fail "the stand-in speech server did not start: $(cat "$HARNESS/standin.err")"
  export SPEECHD_ADDRESS=unix_socket:$SPEECH_SOCKET
  HEARD_UP_TO=0
}
STANDINS=0
STANDIN_PIDS=()
# The stand-ins end before the rest is cleaned up, which may wait for every job.
end_standins() {
  [ ${#STANDIN_PIDS[@]} -gt 0 ] && kill "${STANDIN_PIDS[@]}" 2>/dev/null
  cleanup
}
trap end_standins EXIT

# The lines spoken so far, one a line.
spoken() { awk -F'\t' '$1 == "SPEAK" { print $4 }' "$SAID"; }

# Waits for the next spoken line that matches one of the extended regular
# expressions (each the whole line), up to 20 seconds, skipping the others;
# HEARD is that line and BASH_REMATCH its groups. What the player heard before
# is never heard again. `hear -x TEXT...` waits for one of the texts exactly.
hear() {
  local exact=false i line n pattern
  if [ "$1" = -x ]; then
    exact=true
    shift
  fi
  for ((i = 0; i < 400; i++)); do
    n=0
    while IFS= read -r line; do
      n=$((n + 1))
      [ $n -le "$HEARD_UP_TO" ] && continue
      for pattern in "$@"; do
        if { $exact && [ "$line" = "$pattern" ]; } || { ! $exact && [[ $line =~ ^$pattern$ ]]; }; then
          HEARD_UP_TO=$n
          # shellcheck disable=SC2034 # for the caller
          HEARD=$line
          return 0
        fi
      done
    done < <(spoken)
    sleep 0.05
  done
  fail "never heard any of: $* (heard after the last: $(spoken | tail -n +$((HEARD_UP_TO + 1)) | tr '\n' '|'))"
}

# For each time the line was spoken, "cancel" when the server was told to
# cancel what it was saying just before, "queue" when not.
how_said() {
  awk -F'\t' -v text="$1" '
    $1 == "SPEAK" && $4 == text { print previous == "CANCEL" ? "cancel" : "queue" }
    { previous = $1 }' "$SAID"
}
