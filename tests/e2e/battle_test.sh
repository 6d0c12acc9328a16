#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A whole battle in the real terminal: LUTAR, the battle screen, ATAQUE until
# it is over, the closing messages, and the main menu again. With the seed
# fixed the battle replays exactly: seed 7 meets a GOSMA (8 HP) and wins in
# two turns, the hero keeping 15 of her 16 HP.
source "$(dirname "$0")/lib.sh"

start "ZARKOVEN_SEED=7 $BIN -nosound -nointro"
wait_for "Pressione qualquer tecla para iniciar"
keys Enter
wait_for "│  SAIR    │"
menu_to LUTAR
keys Enter
wait_for "│► ATAQUE  │"
expect_screen <<'EOF'
┌──────────┐                                             ┌──────────┐┌─────────┐
│► ATAQUE  │                                             │ GOSMA    ││ HP    8 │
│          │                                             └──────────┘└─────────┘
│  ITEM    │
│          │
│  FUGA    │
└──────────┘











┌──────────┐
│   VYRA   │
│          │
│ HP    16 │
└──────────┘
EOF

# The command cursor wraps around, and the battle screen comes back as it was.
keys Up
wait_for "│► FUGA    │"
keys Down
wait_for "│► ATAQUE  │"

fight
[ "$BATTLE_OUTCOME" = victory ] || fail "seed 7 should give a won battle, got a $BATTLE_OUTCOME"
[ "$BATTLE_MONSTER" = GOSMA ] || fail "seed 7 should meet a GOSMA, met $BATTLE_MONSTER"
[ "$BATTLE_TURNS" -eq 2 ] || fail "seed 7 should win in 2 turns, took $BATTLE_TURNS"
[ "$BATTLE_EXP $BATTLE_MONEY" = "2 3" ] ||
  fail "a GOSMA is worth 2 experience points and 3 TALVEKS, not $BATTLE_EXP and $BATTLE_MONEY"

# After a victory the cursor stands on LUTAR and the hero keeps the HP she had.
expect_screen <<'EOF'
┌──────────┐
│  STATUS  │
│          │
│► LUTAR   │
│          │
│  SHOP    │
│          │
│  ITEM    │
│          │
│  SALVAR  │
│          │
│  ABRIR   │
│          │
│  SAIR    │
└──────────┘



┌──────────┐
│   VYRA   │
│          │
│ HP    15 │
└──────────┘
EOF

menu_to SAIR
keys Enter
wait_for "EXIT=0"
echo "ok"
