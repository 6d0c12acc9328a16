# SPDX-License-Identifier: GPL-2.0-or-later
# Helpers for the end-to-end tests: the real binary in a real terminal (tmux).
# Each test gets its own working directory and its own tmux servers, whose
# sockets are in a scratch directory of the test: several runs of the suite
# can go at once.

set -u
BIN=$(readlink -f "$1")
WORK=$(mktemp -d)
# What the harness keeps beside the game's directory.
HARNESS=$(mktemp -d)
SESSIONS=0
SOCKET="zk-e2e-$$-0"
# Everything the game writes to standard error in this test, kept out of its
# screen; a failure shows it.
GAME_STDERR="$HARNESS/stderr"
# Less than the tests' TIMEOUT in tests/CMakeLists.txt, so that a test that
# hangs still cleans up after itself before ctest kills it.
TIME_LIMIT=100
source "$(dirname "${BASH_SOURCE[0]}")/../needs.sh"
export LANG=C.UTF-8 LC_ALL=C.UTF-8
export ZARKOVEN_AUDIO=none
export TMUX_TMPDIR="$HARNESS"
unset TMUX
# A game started without a terminal on a desktop would open its window; the
# terminal tests want the terminal (the window tests set their own display).
unset DISPLAY WAYLAND_DISPLAY
cd "$WORK" || exit 1

