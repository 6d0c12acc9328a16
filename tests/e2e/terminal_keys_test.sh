#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Keys as terminals that are not ANSI send them, read through the terminal's
# own terminfo entry; urxvt's keypad and its arrows with Shift or Ctrl; Escape
# typed ahead of a key; pastes, bracketed or not; symbols whose code page code
# is a control code; Ctrl-Z at the start prompt.
source "$(dirname "$0")/lib.sh"

# Entries of the test's own: tmux's screen, so that the pane draws the game,
# with the keys of a VT52, of an 8-bit xterm and of an ADM-3A as their real
# entries name them.
export TERMINFO="$WORK/terminfo"
cat >"$WORK/entries.src" <<'EOF'
zk-vt52|tmux with the keys of a VT52,
	kcub1=\ED, kcud1=\EB, kcuf1=\EC, kcuu1=\EA, kf1=\EP, use=tmux-256color,
zk-8bit|tmux with the keys of an 8-bit xterm,
	kcub1=\217D, kcud1=\217B, kcuf1=\217C, kcuu1=\217A, kent=\217M, use=tmux-256color,
zk-adm3a|tmux with the keys of an ADM-3A,
	kcub1=^H, kcud1=^J, kcuf1=^L, kcuu1=^K, use=tmux-256color,
EOF
tic -x -o "$TERMINFO" "$WORK/entries.src" || fail "tic could not compile the test's entries"

pane() { tmux -L "$SOCKET" display-message -p -t game "$1"; }

# Pastes the text as the terminal pastes it: bracketed when the game has
# asked for that.
paste_text() {
  tmux -L "$SOCKET" set-buffer -b zk -- "$1"
  tmux -L "$SOCKET" paste-buffer -p -d -b zk -t game
}

# A VT52's Up answers the prompt as a key, not as Escape; its Down and Up
# move the menu's cursor. The keypad sends the entry's strings only in
# keypad-transmit mode, which is on at the prompt already.
start "TERM=zk-vt52 $BIN -nosound -nointro"
wait_for "Pressione qualquer tecla"
[ "$(pane '#{keypad_cursor_flag}')" = 1 ] || fail "the keypad is not in transmit mode at the prompt"
bytes 1b 41
wait_for "│  SAIR    │"
bytes 1b 42
expect_menu_cursor "LUTAR   │"
bytes 1b 42 1b 42 1b 41
expect_menu_cursor "SHOP    │"

# An 8-bit xterm's keys, in its entry's SS3 form and as 8-bit CSI.
start "TERM=zk-8bit $BIN -nosound -nointro"
wait_for "Pressione qualquer tecla"
bytes 8f 42
wait_for "│  SAIR    │"
bytes 8f 42
expect_menu_cursor "LUTAR   │"
bytes 9b 42
expect_menu_cursor "SHOP    │"
bytes 8f 41
expect_menu_cursor "LUTAR   │"

# An ADM-3A's Down is a line feed: it moves the cursor and opens nothing;
# Return is still Enter.
start "TERM=zk-adm3a $BIN -nosound -nointro"
wait_for "Pressione qualquer tecla"
bytes 0d
wait_for "│  SAIR    │"
bytes 0a
expect_menu_cursor "LUTAR   │"
bytes 0b 0a 0a
expect_menu_cursor "SHOP    │"
bytes 0d
wait_gone "│  SAIR    │"

# urxvt's keypad without Num Lock sends its arrows as the application
# keypad's codes (ESC O r, ESC O x), and an arrow with Shift or Ctrl as
# ESC [ b, ESC O b: all of them arrows, on the terminal's own entry.
start "TERM=rxvt-unicode-256color $BIN -nosound -nointro"
wait_for "Pressione qualquer tecla"
keys Enter
wait_for "│  SAIR    │"
bytes 1b 4f 72
expect_menu_cursor "LUTAR   │"
bytes 1b 4f 72 1b 4f 78 1b 4f 72
expect_menu_cursor "SHOP    │"
bytes 1b 5b 62 1b 4f 62 1b 5b 61
expect_menu_cursor "ITEM    │"
bytes 1b 4f 61
expect_menu_cursor "SHOP    │"

# Escape typed ahead of a key is Escape, then the key: at the prompt it ends
# the program, in the shop it leaves the shop.
start "$BIN -nosound -nointro"
wait_for "Pressione qualquer tecla"
bytes 1b 31
wait_for "EXIT=0"
screen | grep -qF "ZARKOVEN! Simulador" || fail "Escape and 1 did not leave the banner"
start "$BIN -nosound -nointro"
wait_for "Pressione qualquer tecla"
keys Enter
wait_for "│  SAIR    │"
menu_to SHOP
keys Enter
wait_gone "│  SAIR    │"
bytes 1b 6a
wait_for "│  SAIR    │"
expect_menu_cursor "STATUS  │"

