#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Under a file-size limit the save fails with code 61 and the game goes on:
# no signal ends it, the earlier save stays whole and no temporary file is
# left behind.
source "$(dirname "$0")/lib.sh"

printf 'an earlier save' >ZARKOVEN.SAV
start "ulimit -f 0; $BIN -nosound -nointro"
wait_for "Pressione qualquer tecla para iniciar"
keys Enter
wait_for "│  SAIR    │"
menu_to SALVAR
keys Enter
wait_for "│ DESEJA SALVAR      │"
keys Enter
wait_for "│ OCORREU UM ERRO AO │"
screen | grep -qF "│ SALVAR O JOGO      │" || fail "the error box names no command"
keys Enter
wait_for "│ CODIGO DO ERRO:    │"
screen | grep -qF "│ 61                 │" || fail "the code is not 61"
keys Enter
wait_for "│► SALVAR  │"
[ "$(cat ZARKOVEN.SAV)" = "an earlier save" ] || fail "the earlier save changed"
[ "$(ls -A)" = "ZARKOVEN.SAV" ] || fail "files left behind: $(ls -A)"
menu_to SAIR
keys Enter
wait_for "EXIT=0"
echo "ok"