# Ends every tmux server this test started.
stop_servers() {
  local socket
  for socket in "$HARNESS"/tmux-*/*; do
    [ -S "$socket" ] && tmux -S "$socket" kill-server 2>/dev/null
  done
}

cleanup() {
  kill "$WATCHDOG" 2>/dev/null
  stop_servers
  rm -rf "$WORK" "$HARNESS"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

# Watches the test (process $1): sends it a USR1 once it has run for
# TIME_LIMIT seconds, ends its servers itself if that does not end it, and
# cleans up after a test that was killed (the EXIT trap never ran).
watch_test() {
  local ticks=0
  while kill -0 "$1" 2>/dev/null; do
    [ $ticks -eq $((TIME_LIMIT * 5)) ] && kill -s USR1 "$1"
    [ $ticks -eq $((TIME_LIMIT * 5 + 50)) ] && stop_servers
    sleep 0.2
    ticks=$((ticks + 1))
  done
  stop_servers
  rm -rf "$WORK" "$HARNESS"
}
# Started apart, so that a `wait` for the test's own jobs does not wait for it.
WATCHDOG=$(
  watch_test $$ >/dev/null 2>&1 &
  echo $!
)
trap 'fail "the test took more than $TIME_LIMIT s"' USR1

fail() {
  echo "FAIL: $*" >&2
  if [ -s "$GAME_STDERR" ]; then
    echo "--- the game's standard error ---" >&2
    cat "$GAME_STDERR" >&2
  fi
  echo "--- screen ---" >&2
  screen >&2
  exit 1
}


# Ends the terminal of the last start.
stop() { tmux -L "$SOCKET" kill-server 2>/dev/null; }

# Starts a shell command in an 80x24 terminal (or COLS x ROWS), each time on a
# tmux server of its own, its standard error into GAME_STDERR. When it ends,
# one write shows its status and the terminal's modes on two lines (see
# wait_exit).
start() {
  local cols=${COLS:-80} rows=${ROWS:-24}
  # The game's standard error goes to a file shown when a test fails; a test of
  # what a player sees of it (a line above the banner, a shell's prompt) sets
  # STDERR_ON_SCREEN=1.
  local redirect="2>>$GAME_STDERR"
  [ -n "${STDERR_ON_SCREEN:-}" ] && redirect=""
  needs tmux pgrep
  stop
  SESSIONS=$((SESSIONS + 1))
  SOCKET="zk-e2e-$$-$SESSIONS"
  tmux -L "$SOCKET" -f /dev/null new-session -d -s game -x "$cols" -y "$rows" \
    "cd $WORK && { TERM=tmux-256color $*; } $redirect; status=\$?; modes=\$(stty -a | tr ' ' '\n' | grep -E '^-?(icanon|echo)\$' | tr '\n' ' '); printf 'EXIT=%s\n%s\n' \$status \"\$modes\"; sleep 600"
  tmux -L "$SOCKET" set-option -g status off >/dev/null
  tmux -L "$SOCKET" resize-window -t game -x "$cols" -y "$rows" 2>/dev/null || true
}

screen() { tmux -L "$SOCKET" capture-pane -t game -p; }
# The screen with the lines that the terminal wrapped joined again.
joined_screen() { tmux -L "$SOCKET" capture-pane -t game -p -J; }
screen_with_colours() { tmux -L "$SOCKET" capture-pane -t game -p -e; }
keys() { tmux -L "$SOCKET" send-keys -t game "$@"; }

# Waits until the screen shows the text (a fixed string), up to $2 seconds.
wait_for() {
  local text=$1 limit=${2:-20} i
  for ((i = 0; i < limit * 20; i++)); do
    screen | grep -qF -- "$text" && return 0
    sleep 0.05
  done
  fail "timed out waiting for: $text"
}

# Waits until the text is gone from the screen.
wait_gone() {
  local text=$1 limit=${2:-20} i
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

# Compiles the terminfo entries on standard input with tic into TI, a
# directory of the test's own for TERMINFO.
compile_entries() {
  TI=$WORK/terminfo
  mkdir -p "$TI"
  cat >entries.ti
  tic -x -o "$TI" entries.ti 2>tic.txt || fail "tic: $(cat tic.txt)"
}

# Runs a shell command without tmux, on a terminal of its own (script's), its
# output to out.txt and its standard error to err.txt; sets STATUS.
run_alone() {
  script -qec "$* 2>err.txt" /dev/null >out.txt
  STATUS=$?
}

# Expects status 1 (STATUS) and exactly one line on standard error (err.txt),
# holding the text; $1 names the case in a failure.
expect_one_line() {
  local what=$1 text=$2
  [ "$STATUS" -eq 1 ] || fail "$what: status $STATUS, expected 1: $(cat err.txt)"
  [ "$(wc -l <err.txt)" -eq 1 ] || fail "$what: expected one line on stderr, got: $(cat err.txt)"
  grep -qF -- "$text" err.txt || fail "$what: '$(cat err.txt)' does not say '$text'"
}

# The game running in this test's terminal (other tests may run the same
# binary at the same time).
game_pid() {
  local shell_pid
  shell_pid=$(tmux -L "$SOCKET" display-message -p -t game '#{pane_pid}')
  pgrep -n -P "$shell_pid" -f "^$BIN"
}

# Waits until the screen shows one of the texts (fixed strings), up to $1
# seconds, and prints the first of them that it shows. In $(...) a failure ends
# only the subshell: write `x=$(wait_for_any ...) || exit 1`.
wait_for_any() {
  local limit=$1 i text shown
  shift
  for ((i = 0; i < limit * 20; i++)); do
    shown=$(screen)
    for text in "$@"; do
      if grep -qF -- "$text" <<<"$shown"; then
        echo "$text"
        return 0
      fi
    done
    sleep 0.05
  done
  fail "timed out waiting for any of: $*"
}

# Compares the whole screen, rows without their trailing blanks and without
# the empty rows at the end, with the text on standard input.
expect_screen() {
  local expected actual
  expected=$(cat)
  actual=$(screen | sed 's/ *$//')
  [ "$actual" = "$expected" ] ||
    fail "the screen differs from the expected one:
$(diff <(echo "$expected") <(echo "$actual"))"
}

# The main menu's entries in their order, as their rows spell them.
MENU_ENTRIES=("STATUS  " "LUTAR   " "SHOP    " "ITEM    " "SALVAR  " "ABRIR   " "SAIR    ")

# Moves the main menu's cursor down to an entry (STATUS, LUTAR, ... SAIR), one
# Down at a time, each sent only once the previous move is on the screen.
menu_to() {
  local want=$1 i current=-1 count=${#MENU_ENTRIES[@]} shown
  shown=$(screen)
  for ((i = 0; i < count; i++)); do
    grep -qF "│► ${MENU_ENTRIES[i]}│" <<<"$shown" && current=$i
  done
  [ $current -ge 0 ] || fail "no main-menu cursor on the screen"
  for ((i = 0; i < count; i++)); do
    [ "${MENU_ENTRIES[current]%% *}" = "$want" ] && break
    current=$(((current + 1) % count))
    keys Down
    wait_for "│► ${MENU_ENTRIES[current]}│"
  done
  [ "${MENU_ENTRIES[current]%% *}" = "$want" ] || fail "no main-menu entry $want"
}

# The number in the HeroBox's HP row.
hero_hp() { screen | sed -n 's/^│ HP *\([0-9]*\) │.*/\1/p'; }

# From the battle's command menu: ATAQUE until the battle is over, with a key
# for each closing message (each sent once the message shows), back to the
# main menu. Sets BATTLE_OUTCOME to victory or defeat, BATTLE_MONSTER to the
# monster's name, BATTLE_TURNS, and after a victory BATTLE_EXP and BATTLE_MONEY
# to the rewards the messages tell.
fight() {
  local end
  BATTLE_MONSTER=$(screen | sed -n '2s/.*│ \([^ │]*\) *││ HP .*/\1/p')
  [ -n "$BATTLE_MONSTER" ] || fail "no monster box on the screen"
  BATTLE_TURNS=0
  while :; do
    BATTLE_TURNS=$((BATTLE_TURNS + 1))
    [ $BATTLE_TURNS -le 20 ] || fail "the battle did not end in 20 turns"
    keys Enter
    # The command box is erased as the turn starts and drawn again for the next.
    wait_gone "│► ATAQUE  │"
    end=$(wait_for_any 20 "│► ATAQUE  │" "│ MORREU             │" "│ A ESPERANÇA DE     │") ||
      exit 1
    case $end in
      "│► ATAQUE  │") ;;
      "│ MORREU             │")
        BATTLE_OUTCOME=victory
        screen | grep -qE "│ $BATTLE_MONSTER +│$" || fail "the victory does not name $BATTLE_MONSTER"
        keys Enter
        wait_for "│ PTS DE EXPERIENCIA │"
        BATTLE_EXP=$(screen | sed -n 's/.*│ VOCE GANHOU \([0-9]*\) *│$/\1/p')
        [ -n "$BATTLE_EXP" ] || fail "no experience in the victory"
        keys Enter
        end=$(wait_for_any 20 "│ VYRA AVANÇOU       │" "│ TALVEKS            │") || exit 1
        if [ "$end" = "│ VYRA AVANÇOU       │" ]; then
          keys Enter
          wait_for "│ TALVEKS            │"
        fi
        BATTLE_MONEY=$(screen | sed -n 's/.*│ VOCE RECEBEU \([0-9]*\) *│$/\1/p')
        [ -n "$BATTLE_MONEY" ] || fail "no money in the victory"
        keys Enter
        wait_for "│  SAIR    │"
        return 0
        ;;
      *)
        BATTLE_OUTCOME=defeat
        keys Enter
        wait_for "│ DE KRUVEL          │"
        keys Enter
        wait_for "│ ACABA AQUI.        │"
        keys Enter
        wait_for "│  SAIR    │"
        return 0
        ;;
    esac
  done
}

