#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The game in its own window under a virtual X server, as a player meets it:
# it opens by itself without a terminal, shows the banner, takes keys through
# the X server's test extension (xdotool), plays a whole path (the 40-column
# opening, a battle, the shop, save and load) with only the 16 palette colours
# on the screen, keeps the whole picture in the window when no window manager
# grants full screen, keeps a sharp picture when the window grows, grows back
# when made smaller than the picture, and ends with status 0 when the window
# manager asks it to close; with ZARKOVEN_SCALE=fill it fills a wide screen at
# 4:3.
#
# Usage: window_play.sh BINARY WINDOW-TOOL
source "$(dirname "$0")/window_lib.sh" "$@"

# Waits until the window shows the picture placed as told (window_tool sharp).
expect_placement() {
  local i placed=
  for ((i = 0; i < 400; i++)); do
    placed=$("$TOOL" sharp "$WINDOW") && [ "$placed" = "$1" ] && return 0
    sleep 0.05
  done
  fail "the picture is not placed as it should be: $placed"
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
# The kernel's timer slack is the game's own, so the last wait of a tune ends on
# time (where this kernel shows it).
slack=$(cat "/proc/$(game_pid)/timerslack_ns" 2>/dev/null) && [ "$slack" != 1 ] &&
  fail "the game's timer slack is $slack ns, not 1"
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
kill -INT "$(game_pid)"
expect_exit 0

# F11 and Alt+Enter where no window manager runs, as here: the display grants
# no full screen, and the window stays as it was, the whole picture in it
# (the key after each is read once the switch has been handled).
start ZARKOVEN_AUDIO=none "$BIN" -window -nosound -nointro
wait_for "Pressione qualquer tecla para iniciar"
keys Enter
wait_for "│  SAIR    │"
geometry=$(xdotool getwindowgeometry "$WINDOW")
keys F11 Down
wait_for "│► LUTAR   │"
expect_placement "640x400 sharp 640x400 at 0,0 from 1: 0 pixels off"
[ "$(xdotool getwindowgeometry "$WINDOW")" = "$geometry" ] || fail "F11 moved or resized the window"
keys F11 Down
wait_for "│► SHOP    │"
keys alt+Return Down
wait_for "│► ITEM    │"
expect_placement "640x400 sharp 640x400 at 0,0 from 1: 0 pixels off"
keys alt+Return Down
wait_for "│► SALVAR  │"
expect_line 2 "│  STATUS  │"
# Resized while SDL takes it for a full screen that was never granted: the
# picture fits the window's real size, and still after F11 again.
keys F11 Down
wait_for "│► ABRIR   │"
xdotool windowmove --sync "$WINDOW" 0 0
xdotool windowsize --sync "$WINDOW" 1300 820
expect_placement "1300x820 sharp 1280x800 at 10,10 from 2: 0 pixels off"
keys F11 Down
wait_for "│► SAIR    │"
expect_placement "1300x820 sharp 1280x800 at 10,10 from 2: 0 pixels off"
keys ctrl+c
expect_exit 0

# The symbols at the code page's control codes, typed, are keys no menu
# knows, as in the terminal: ← (27) answers the prompt instead of ending the
# program, ♪ (13) and ☺ (1) open nothing.
start ZARKOVEN_AUDIO=none "$BIN" -window -nosound -nointro
wait_for "Pressione qualquer tecla para iniciar"
xdotool type '←'
wait_for "│  SAIR    │"
xdotool type '♪'
keys Down
wait_for "│► LUTAR   │"
xdotool type '☺'
keys Down
wait_for "│► SHOP    │"
keys ctrl+c
expect_exit 0

# Without the font there is no window: one line, status 1, at once also for a
# FIFO that no one writes (the generous time-out only keeps a hang from
# holding up the suite).
mkfifo "$WORK/fifo.psf"
for font in /nonexistent/font.psf.gz "$WORK/fifo.psf"; do
  (cd "$WORK" && ZARKOVEN_FONT=$font timeout 60 "$BIN" -window </dev/null >/dev/null 2>"$WORK/err")
  status=$?
  [ $status -eq 1 ] || fail "the font $font ended with $status, not 1"
  [ "$(wc -l <"$WORK/err")" -eq 1 ] && grep -qF "$font" "$WORK/err" ||
    fail "a font that cannot serve should be told in one line: $(cat "$WORK/err")"
  # The player named the file: the line is about it, not about a package.
  grep -qF "pacote" "$WORK/err" && fail "the line names a package: $(cat "$WORK/err")"
done
grep -qF "não é um arquivo comum" "$WORK/err" || fail "the FIFO font is not told as such: $(cat "$WORK/err")"

# A display that does not answer, a name that is no display, a server that
# wants an authorisation the game lacks: one line that names the display, and
# nothing from the libraries below the game.
printf '\x01\x00\x00\x01x\x00\x03999\x00\x12MIT-MAGIC-COOKIE-1\x00\x100123456789abcdef' >"$WORK/cookie"
start_xvfb -auth "$WORK/cookie"
for display in :59999 nowhere "$XVFB_DISPLAY"; do
  (cd "$WORK" && DISPLAY=$display XAUTHORITY=/nonexistent "$BIN" -window </dev/null >/dev/null 2>"$WORK/err")
  status=$?
  [ $status -eq 1 ] && [ "$(wc -l <"$WORK/err")" -eq 1 ] && grep -qF -- "$display" "$WORK/err" ||
    fail "the display $display ended with $status and not in one line that names it"
done
grep -qF "recusou a conexão" "$WORK/err" || fail "the refusal is not told: $(cat "$WORK/err")"
# A screen the display does not have is told as such.
(cd "$WORK" && DISPLAY=$DISPLAY.7 "$BIN" -window </dev/null >/dev/null 2>"$WORK/err")
status=$?
[ $status -eq 1 ] && grep -qxF "zarkoven: a janela não pôde ser aberta: a tela $DISPLAY.7 (DISPLAY) não existe" "$WORK/err" ||
  fail "screen 7 of $DISPLAY ended with $status: $(cat "$WORK/err")"

# Where both X11 and Wayland are named (an X server within a Wayland
# session), the window opens on the first that answers: here X11, beside a
# socket that takes connections in Wayland's place.
mkdir -p "$WORK/runtime"
python3 -c 'import socket, sys, time
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1])
s.listen(8)
time.sleep(300)' "$WORK/runtime/wayland-zk" &
compositor=$!
for ((i = 0; i < 400; i++)); do
  [ -S "$WORK/runtime/wayland-zk" ] && break
  sleep 0.05
