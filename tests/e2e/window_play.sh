#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The game in its own window under a virtual X server, as a player meets it:
# it opens by itself without a terminal, shows the banner, takes keys through
# the X server's test extension (xdotool), plays a whole path (the 40-column
# opening, a battle, the shop, save and load) with only the 16 palette colours
# on the screen, keeps a sharp picture when the window grows, and ends with
# status 0 when the window manager asks it to close.
#
# Usage: window_play.sh BINARY WINDOW-TOOL
TOOL=$(readlink -f "$2")
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(readlink -f "$(dirname "$0")")/window_lsan.supp"
source "$(dirname "$0")/lib.sh"
GAME_PID=
WINDOW=
XVFB_PID=

command -v Xvfb >/dev/null && command -v xdotool >/dev/null || {
  echo "FAIL: Xvfb and xdotool are needed (scripts/install-deps)" >&2
  exit 1
}

Xvfb -displayfd 5 -screen 0 1600x1000x24 -nolisten tcp 5>"$WORK/display" 2>/dev/null &
XVFB_PID=$!
for ((i = 0; i < 100; i++)); do
  [ -s "$WORK/display" ] && break
  sleep 0.05
done
[ -s "$WORK/display" ] || { echo "FAIL: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$WORK/display")"
# A loaded machine can take a while before the server answers its first
# client; a game started before then would find no display at all.
for ((i = 0; i < 400; i++)); do
  xdotool getdisplaygeometry >/dev/null 2>&1 && break
  sleep 0.05
done
xdotool getdisplaygeometry >/dev/null 2>&1 || { echo "FAIL: Xvfb does not answer" >&2; exit 1; }

# The end-to-end helpers of the terminal, on the window instead.
screen() { [ -n "$WINDOW" ] && "$TOOL" text "$WINDOW"; }
screen_with_colours() { screen; }
game_pid() { echo "$GAME_PID"; }

keys() {
  local key
  for key in "$@"; do
    case $key in
      Enter) key=Return ;;
      Space) key=space ;;
    esac
    xdotool key "$key"
  done
}

stop() {
  if [ -n "$GAME_PID" ] && kill -0 "$GAME_PID" 2>/dev/null; then
    kill "$GAME_PID" 2>/dev/null
    wait "$GAME_PID" 2>/dev/null
  fi
  GAME_PID=
  WINDOW=
}