# Sends raw bytes (hex pairs) in one write, as keys typed ahead arrive.
bytes() { tmux -L "$SOCKET" send-keys -t game -H "$@"; }

# Expects the main-menu cursor on an entry ("LUTAR   │") once every key sent
# so far has been handled: a Down must show the cursor on the next entry and
# an Up then on this one, which keys that had wrongly moved it would not.
expect_menu_cursor() {
  local want=${1%% *} i next=-1 count=${#MENU_ENTRIES[@]}
  for ((i = 0; i < count; i++)); do
    [ "${MENU_ENTRIES[i]%% *}" = "$want" ] && next=$(((i + 1) % count))
  done
  [ $next -ge 0 ] || fail "no main-menu entry $want"
  keys Down
  wait_for "│► ${MENU_ENTRIES[next]}│"
  keys Up
  wait_for "│► $1"
}

# Waits until the command of the last start has ended and its status line is
# on the screen; sets EXIT_STATUS and EXIT_MODES, the terminal's modes after
# it ("icanon echo" when line mode and echo are back).
wait_exit() {
  local i shown
  for ((i = 0; i < TIME_LIMIT * 20; i++)); do
    shown=$(screen | sed -n '/^EXIT=[0-9]*$/{N;p;q}')
    if [[ $shown =~ ^EXIT=([0-9]+)$'\n'(-?icanon -?echo) ]]; then
      EXIT_STATUS=${BASH_REMATCH[1]}
      EXIT_MODES=${BASH_REMATCH[2]}
      return 0
    fi
    sleep 0.05
  done
  fail "the command did not end"
}

# The terminal's line mode as stty shows it: icanon (the shell's line mode)
# or -icanon (the game's).
line_mode() {
  local tty
  tty=$(tmux -L "$SOCKET" display-message -p -t game '#{pane_tty}')
  stty -F "$tty" -a | tr ' ' '\n' | grep -E '^-?icanon$'
}

# quit_with_line LINE WHAT: SAIR from the main menu, then the one line the
# game leaves on standard error above the exit status (joined where the
# terminal wrapped it) is LINE, the problem told of WHAT.
quit_with_line() {
  menu_to SAIR
  keys Enter
  wait_for "EXIT=0"
  local shown
  shown=$(joined_screen)
  [ "$(sed -n 1p <<<"$shown")" = "$1" ] || fail "the first line is not $2: $(sed -n 1p <<<"$shown")"
  [ "$(sed -n 2p <<<"$shown")" = "EXIT=0" ] || fail "more than the one line before the exit"
}

# wait_prints WANT WHAT COMMAND...: waits until the command prints WANT;
# fails saying WHAT it was and what the command printed last.
wait_prints() {
  local want=$1 what=$2 i
  shift 2
  for ((i = 0; i < 400; i++)); do
    [ "$("$@")" = "$want" ] && return 0
    sleep 0.05
  done
  fail "$what: $("$@"), not $want"
}

# Waits until the terminal's line mode is $1 (icanon or -icanon).
wait_line_mode() { wait_prints "$1" "the terminal's line mode" line_mode; }