# The symbols at the code page's control codes are keys no menu knows: ←
# (27) answers the prompt instead of ending the program, ♪ (13) opens
# nothing, and neither does ☺ (1): the Down after each moves the cursor, and
# a ♪ taken for Enter would have opened STATUS instead.
start "$BIN -nosound -nointro"
wait_for "Pressione qualquer tecla"
bytes e2 86 90
wait_for "│  SAIR    │"
bytes e2 99 aa
keys Down
expect_menu_cursor "LUTAR   │"
bytes e2 98 ba
keys Down
expect_menu_cursor "SHOP    │"

# A bracketed paste is one key: it answers the prompt, and at a menu its
# spaces and line ends open nothing.
start "$BIN -nosound -nointro"
wait_for "Pressione qualquer tecla"
paste_text $'x\n  \n'
wait_for "│  SAIR    │"
paste_text $'  \n \n'
keys Down
expect_menu_cursor "LUTAR   │"
# Without brackets (a terminal that offers none) the pasted characters count
# as typed, as keys typed ahead do.
tmux -L "$SOCKET" set-buffer -b zk -- " "
tmux -L "$SOCKET" paste-buffer -d -b zk -t game
wait_gone "│  SAIR    │"

# After the game, however it ended, the terminal pastes without brackets and
# its keypad is back in its own mode: what a program after it reads is the
# text alone.
for how in SAIR TERM SEGV SEGV-at-the-prompt; do
  start "$BIN -nosound -nointro; stty raw -echo; echo RAW; head -c 8 >after.txt; stty sane"
  wait_for "Pressione qualquer tecla"
  if [ "$how" != SEGV-at-the-prompt ]; then
    keys Enter
    wait_for "│  SAIR    │"
  fi
  if [ "$how" = SAIR ]; then
    menu_to SAIR
    keys Enter
  else
    kill -s "${how%%-*}" "$(game_pid)"
  fi
  wait_for "RAW"
  [ "$(pane '#{keypad_cursor_flag}')" = 0 ] || fail "the keypad stayed in transmit mode after $how"
  paste_text "abcdefgh"
  wait_for "EXIT=0"
  [ "$(cat after.txt)" = "abcdefgh" ] || fail "after $how a paste read as: $(od -c after.txt)"
done

# Ctrl-Z at the prompt: the shell gets the terminal as it was, pastes without
# brackets included; after fg the banner and the prompt are shown again, and
# the prompt takes a key.
STDERR_ON_SCREEN=1 start "PS1='zk\$ ' bash --norc --noprofile -i"
wait_for "zk$"
keys "bind 'set enable-bracketed-paste off'" Enter
keys "$BIN -nosound -nointro" Enter
wait_for "Pressione qualquer tecla"
keys C-z
wait_for "Stopped"
keys "stty raw -echo; echo RAW; head -c 8 >stopped.txt; stty sane" Enter
wait_for "RAW"
paste_text "abcdefgh"
for ((i = 0; i < 100; i++)); do
  [ "$(cat stopped.txt 2>/dev/null)" = "abcdefgh" ] && break
  sleep 0.05
done
[ "$(cat stopped.txt)" = "abcdefgh" ] || fail "while stopped a paste read as: $(od -c stopped.txt)"
[ "$(pane '#{keypad_cursor_flag}')" = 0 ] || fail "the keypad stayed in transmit mode while stopped"
keys "fg" Enter
for ((i = 0; i < 100; i++)); do
  screen | sed -n '/zk\$ fg/,$p' | grep -qF "Pressione qualquer tecla" && break
  sleep 0.05
done
screen | sed -n '/zk\$ fg/,$p' | grep -qF "ZARKOVEN! Simulador" ||
  fail "after fg the banner was not shown again"
screen | sed -n '/zk\$ fg/,$p' | grep -qF "Pressione qualquer tecla" ||
  fail "after fg the prompt was not shown again"
keys Escape
# The shell's prompt below the game's, before the shell is given a line.
for ((i = 0; i < 100; i++)); do
  [ "$(screen | grep -v '^ *$' | tail -n 1)" = "zk$" ] && break
  sleep 0.05
done
keys "echo DONE=\$?" Enter
wait_for "DONE=0"
echo "ok"
