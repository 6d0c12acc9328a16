#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# -speech in the real terminal, against a stand-in speech server (SSIP on a
# Unix socket), which is first checked against speech-dispatcher's own client,
# spd-say. Then a whole game played by a player who only listens: from the
# start prompt through a won battle (seed 7 meets a GOSMA and wins), a purchase
# in the shop and SALVAR, each key sent on what was said. Then the servers
# that fail a player: none at all, one that never answers, one that stops
# answering in the middle of the game.
here=$(dirname "$(readlink -f "$0")")
source "$here/lib.sh"
source "$here/speech_lib.sh"
needs spd-say

# The stand-in answers speech-dispatcher's own client as the real server does:
# the text with its language and priority, a line that is a dot alone (which
# would end the text, were it not doubled), and a cancel.
start_standin
spd-say -l pt-BR -P message "Olá, VYRA" || fail "spd-say could not speak to the stand-in"
spd-say -P text $'DESEJA SALVAR\r\n.\r\nO JOGO ?' || fail "spd-say could not speak three lines"
spd-say -C || fail "spd-say could not cancel"
expected=$(printf 'SPEAK\tmessage\tpt-BR\tOlá, VYRA\nSPEAK\ttext\t\tDESEJA SALVAR . O JOGO ?\nCANCEL\n')
actual=$(grep -v '^CLOSE' "$SAID" | sed 's/^\(SPEAK\ttext\t\)[^\t]*/\1/')
[ "$actual" = "$expected" ] || fail "the stand-in recorded spd-say as:
$(cat "$SAID")"

# The whole game, by ear.
start_standin
start "ZARKOVEN_SEED=7 $BIN -speech -nosound -nointro"
hear -x "Pressione qualquer tecla para iniciar (ou ESC para sair)..."
keys Enter
hear -x "STATUS, 1 de 7"

# Down until the entry is heard.
choose() {
  local i
  for ((i = 0; i < 7; i++)); do
    keys Down
    hear "[A-Z]+, [1-7] de 7"
    [[ $HEARD == "$1, "* ]] && return 0
  done
  fail "no main-menu entry $1 was heard"
}

choose LUTAR
keys Enter
hear "([A-Z-]+), HP ([0-9]+)"
monster=${BASH_REMATCH[1]}
[ "$monster" = GOSMA ] || fail "seed 7 should meet a GOSMA, heard $HEARD"
hear -x "ATAQUE, 1 de 3"
for ((turn = 1; ; turn++)); do
  [ $turn -le 20 ] || fail "the battle did not end in 20 turns"
  keys Enter
  hear -x "ATAQUE, 1 de 3" "$monster MORREU" "A ESPERANÇA DE VYRA"
  [ "$HEARD" = "ATAQUE, 1 de 3" ] || break
done
[ "$HEARD" = "$monster MORREU" ] || fail "seed 7 should win, heard $HEARD"
keys Enter
hear "VOCE GANHOU ([0-9]+) PTS DE EXPERIENCIA"
keys Enter
hear -x "VYRA AVANÇOU UM NIVEL" "VOCE RECEBEU 3 TALVEKS"
[ "$HEARD" = "VOCE RECEBEU 3 TALVEKS" ] || fail "a GOSMA gives 3 TALVEKS and no level: $HEARD"
keys Enter
hear -x "LUTAR, 2 de 7"
hear "VYRA, HP ([0-9]+)"
[ "${BASH_REMATCH[1]}" -lt 16 ] || fail "seed 7's GOSMA hits the hero: $HEARD"

choose SHOP
keys Enter
hear -x "BEM VINDO AO SHOP. O QUE DESEJA ?"
hear -x "ARMAS, 1 de 4"
keys Up
hear -x "ALIMENTOS, 4 de 4"
keys Enter
hear -x "QUAL ALIMENTO VOCE DESEJA ADQUIRIR ?"
hear -x "KALVINAR, 10 TALVEKS, 1 de 3"
hear -x "você tem 53 TALVEKS"
keys Enter
hear -x "OBRIGADO!"
keys Enter
hear -x "KALVINAR, 10 TALVEKS, 1 de 3"
hear -x "você tem 43 TALVEKS"
keys Escape
hear -x "ALIMENTOS, 4 de 4"
keys Escape
hear -x "STATUS, 1 de 7"

