#!/usr/bin/env bash
# The game on terminal descriptions of the tests' own, compiled with tic into
# a scratch directory: capabilities it cannot use, direct colour, a terminal
# without clear, without bce, hardcopy and generic entries, an absurd TERM.
source "$(dirname "$0")/lib.sh"

TI=$WORK/terminfo
mkdir -p "$TI"
cat >entries.ti <<'EOF'
zk-strcolour|colours that take a string,
	setaf=\E[3%p1%sm, setab=\E[4%p1%l%dm, use=tmux-256color,
zk-strcup|a cursor move that takes a string,
	cup=\E[%i%p1%d;%p2%sH, use=tmux-256color,
EOF
tic -x -o "$TI" entries.ti 2>tic.txt || fail "tic: $(cat tic.txt)"

# Runs the game without tmux on a terminal of its own (script's), standard
# error to err.txt; sets STATUS.
run_alone() {
  script -qec "TERMINFO=$TI $* 2>err.txt" /dev/null >out.txt
  STATUS=$?
}

# Plays from the prompt to the main menu and out through SAIR.
play_to_sair() {
  wait_for "Pressione qualquer tecla"
  keys Enter
  wait_for "│  SAIR    │"
  keys Up
  wait_for "│► SAIR    │"
  keys Enter
  wait_for "EXIT="
  expect_line 1 "EXIT=0"
}

# Colours whose formats take a string are left out: the game plays in bold and
# reverse, as on a terminal without colours.
start "TERMINFO=$TI TERM=zk-strcolour $BIN -nosound -nointro"
play_to_sair

# A cursor move that takes a string is no cursor move: one line, status 1.
run_alone "TERM=zk-strcup $BIN -nosound -nointro"
[ "$STATUS" -eq 1 ] || fail "zk-strcup: status $STATUS, expected 1: $(cat err.txt)"
[ "$(wc -l <err.txt)" -eq 1 ] || fail "zk-strcup: expected one line, got: $(cat err.txt)"
grep -qF "não sabe posicionar o cursor" err.txt || fail "zk-strcup: $(cat err.txt)"

echo "ok"
