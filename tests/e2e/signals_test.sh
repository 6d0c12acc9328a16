#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Escape at the prompt leaves the banner; an abort, a SIGTERM and Ctrl-C in
# the game all leave a usable terminal; a game stopped, by Ctrl-Z or from
# outside, leaves the terminal to the shell and takes it back when continued.
source "$(dirname "$0")/lib.sh"

start "clear; $BIN -nosound -nointro"
wait_for "Pressione qualquer tecla"
keys Escape
wait_exit
[ "$EXIT_STATUS" = 0 ] || fail "Escape at the prompt ended with status $EXIT_STATUS"
screen | grep -qF "ZARKOVEN! Simulador" || fail "Escape at the prompt did not leave the banner"
[ "$EXIT_MODES" = "icanon echo" ] || fail "line mode not restored after Escape: $EXIT_MODES"
stop

for how in ABRT SEGV TERM HUP INT; do
  start "$BIN -nosound -nointro"
  wait_for "Pressione qualquer tecla"
  keys Enter
  wait_for "│  SAIR    │"
  if [ "$how" = INT ]; then
    keys C-c
  else
    kill -s "$how" "$(game_pid)"
  fi
  wait_exit
  [ "$EXIT_MODES" = "icanon echo" ] || fail "line mode and echo not restored after SIG$how: $EXIT_MODES"
  if [ "$how" = INT ]; then
    [ "$EXIT_STATUS" = 0 ] || fail "Ctrl-C should end the game as SAIR does, not with $EXIT_STATUS"
    screen | grep -qF "│" && fail "Ctrl-C left the game screen behind"
  fi
  stop
done

# Stopped from outside (a debugger, another shell's kill -STOP) while something
# else writes over its screen, the game paints the screen anew once it is
# continued.
start "$BIN -nosound -nointro"
wait_for "Pressione qualquer tecla"
keys Enter
wait_for "│  SAIR    │"
kill -s STOP "$(game_pid)"
printf '\033[H\033[2Jwritten over' >"$(tmux -L "$SOCKET" display-message -p -t game '#{pane_tty}')"
wait_gone "│  SAIR    │"
kill -s CONT "$(game_pid)"
wait_for "│  SAIR    │"
screen | grep -qF "written over" && fail "the screen was not painted anew after SIGCONT"
stop

pane() { tmux -L "$SOCKET" display-message -p -t game "$1"; }

# Ctrl-Z in the game gives the shell its terminal back as it was: out of the
# game's screen and in line mode, also to a shell that does not put the modes
# back itself (dash); fg paints the game anew, its keys one at a time again.
STDERR_ON_SCREEN=1 start "PS1='zk\$ ' dash -i"
wait_for "zk$"
keys "$BIN -nosound -nointro" Enter
wait_for "Pressione qualquer tecla"
keys Enter
wait_for "│  SAIR    │"
keys C-z
wait_for "Stopped"
[ "$(pane '#{alternate_on}')" = 0 ] || fail "the stopped game left the terminal in its own screen"
# (The words split by quotes, so that the command's own echo is neither.)
keys 'case "$(stty -a)" in *-icanon*) echo RAW-"MODE" ;; *) echo LINE-"MODE" ;; esac' Enter
[ "$(wait_for_any 20 RAW-MODE LINE-MODE)" = LINE-MODE ] || fail "the stopped game left its key mode"
keys fg Enter
wait_for "│  SAIR    │"
keys Down
wait_for "│► LUTAR   │"
# Pastes are bracketed again: a pasted line end opens nothing.
tmux -L "$SOCKET" set-buffer -b zk -- $'x\n'
tmux -L "$SOCKET" paste-buffer -p -d -b zk -t game
keys Down
wait_for "│► SHOP    │"
stop

# Stopped from outside under a shell that puts its own modes back (bash), and
# brought back by fg: the game takes its key mode again.
STDERR_ON_SCREEN=1 start "PS1='zk\$ ' bash --norc --noprofile -i"
wait_for "zk$"
keys "$BIN -nosound -nointro" Enter
wait_for "Pressione qualquer tecla"
keys Enter
wait_for "│  SAIR    │"
# The game is the child of the shell in the terminal, not of the terminal's own.
shell=$(pgrep -P "$(pane '#{pane_pid}')" -x bash)
kill -s STOP "$(pgrep -n -P "$shell" -f "^$BIN")"
wait_for "Stopped"
keys fg Enter
wait_for "│  SAIR    │"
keys Down
wait_for "│► LUTAR   │"
stop
echo "ok"
