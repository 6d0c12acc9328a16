#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# On a file system that keeps no locks (NFS without its lock daemon, where
# every flock() fails with ENOLCK) the game saves and loads all the same. The
# kernel here has no NFS: strace makes each of the game's flock() calls fail
# as NFS does, and the game does the rest on the real file system.
source "$(dirname "$0")/lib.sh"
needs strace
CALLS=$HARNESS/flock.txt

# Sets ANSWER to the box the command ends with: its message, or the error
# box's code.
run_command() {
  local entry=$1 question=$2 done=$3 shown
  menu_to "$entry"
  keys Enter
  wait_for "$question"
  keys Enter
  shown=$(wait_for_any 20 "$done" "│ OCORREU UM ERRO AO │") || exit 1
  if [ "$shown" = "$done" ]; then
    ANSWER=$done
  else
    keys Enter
    wait_for "│ CODIGO DO ERRO:    │"
    ANSWER="code $(screen | sed -n 's/.*│ \([0-9][0-9]*\) *│$/\1/p')"
  fi
  keys Enter
  wait_for "│► $entry"
}

# The leak checker of a sanitizer build does not work under a tracer.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

printf 'an earlier save' >ZARKOVEN.SAV
start "ZARKOVEN_SEED=7 strace -f -qq -o $CALLS -e trace=flock -e inject=flock:error=ENOLCK $BIN -nosound -nointro"
wait_for "Pressione qualquer tecla para iniciar"
keys Enter
wait_for "│  SAIR    │"
run_command SALVAR "│ DESEJA SALVAR      │" "│ JOGO SALVO EM      │"
[ "$ANSWER" = "│ JOGO SALVO EM      │" ] || fail "the save failed with $ANSWER"
[ "$(stat -c %s ZARKOVEN.SAV)" -eq 42 ] || fail "ZARKOVEN.SAV has $(stat -c %s ZARKOVEN.SAV) bytes"
[ "$(head -c 12 ZARKOVEN.SAV)" = "ZARKOVENV1.0" ] || fail "ZARKOVEN.SAV does not start with its tag"
[ "$(ls -A)" = "ZARKOVEN.SAV" ] || fail "files left behind: $(ls -A)"
run_command ABRIR "│ DESEJA ABRIR       │" "│ JOGO CARREGADO     │"
[ "$ANSWER" = "│ JOGO CARREGADO     │" ] || fail "the load failed with $ANSWER"
menu_to SAIR
keys Enter
wait_for "EXIT=0"
# The save locked the file and its new copy, the load the file: each was
# refused as NFS refuses it.
refused=$(grep -c 'flock(.* = -1 ENOLCK .*(INJECTED)' "$CALLS")
[ "$refused" -ge 3 ] || fail "not every lock was refused as on NFS: $(cat "$CALLS")"
grep -v 'ENOLCK' "$CALLS" | grep -q 'flock(' && fail "a lock was taken: $(cat "$CALLS")"
echo "ok"
