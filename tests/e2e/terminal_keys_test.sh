#!/usr/bin/env bash
# Keys as terminals that are not ANSI send them, read through the terminal's
# own terminfo entry; Escape typed ahead of a key; symbols whose code page
# code is a control code.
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
# nothing.
start "$BIN -nosound -nointro"
wait_for "Pressione qualquer tecla"
bytes e2 86 90
wait_for "│  SAIR    │"
bytes e2 99 aa e2 98 ba
keys Down
expect_menu_cursor "LUTAR   │"

# After the game, however it ended, the terminal's keypad is back in its own
# mode.
for how in SAIR TERM SEGV SEGV-at-the-prompt; do
  start "$BIN -nosound -nointro; echo AFTER"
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
  wait_for "AFTER"
  [ "$(pane '#{keypad_cursor_flag}')" = 0 ] || fail "the keypad stayed in transmit mode after $how"
done

echo "ok"