cleanup() {
  stop
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

# Starts the game, standard input not a terminal, and waits for its window.
start() {
  stop
  rm -f "$WORK/status"
  (
    cd "$WORK" && env "$@" </dev/null >"$WORK/out" 2>"$WORK/err"
    echo $? >"$WORK/status"
  ) &
  GAME_PID=$!
  local i
  for ((i = 0; i < 100; i++)); do
    WINDOW=$(xdotool search --onlyvisible --name '^ZARKOVEN$' 2>/dev/null | head -1)
    [ -n "$WINDOW" ] && break
    [ -s "$WORK/status" ] && fail "the game ended at once: $(cat "$WORK/err")"
    sleep 0.05
  done
  [ -n "$WINDOW" ] || fail "no window opened"
  xdotool windowfocus --sync "$WINDOW"
}

# Waits for the game to end and checks its status.
expect_exit() {
  local want=$1 i
  for ((i = 0; i < 200; i++)); do
    [ -s "$WORK/status" ] && break
    sleep 0.05
  done
  [ -s "$WORK/status" ] || fail "the game did not end"
  [ "$(cat "$WORK/status")" = "$want" ] || fail "the game ended with $(cat "$WORK/status"), not $want"
  GAME_PID=
  WINDOW=
}

expect_palette_only() {
  local strange
  strange=$("$TOOL" colours "$WINDOW")
  [ -z "$strange" ] || fail "colours outside the palette: $(head -5 <<<"$strange" | tr '\n' ' ')"
}

# Opens the status screen and sets STATUS to it, its play time masked.
read_status() {
  menu_to STATUS
  keys Enter
  wait_for "│ TEMPO TOTAL DE JOGO"
  STATUS=$(screen | sed -E 's/(│ TEMPO TOTAL DE JOGO +)[0-9]{2}:[0-5][0-9]:[0-5][0-9] │/\1hh:mm:ss │/')
  keys Enter
  wait_gone "│ TEMPO TOTAL DE JOGO"
}

# Without a terminal, on a display, the window opens by itself with the banner
# from the top; Escape at the prompt closes it.
start ZARKOVEN_AUDIO=none "$BIN" -nosound
wait_for "Pressione qualquer tecla para iniciar"
expect_line 1 ""
expect_line 2 "ZARKOVEN! Simulador de Batalhas do Miraldeon 1 - V1.4"
expect_line 10 "-> Som desativado."
expect_palette_only
keys Escape
expect_exit 0
xdotool search --name '^ZARKOVEN$' >/dev/null 2>&1 && fail "the window stayed open"

# Ctrl-C in the window, and SIGINT from outside, end the game as SAIR does.
start ZARKOVEN_AUDIO=none "$BIN" -window -nosound -nointro
wait_for "Pressione qualquer tecla para iniciar"
keys Enter
wait_for "│  SAIR    │"
keys ctrl+c
expect_exit 0
start ZARKOVEN_AUDIO=none "$BIN" -window -nosound
wait_for "Pressione qualquer tecla para iniciar"
kill -INT "$(pgrep -P "$GAME_PID")"
expect_exit 0

# Without the font there is no window: one line, status 1.
(cd "$WORK" && ZARKOVEN_FONT=/nonexistent/font.psf.gz "$BIN" -window </dev/null >/dev/null 2>"$WORK/err")
status=$?
[ $status -eq 1 ] || fail "a missing font ended with $status, not 1"
[ "$(wc -l <"$WORK/err")" -eq 1 ] && grep -qF "/nonexistent/font.psf.gz" "$WORK/err" ||
  fail "a missing font should be told in one line: $(cat "$WORK/err")"

# Asked for without a display: one line, status 1.
(cd "$WORK" && env -u DISPLAY -u WAYLAND_DISPLAY "$BIN" -window </dev/null >/dev/null 2>"$WORK/err")
status=$?
[ $status -eq 1 ] && [ "$(wc -l <"$WORK/err")" -eq 1 ] ||
  fail "-window without a display ended with $status: $(cat "$WORK/err")"

# The whole path, seed 7 giving a won battle.
start ZARKOVEN_AUDIO=none ZARKOVEN_SEED=7 "$BIN" -WINDOW -nosound
wait_for "Pressione qualquer tecla para iniciar"
keys Enter
wait_for "PRESSIONE QUALQUER TECLA PARA INICIAR"
row7=$(screen | sed -n 7p)
[ "${row7:0:4}" = "    " ] && [ "${row7:4:1}" = "█" ] ||
  fail "the logo's last row should start in cell 5 of 40: '$row7'"
expect_palette_only
keys Enter
wait_for "│  SAIR    │"
expect_line 2 "│► STATUS  │"
keys Down
wait_for "│► LUTAR   │"
keys Up
wait_for "│► STATUS  │"
read_status
new_game=$STATUS

menu_to LUTAR
keys Enter
wait_for "│► ATAQUE  │"
expect_palette_only
fight
[ "$BATTLE_OUTCOME" = victory ] || fail "seed 7 should give a won battle, got a $BATTLE_OUTCOME"

menu_to SHOP
keys Enter
wait_for "│ BEM VINDO AO SHOP. │"
wait_for "│► ARMAS      │"
keys Enter
wait_for "│ QUAL ARMA VOCE     │"
keys Escape
wait_gone "│ QUAL ARMA VOCE     │"
keys Escape
wait_for "│  SAIR    │"

menu_to SALVAR
keys Enter
wait_for "│ DESEJA SALVAR      │"
keys Enter
wait_for "│ JOGO SALVO EM      │"
[ "$(stat -c %s "$WORK/ZARKOVEN.SAV")" -eq 42 ] || fail "ZARKOVEN.SAV is not 42 bytes"
keys Enter
wait_for "│► SALVAR  │"
read_status
saved=$STATUS
[ "$saved" != "$new_game" ] || fail "the won battle left the status screen of a new game"

# A larger window: the same screen at twice the size, black around it.
xdotool windowmove --sync "$WINDOW" 0 0
xdotool windowsize --sync "$WINDOW" 1300 820
for ((i = 0; i < 100; i++)); do
  sharp=$("$TOOL" sharp "$WINDOW") && [ "${sharp%%:*}" = "1300x820 scale 2" ] && break
  sleep 0.05
done
[ "$sharp" = "1300x820 scale 2: 0 pixels off" ] || fail "the doubled picture is not sharp: $sharp"
read_status
[ "$STATUS" = "$saved" ] || fail "the doubled window reads differently:
$(diff <(echo "$saved") <(echo "$STATUS"))"
expect_palette_only

menu_to ABRIR
keys Enter
wait_for "│ DESEJA ABRIR       │"
keys Enter
wait_for "│ JOGO CARREGADO     │"
keys Enter
wait_for "│► ABRIR   │"
read_status
[ "$STATUS" = "$saved" ] || fail "the loaded status screen differs from the saved one"

# The window manager's close request ends the game as SAIR does.
"$TOOL" close "$WINDOW"
expect_exit 0
echo "ok"
