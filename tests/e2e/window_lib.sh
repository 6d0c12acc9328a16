# SPDX-License-Identifier: GPL-2.0-or-later
# Helpers for the window's end-to-end tests: a virtual X server of the test's
# own, the game started without a terminal on it, keys through the server's
# test extension (xdotool), and the screen read back through the console font
# by the window tool. The terminal helpers of lib.sh (wait_for, menu_to, fight)
# then work on the window.
#
# Usage: source window_lib.sh BINARY WINDOW-TOOL [XVFB-SCREEN]
# XVFB_WRAP, when set, is a command that the X server is started under.
TOOL=$(readlink -f "$2")
XVFB_SCREEN=${3:-1600x1000x24}
# Under the sanitizers the leak checker's report of the suppressions it used
# would be taken for the game's own words on standard error.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(readlink -f "$(dirname "${BASH_SOURCE[0]}")")/window_lsan.supp:print_suppressions=0"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
GAME_PID=
WINDOW=
XVFB_PIDS=()

needs Xvfb xdotool

# The failure of a window test shows what the game said and what it showed.
fail() {
  echo "FAIL: $*" >&2
  [ -s "$WORK/status" ] && echo "(the game had ended with status $(cat "$WORK/status"))" >&2
  if [ -s "$WORK/err" ]; then
    echo "--- the game's standard error ---" >&2
    cat "$WORK/err" >&2
  fi
  echo "--- screen ---" >&2
  screen >&2 2>/dev/null
  exit 1
}

screen() { [ -n "$WINDOW" ] && "$TOOL" text "$WINDOW"; }
screen_with_colours() { screen; }
game_pid() { pgrep -P "$GAME_PID"; }

keys() {
  local key
  for key in "$@"; do
    case $key in
      Enter) key=Return ;;
      Space) key=space ;;
    esac
    xdotool key "$key"
  done
}

stop() {
  if [ -n "$GAME_PID" ] && kill -0 "$GAME_PID" 2>/dev/null; then
    kill "$(game_pid)" "$GAME_PID" 2>/dev/null
    wait "$GAME_PID" 2>/dev/null
  fi
  GAME_PID=
  WINDOW=
}

cleanup() {
  stop
  [ ${#XVFB_PIDS[@]} -gt 0 ] && kill "${XVFB_PIDS[@]}" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# Starts a virtual X server with the given options and sets XVFB_DISPLAY to
# its display. The server picks a free display itself (-displayfd), so that
# tests running side by side never meet; it does not reset when its last
# client leaves (-noreset), which would refuse the next client while it starts
# afresh; and it dies with this script even when the script is killed.
start_xvfb() {
  local file="$WORK/display.${#XVFB_PIDS[@]}" i
  setpriv --pdeathsig KILL ${XVFB_WRAP:-} Xvfb -displayfd 5 -noreset -nolisten tcp "$@" \
    5>"$file" 2>"$file.log" &
  XVFB_PIDS+=($!)
  for ((i = 0; i < 1200; i++)); do
    [ -s "$file" ] && break
    kill -0 "${XVFB_PIDS[-1]}" 2>/dev/null || break
    sleep 0.05
  done
  [ -s "$file" ] || { echo "FAIL: Xvfb did not start: $(tail -3 "$file.log")" >&2; exit 1; }
  XVFB_DISPLAY=":$(cat "$file")"
}

start_xvfb -screen 0 "$XVFB_SCREEN"
export DISPLAY=$XVFB_DISPLAY
# A loaded machine can take a while before the server answers its first
# client; a game started before then would find no display at all.
for ((i = 0; i < 1200; i++)); do
  xdotool getdisplaygeometry >/dev/null 2>&1 && break
  sleep 0.05
done
xdotool getdisplaygeometry >/dev/null 2>&1 || { echo "FAIL: Xvfb does not answer" >&2; exit 1; }

# Starts the game, standard input not a terminal, and waits for its window.
start() {
  stop
  rm -f "$WORK/status"
  (
    cd "$WORK" && env "$@" </dev/null >"$WORK/out" 2>"$WORK/err"
    echo $? >"$WORK/status"
  ) &
  GAME_PID=$!
  local i
  for ((i = 0; i < 600; i++)); do
    WINDOW=$(xdotool search --onlyvisible --name '^ZARKOVEN$' 2>/dev/null | head -1)
    [ -n "$WINDOW" ] && break
    [ -s "$WORK/status" ] && fail "the game ended at once"
    sleep 0.05
  done
  [ -n "$WINDOW" ] || fail "no window opened"
  xdotool windowfocus --sync "$WINDOW"
}

# Waits for the game to end and checks its status.
expect_exit() {
  local want=$1 i
  for ((i = 0; i < 600; i++)); do
    [ -s "$WORK/status" ] && break
    sleep 0.05
  done
  [ -s "$WORK/status" ] || fail "the game did not end"
  WINDOW=
  [ "$(cat "$WORK/status")" = "$want" ] || fail "the game ended with $(cat "$WORK/status"), not $want"
  GAME_PID=
}

# Waits for the game to end with status 0, nothing on standard error and its
# window gone; $1 tells how it was quit.
expect_quiet_exit() {
  expect_exit 0
  [ -s "$WORK/err" ] && fail "quitting by $1 left this on standard error"
  xdotool search --name '^ZARKOVEN$' >/dev/null 2>&1 && fail "the window stayed after $1"
  return 0
}

expect_palette_only() {
  local strange
  strange=$("$TOOL" colours "$WINDOW")
  [ -z "$strange" ] || fail "colours outside the palette: $(head -5 <<<"$strange" | tr '\n' ' ')"
}

# Each picture repaints only the cells that changed, and shows only their
# rectangles: one that misses a cell leaves it as it was. What the window
# shows now is what it shows once it is drawn whole again, after it has been
# unmapped and mapped again.
expect_whole_picture() {
  local i said
  "$TOOL" shot "$WINDOW" "$WORK/drawn.ppm" || fail "no screenshot of the window"
  xdotool windowunmap --sync "$WINDOW"
  xdotool windowmap --sync "$WINDOW"
  # The focus went with the window.
  xdotool windowfocus --sync "$WINDOW"
  for ((i = 0; i < 400; i++)); do
    said=$("$TOOL" same "$WINDOW" "$WORK/drawn.ppm") && return 0
    sleep 0.05
  done
  fail "$1: the window drawn whole differs from what it showed ($said)"
}

# ABRIR from the main menu, answered yes, back at the main menu.
load_save() {
  menu_to ABRIR
  keys Enter
  wait_for "│ DESEJA ABRIR       │"
  keys Enter
  wait_for "│ JOGO CARREGADO     │"
  keys Enter
  wait_for "│► ABRIR   │"
}
