# Helpers for the end-to-end tests: the real binary in a real terminal (tmux).
# Each test gets its own tmux server and its own working directory.

set -u
BIN=$(readlink -f "$1")
WORK=$(mktemp -d)
SESSIONS=0
SOCKET="zk-e2e-$$-0"
export LANG=C.UTF-8 LC_ALL=C.UTF-8
export ZARKOVEN_AUDIO=none
cd "$WORK" || exit 1

cleanup() {
  stop
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen ---" >&2
  screen >&2
  exit 1
}

# Ends the terminal of the last start.
stop() { tmux -L "$SOCKET" kill-server 2>/dev/null; }

# Starts a shell command in an 80x24 terminal (or COLS x ROWS), each time on a
# tmux server of its own.
start() {
  local cols=${COLS:-80} rows=${ROWS:-24}
  stop
  SESSIONS=$((SESSIONS + 1))
  SOCKET="zk-e2e-$$-$SESSIONS"
  tmux -L "$SOCKET" -f /dev/null new-session -d -s game -x "$cols" -y "$rows" \
    "cd $WORK && TERM=tmux-256color $*; echo \"EXIT=\$?\"; stty -a | tr ' ' '\n' | grep -E '^-?(icanon|echo)$' | tr '\n' ' '; echo; sleep 600"
  tmux -L "$SOCKET" set-option -g status off >/dev/null
  tmux -L "$SOCKET" resize-window -t game -x "$cols" -y "$rows" 2>/dev/null || true
}

screen() { tmux -L "$SOCKET" capture-pane -t game -p; }
screen_with_colours() { tmux -L "$SOCKET" capture-pane -t game -p -e; }
keys() { tmux -L "$SOCKET" send-keys -t game "$@"; }

# Waits until the screen shows the text (a fixed string), up to $2 seconds.
wait_for() {
  local text=$1 limit=${2:-10} i
  for ((i = 0; i < limit * 20; i++)); do
    screen | grep -qF -- "$text" && return 0
    sleep 0.05
  done
  fail "timed out waiting for: $text"
}

# Waits until the text is gone from the screen.
wait_gone() {
  local text=$1 limit=${2:-10} i
  for ((i = 0; i < limit * 20; i++)); do
    screen | grep -qF -- "$text" || return 0
    sleep 0.05
  done
  fail "timed out waiting for this to go: $text"
}

expect_line() {
  local n=$1 text=$2 line
  line=$(screen | sed -n "${n}p" | sed 's/ *$//')
  [ "$line" = "$text" ] || fail "line $n is '$line', expected '$text'"
}

game_pid() { pgrep -n -f "^$BIN" ; }