choose SALVAR
keys Enter
hear -x "DESEJA SALVAR O JOGO ?"
hear -x "SIM, 1 de 2"
keys Enter
hear -x "SIM"
hear -x "JOGO SALVO EM ZARKOVEN.SAV"
[ "$(stat -c %s "$WORK/ZARKOVEN.SAV" 2>/dev/null)" = 42 ] || fail "no save of 42 bytes"
keys Enter
hear -x "SALVAR, 5 de 7"
choose SAIR
keys Enter
for ((i = 0; i < 400; i++)); do
  [ -z "$(game_pid)" ] && break
  sleep 0.05
done
[ -z "$(game_pid)" ] || fail "SAIR did not end the game"
grep -q '^CLOSE$' "$SAID" || fail "the game did not close its connection"
grep '^UNKNOWN' "$SAID" && fail "the game sent what the stand-in does not know"
[ -s "$GAME_STDERR" ] && fail "the game said something on standard error"

# Everything in Brazilian Portuguese, queued after what was said before unless
# the player moved on: a cursor move cancels what is being said, a blow and a
# message never do, nor does the command menu that comes back after the blows.
awk -F'\t' '$1 == "SPEAK" && ($2 != "message" || $3 != "pt-BR")' "$SAID" | grep -q . &&
  fail "lines said otherwise than as messages in pt-BR: $(cat "$SAID")"
[ "$(how_said "LUTAR, 2 de 7" | sort -u)" = cancel ] || fail "LUTAR did not cut short what was said"
[ "$(how_said "GOSMA MORREU")" = queue ] || fail "the victory cut short what was said"
spoken | grep -qE '^GOSMA sofre [0-9]+ de dano, HP [0-9]+$' || fail "no blow of the hero was heard"
spoken | grep -qE '^VYRA sofre [0-9]+ de dano, HP [0-9]+$' || fail "no blow of the GOSMA was heard"
[ "$(how_said "ATAQUE, 1 de 3" | sort -u)" = queue ] ||
  fail "the command menu cut short the blows: $(how_said "ATAQUE, 1 de 3" | tr '\n' ' ')"

# No server at all: one line, and the game plays on.
export SPEECHD_ADDRESS=unix_socket:$HARNESS/nobody.sock
: >"$GAME_STDERR"
start "$BIN -speech -nosound -nointro"
wait_for "Pressione qualquer tecla para iniciar"
keys Enter
wait_for "│► STATUS  │"
keys Down
wait_for "│► LUTAR   │"
if [ "$(wc -l <"$GAME_STDERR")" -ne 1 ] ||
  ! grep -qxF "zarkoven: a fala (-speech) não está disponível: o speech-dispatcher não atendeu em SPEECHD_ADDRESS=$SPEECHD_ADDRESS; o jogo segue sem fala." "$GAME_STDERR"; then
  fail "without a server: $(cat "$GAME_STDERR")"
fi

# A server that takes the connection and never answers: the game waits for it
# a few seconds, says so and plays on.
start_standin --mute
: >"$GAME_STDERR"
start "$BIN -speech -nosound -nointro"
wait_for "Pressione qualquer tecla para iniciar"
keys Enter
wait_for "│► STATUS  │"
grep -qxF "zarkoven: a fala (-speech) não está disponível: o speech-dispatcher não respondeu em SPEECHD_ADDRESS=$SPEECHD_ADDRESS; o jogo segue sem fala." "$GAME_STDERR" ||
  fail "with a server that never answers: $(cat "$GAME_STDERR")"

# A server that stops reading after the second line: the menus answer every
# key all the same, and the game ends at once, saying that the speech stopped.
start_standin --stall-after 2
: >"$GAME_STDERR"
start "$BIN -speech -nosound -nointro"
wait_for "Pressione qualquer tecla para iniciar"
keys Enter
wait_for "│► STATUS  │"
for entry in LUTAR SHOP ITEM SALVAR ABRIR SAIR STATUS LUTAR SHOP ITEM SALVAR ABRIR SAIR; do
  keys Down
  wait_for "│► $entry"
done
keys Enter
wait_exit
[ "$EXIT_STATUS" = 0 ] || fail "SAIR with a stuck server ended with $EXIT_STATUS"
grep -qxF "zarkoven: a fala (-speech) parou: o speech-dispatcher deixou de responder." "$GAME_STDERR" ||
  fail "with a server that stopped answering: $(cat "$GAME_STDERR")"
[ "$(spoken | wc -l)" = 2 ] || fail "the stuck stand-in heard $(spoken | wc -l) lines"
echo "ok"