done
start ZARKOVEN_AUDIO=none XDG_RUNTIME_DIR="$WORK/runtime" WAYLAND_DISPLAY=wayland-zk "$BIN" -window -nosound
wait_for "Pressione qualquer tecla para iniciar"
keys Escape
expect_exit 0
kill $compositor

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
# The first turn (seed 7: both attack, the battle goes on), its beam and its
# flash drawn cell by cell.
keys Enter
wait_gone "│► ATAQUE  │"
wait_for "│► ATAQUE  │"
expect_whole_picture "after a battle turn"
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

for ((round = 0; round < 3; round++)); do
  menu_to SAIR
  menu_to STATUS
done
expect_whole_picture "after many cursor moves"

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
expect_placement "1300x820 sharp 1280x800 at 10,10 from 2: 0 pixels off"
read_status
[ "$STATUS" = "$saved" ] || fail "the doubled window reads differently:
$(diff <(echo "$saved") <(echo "$STATUS"))"
expect_palette_only

load_save
read_status
[ "$STATUS" = "$saved" ] || fail "the loaded status screen differs from the saved one"

# Made smaller than the picture (no window manager holds its minimum size
# here), the window grows back to it, with the whole picture sharp in it.
xdotool windowsize "$WINDOW" 300 200
for ((i = 0; i < 400; i++)); do
  [ "$(xdotool getwindowgeometry "$WINDOW" | sed -n 's/ *Geometry: //p')" != 1300x820 ] && break
  sleep 0.05
done
expect_placement "640x400 sharp 640x400 at 0,0 from 1: 0 pixels off"
read_status
[ "$STATUS" = "$saved" ] || fail "the window made small reads differently"
# Made narrower only, it grows back to the picture's width.
xdotool windowsize "$WINDOW" 300 600
for ((i = 0; i < 400; i++)); do
  [ "$(xdotool getwindowgeometry "$WINDOW" | sed -n 's/ *Geometry: //p')" = 640x600 ] && break
  sleep 0.05
done
expect_placement "640x600 sharp 640x400 at 0,100 from 1: 0 pixels off"

# The window manager's close request ends the game as SAIR does.
"$TOOL" close "$WINDOW"
expect_exit 0

# ZARKOVEN_SCALE=fill on a 1920x1080 screen: the picture at 4:3 over the
# whole height, drawn at twice its size and smoothed on to 1440x1080, still
# every character in its place.
start_xvfb -screen 0 1920x1080x24
export DISPLAY=$XVFB_DISPLAY ZARKOVEN_SCALE=fill
start ZARKOVEN_AUDIO=none "$BIN" -window -nosound -nointro
expect_placement "640x480 smooth 640x480 at 0,0 from 1: 0 pixels off"
xdotool windowmove --sync "$WINDOW" 0 0
xdotool windowsize --sync "$WINDOW" 1920 1080
expect_placement "1920x1080 smooth 1440x1080 at 240,0 from 2: 0 pixels off"
wait_for "Pressione qualquer tecla para iniciar"
keys Enter
wait_for "│  SAIR    │"
expect_line 2 "│► STATUS  │"
expect_line 20 "│   VYRA   │"
keys ctrl+c
expect_exit 0
echo "ok"
