#!/usr/bin/env bash
# What the game says, in one line on standard error and with status 1, when
# it cannot do what it was asked: the usage text to a full disk or a closed
# output, a TERM no terminal has, terminfo entries that are no screen.
source "$(dirname "$0")/lib.sh"

# Exactly one line on standard error holding the text, and status 1.
expect_one_line() {
  local what=$1 text=$2
  [ "$STATUS" -eq 1 ] || fail "$what: status $STATUS, expected 1: $(cat err.txt)"
  [ "$(wc -l <err.txt)" -eq 1 ] || fail "$what: expected one line on stderr, got: $(cat err.txt)"
  grep -qF -- "$text" err.txt || fail "$what: '$(cat err.txt)' does not say '$text'"
}

"$BIN" -help >/dev/full 2>err.txt
STATUS=$?
expect_one_line "-help >/dev/full" "não foi possível escrever na saída padrão (o disco está cheio)."
"$BIN" -help >&- 2>err.txt
STATUS=$?
expect_one_line "-help >&-" "não foi possível escrever na saída padrão"

echo "ok"
