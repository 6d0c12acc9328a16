#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Keys as a player types them: Escape typed ahead, keys without a code page
# character, terminal reports, flow-control keys, Ctrl-C reported as a key.
source "$(dirname "$0")/lib.sh"

# Escape and Down arriving together at the prompt: Escape ends the program.
start "$BIN -nosound -nointro"
wait_for "Pressione qualquer tecla"
bytes 1b 1b 5b 42
wait_for "EXIT=0"
screen | grep -qF "ZARKOVEN! Simulador" || fail "Escape+Down did not leave the banner"

# Ctrl-C reported as a key, by xterm under modifyOtherKeys (CSI 27;5;99~) or
# as CSI u (kitty's too), at the prompt and at the menu: the game ends as
# SAIR and the kernel's Ctrl-C end it, status 0, the terminal cleared and in
# line mode again.
hex() { printf '%b' "$1" | od -An -tx1; }
for at in prompt menu; do
  for report in '\e[27;5;99~' '\e[99;5u' '\e[99;5:1u'; do
    start "$BIN -nosound -nointro"
    wait_for "Pressione qualquer tecla"
    if [ $at = menu ]; then
      keys Enter
      wait_for "│  SAIR    │"
    fi
    bytes $(hex "$report")
    wait_for "EXIT="
    wait_exit
    [ "$EXIT_STATUS" = 0 ] && [ "$EXIT_MODES" = "icanon echo" ] ||
      fail "$report at the $at: status $EXIT_STATUS, modes $EXIT_MODES"
    [ $at = prompt ] || expect_line 1 "EXIT=0"
  done
done

# Ctrl-S at the prompt is a key like any other, not a stop of the output.
start "$BIN -nosound -nointro"
wait_for "Pressione qualquer tecla"
keys C-s
wait_for "│  SAIR    │"

# ã is a plain letter on a Brazilian keyboard: it answers the prompt.
start "$BIN -nosound -nointro"
wait_for "Pressione qualquer tecla"
bytes c3 a3
wait_for "│  SAIR    │"

# An old-style mouse report is no key: the cursor stays on STATUS and no
# screen opens.
bytes 1b 5b 4d 20 21 21
expect_menu_cursor "STATUS  │"

# Ctrl-S would stop the terminal's output under flow control; here it is an
# ignored key, and so is Ctrl-Q.
keys C-s
keys Down
wait_for "│► LUTAR   │"
keys C-q
keys Down
wait_for "│► SHOP    │"

# Reports do not even answer a press-any-key wait: focus in and out, an SGR
# mouse click, a cursor position, device attributes, an old mouse report. The
# Down after them answers it and leaves the cursor on STATUS; had a report
# answered, the Down would have moved the cursor.
start "$BIN -nosound"
wait_for "Pressione qualquer tecla"
keys Enter
wait_for "P R E S S I O N E"
bytes 1b 5b 49 1b 5b 4f
bytes 1b 5b 3c 30 3b 31 30 3b 35 4d 1b 5b 3c 30 3b 31 30 3b 35 6d
bytes 1b 5b 31 32 3b 34 30 52 1b 5b 3f 31 3b 32 63 1b 5b 4d 20 21 21
keys Down
wait_for "│  SAIR    │"
expect_menu_cursor "STATUS  │"

# õ has no code page 437 character, and still answers that wait.
start "$BIN -nosound"
wait_for "Pressione qualquer tecla"
keys Enter
wait_for "P R E S S I O N E"
bytes c3 b5
wait_for "│  SAIR    │"

# Escape then Down pressed during the entry sweep: both keys reach the main
# menu, which ignores Escape. The game is held in the sweep while they are
# typed: stopped (SIGSTOP) once the sweep's first tone is recorded, and seen
# not to have drawn the menu yet, after all it wrote before the stop (a mark
# in the pane's title comes out after it). Should the sweep have ended before
# the stop, on a machine slow enough, the test starts again.
game_stopped() { [[ $(ps -o stat= -p "$1") == T* ]]; }
marks=0
# Waits until tmux has shown all the game wrote before now.
shown_so_far() {
  local tty i
  marks=$((marks + 1))
  tty=$(tmux -L "$SOCKET" display-message -p -t game '#{pane_tty}')
  printf '\033]2;zk-mark-%d\033\\' $marks >"$tty"
  for ((i = 0; i < 400; i++)); do
    [ "$(tmux -L "$SOCKET" display-message -p -t game '#{pane_title}')" = "zk-mark-$marks" ] &&
      return 0
    sleep 0.05
  done
  fail "the terminal never showed the mark"
}
while :; do
  rm -f sweep.wav
  start "ZARKOVEN_AUDIO=wav:$WORK/sweep.wav $BIN -nointro"
  wait_for "Pressione qualquer tecla"
  keys Enter
  for ((i = 0; i < 400; i++)); do
    [ "$(stat -c %s sweep.wav 2>/dev/null || echo 0)" -gt 44 ] && break
    sleep 0.05
  done
  [ "$(stat -c %s sweep.wav 2>/dev/null || echo 0)" -gt 44 ] || fail "the sweep did not begin"
  pid=$(game_pid)
  kill -STOP "$pid"
  for ((i = 0; i < 400; i++)); do
    game_stopped "$pid" && break
    sleep 0.05
  done
  game_stopped "$pid" || fail "the game did not stop"
  shown_so_far
  screen | grep -qF "│  SAIR    │" || break
  kill -CONT "$pid"
done
keys Escape
keys Down
kill -CONT "$pid"
wait_for "│  SAIR    │"
expect_menu_cursor "LUTAR   │"
echo "ok"
