#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Save, quit, start again in the same directory and load: the status screen
# comes back as it was saved. A won battle first (seed 7: a GOSMA) makes the
# saved hero differ from a new one, so a load that changed nothing would show.
source "$(dirname "$0")/lib.sh"

# Opens the status screen and sets STATUS to it, its play time (which runs on)
# masked; then back to the main menu.
read_status() {
  menu_to STATUS
  keys Enter
  wait_for "│ TEMPO TOTAL DE JOGO"
  STATUS=$(screen | sed -E 's/(│ TEMPO TOTAL DE JOGO +)[0-9]{2}:[0-5][0-9]:[0-5][0-9] │/\1hh:mm:ss │/')
  grep -qF "hh:mm:ss │" <<<"$STATUS" || fail "the status screen shows no play time"
  keys Enter
  wait_gone "│ TEMPO TOTAL DE JOGO"
}

start "ZARKOVEN_SEED=7 $BIN -nosound -nointro"
wait_for "Pressione qualquer tecla para iniciar"
keys Enter
wait_for "│  SAIR    │"
read_status
new_game=$STATUS
menu_to LUTAR
keys Enter
wait_for "│► ATAQUE  │"
fight
[ "$BATTLE_OUTCOME" = victory ] || fail "seed 7 should give a won battle, got a $BATTLE_OUTCOME"

menu_to SALVAR
keys Enter
wait_for "│ DESEJA SALVAR      │"
screen | grep -qF "│► SIM │" || fail "the question does not start on SIM"
keys Enter
wait_for "│ JOGO SALVO EM      │"
screen | grep -qF "│ ZARKOVEN.SAV       │" || fail "the save message names no file"
[ "$(stat -c %s ZARKOVEN.SAV)" -eq 42 ] || fail "ZARKOVEN.SAV has $(stat -c %s ZARKOVEN.SAV) bytes"
[ "$(head -c 12 ZARKOVEN.SAV)" = "ZARKOVENV1.0" ] || fail "ZARKOVEN.SAV does not start with its tag"
cp ZARKOVEN.SAV saved.bin
keys Enter
wait_for "│► SALVAR  │"
read_status
saved=$STATUS
[ "$saved" != "$new_game" ] || fail "the won battle left the status screen of a new game"
menu_to SAIR
keys Enter
wait_for "EXIT=0"

start "$BIN -nosound -nointro"
wait_for "Pressione qualquer tecla para iniciar"
keys Enter
wait_for "│  SAIR    │"
read_status
[ "$STATUS" = "$new_game" ] || fail "the second start is no new game"
menu_to ABRIR
keys Enter
wait_for "│ DESEJA ABRIR       │"
keys Enter
wait_for "│ JOGO CARREGADO     │"
screen | grep -qF "│ COM SUCESSO.       │" || fail "the load message is incomplete"
[ "$(hero_hp)" = 15 ] || fail "the HeroBox shows HP $(hero_hp) after the load, not the saved 15"
keys Enter
wait_for "│► ABRIR   │"
read_status
[ "$STATUS" = "$saved" ] || fail "the loaded status screen differs from the saved one:
$(diff <(echo "$saved") <(echo "$STATUS"))"
cmp -s ZARKOVEN.SAV saved.bin || fail "loading changed the save file"
menu_to SAIR
keys Enter
wait_for "EXIT=0"
echo "ok"
