# Helpers for the end-to-end tests: the real binary in a real terminal (tmux).
# Each test gets its own tmux server and its own working directory.

set -u
BIN=$(readlink -f "$1")
WORK=$(mktemp -d)
SESSIONS=0
SOCKET="zk-e2e-$$-0"
export LANG=C.UTF-8 LC_ALL=C.UTF-8
export ZARKOVEN_AUDIO=none
# A game started without a terminal on a desktop would open its window; the
# terminal tests want the terminal (the window tests set their own display).
unset DISPLAY WAYLAND_DISPLAY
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
        end=$(wait_for_any 10 "│ VYRA AVANÇOU       │" "│ TALVEKS            │") || exit 1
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

# Waits until the main-menu cursor is on an entry; a short settle first, so a
# key that wrongly moved it has had time to show.
expect_menu_cursor() {
  sleep 0.3
  wait_for "│► $1" 3
}
