#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The hidden boss beaten in the window: the closing line stays in the window,
# alone on the screen, until a key; then the game ends with status 0, as after
# SAIR.
#
# Usage: window_ending.sh BINARY WINDOW-TOOL
source "$(dirname "$0")/window_lib.sh" "$@"

# VYRA at level 30 after the final boss, with the best equipment; with seed
# 48170 the first battle is the hidden boss, won by ATAQUE alone.
printf 'ZARKOVENV1.0\x1e\x00\x40\x42\x0f\x00\x10\x27\x00\x00\x0c\x00\x15\x00\x1d\x00\xda\x00\x63\x00\x63\x00\x63\x00\x00\x10\x61\x45\x01\x00' \
  >"$WORK/ZARKOVEN.SAV"
start ZARKOVEN_AUDIO=none ZARKOVEN_SEED=48170 "$BIN" -window -nointro
wait_for "Pressione qualquer tecla para iniciar"
keys Enter
wait_for "│  SAIR    │"
load_save
menu_to LUTAR
keys Enter
wait_for "│► ATAQUE  │"
screen | grep -qF "│ VOSKRALL ││" || fail "seed 48170 should meet VOSKRALL"

for ((turn = 1; ; turn++)); do
  [ $turn -le 30 ] || fail "the battle did not end in 30 turns"
  keys Enter
  wait_gone "│► ATAQUE  │"
  end=$(wait_for_any 30 "│► ATAQUE  │" "│ MORREU             │" "│ A ESPERANÇA DE     │") || exit 1
  [ "$end" = "│ A ESPERANÇA DE     │" ] && fail "seed 48170 should win the battle"
  [ "$end" = "│ MORREU             │" ] && break
done
for message in "│ PTS DE EXPERIENCIA │" "│ TALVEKS            │" "│ PARABENS!          │" \
  "│ SISTEMA SOLAR VORNA│" "│ SOZINHA.           │"; do
  keys Enter
  wait_for "$message"
done
keys Enter
wait_for "That's all folks!"
expect_screen <<<"That's all folks!"
expect_palette_only
[ -n "${ZARKOVEN_SHOT:-}" ] && "$TOOL" shot "$WINDOW" "$ZARKOVEN_SHOT"
# It stays: the game waits for the key.
[ -s "$WORK/status" ] && fail "the game ended under the closing line"
expect_screen <<<"That's all folks!"
keys Enter
expect_quiet_exit "a key at the closing line"
echo "ok"
