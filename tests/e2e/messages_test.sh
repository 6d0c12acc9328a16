#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# What the game says, in one line on standard error and with status 1, when
# it cannot do what it was asked: the usage text to a full disk or a closed
# output, a TERM no terminal has, terminfo entries that are no screen.
source "$(dirname "$0")/lib.sh"

"$BIN" -help >/dev/full 2>err.txt
STATUS=$?
expect_one_line "-help >/dev/full" "não foi possível escrever na saída padrão (o disco está cheio)."
"$BIN" -help >&- 2>err.txt
STATUS=$?
expect_one_line "-help >&-" "não foi possível escrever na saída padrão"

# Terminal descriptions that are no screen, compiled by the test: the
# generic one named unknown as ncurses-term has it.
compile_entries <<'END'
zk-hardcopy|a printing terminal,
	hc, am, cols#80,
	cr=\r, cud1=\n, ind=\n, bel=^G, cup=\E[%i%p1%d;%p2%dH,
zk-generic|a generic entry that names no real terminal,
	gn, am, cols#80, lines#24,
	cr=\r, cud1=\n, ind=\n, clear=\E[H\E[J, cup=\E[%i%p1%d;%p2%dH,
unknown|unknown terminal type,
	am, gn,
	cols#80,
	bel=^G, cr=\r, cud1=\n, ind=\n,
END

# The game on a terminal of its own (script's) with this TERM.
run_with_term() {
  TERM=$1 TERMINFO=$TI run_alone "$BIN -nosound"
  grep -q "Pressione" out.txt && fail "TERM=${1:0:20}: the banner was printed"
}

run_with_term zk-hardcopy
expect_one_line zk-hardcopy "a descrição terminfo de TERM=zk-hardcopy é a de um terminal de impressão, sem tela"
run_with_term zk-generic
expect_one_line zk-generic "a descrição terminfo de TERM=zk-generic é genérica"
# Debian's own generic entry, which has no cursor movement at all: terminfo
# refuses it as though it did not exist.
run_with_term unknown
expect_one_line unknown "a descrição terminfo de TERM=unknown é genérica"
run_with_term "$(printf 'x%.0s' {1..5000})"
expect_one_line "a long TERM" "o valor de TERM tem 5000 caracteres, mais do que o nome de qualquer terminal."
run_with_term "$(printf 'zk\033[31m-red')"
expect_one_line "TERM with an escape" "o terminal TERM=zk?[31m-red não é conhecido"
# A name longer than a line can show is cut, and says so.
run_with_term "zk-$(printf 'y%.0s' {1..100})"
expect_one_line "a TERM of 103 letters" "o terminal TERM=zk-$(printf 'y%.0s' {1..61})... não é conhecido"

echo "ok"
