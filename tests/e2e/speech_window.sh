#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# -speech in the window, as in the terminal: the stand-in speech server hears
# the prompt, the main menu and its moves, and the game ends quietly.
#
# Usage: speech_window.sh BINARY WINDOW-TOOL
here=$(dirname "$(readlink -f "$0")")
source "$here/window_lib.sh" "$@"
source "$here/speech_lib.sh"

start_standin
start ZARKOVEN_AUDIO=none "$BIN" -window -speech -nosound -nointro
hear -x "Pressione qualquer tecla para iniciar (ou ESC para sair)..."
keys Enter
hear -x "STATUS, 1 de 7"
hear -x "VYRA, HP 16"
keys Down
hear -x "LUTAR, 2 de 7"
keys Up Up
hear -x "STATUS, 1 de 7"
hear -x "SAIR, 7 de 7"
keys Enter
expect_quiet_exit "SAIR"
grep -q '^CLOSE$' "$SAID" || fail "the game did not close its connection"
[ "$(how_said "LUTAR, 2 de 7")" = cancel ] || fail "a move in the window did not cut short what was said"
echo "ok"
