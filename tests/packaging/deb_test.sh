#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# make deb's package as a player gets it: built from the tree (without its
# tests, which the suite runs anyway) and lintian-clean, with the source
# package beside it, unpacked into a scratch root. Its game answers -help; its desktop entry's command opens the
# window under a virtual X server, and a game saved there lands in the XDG
# data directory, not in the directory the desktop started it from.
#
# Usage: deb_test.sh SOURCE-DIRECTORY WINDOW-TOOL
source "$(dirname "$0")/lib.sh"
SOURCE=$(readlink -f "$1")
TOOL=$(readlink -f "$2")
needs dpkg-buildpackage dpkg-checkbuilddeps dh lintian Xvfb xdotool
if ! unmet=$(dpkg-checkbuilddeps -P nocheck "$SOURCE/packaging/debian/control" 2>&1); then
  skip "$unmet"
fi
GAME_PID=
XVFB_PID=
stop_all() {
  [ -n "$GAME_PID" ] && kill "$GAME_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$SCRATCH"
}
trap stop_all EXIT

# Four compilers at most: the rest of the suite runs beside it.
DEB_BUILD_OPTIONS="nocheck parallel=4" DEB_BUILD_PROFILES=nocheck "$SOURCE/scripts/make-deb" "$SCRATCH/out" \
  >"$SCRATCH/make-deb.log" 2>&1 || fail "make-deb failed: $(tail -40 "$SCRATCH/make-deb.log")"
deb=$(ls "$SCRATCH"/out/zarkoven_*.deb)

# The source package beside it unpacks, as a distribution unpacks it, into
# the tree it was made from with debian/ from packaging/debian, which says
# why nothing can be watched for and has the upstream metadata.
dsc=$(ls "$SCRATCH"/out/zarkoven_*.dsc 2>/dev/null) || fail "make-deb made no source package"
ls "$SCRATCH"/out/zarkoven_*.orig.tar.xz >/dev/null 2>&1 || fail "make-deb made no upstream tarball"
dpkg-source -x "$dsc" "$SCRATCH/source" >"$SCRATCH/source.log" 2>&1 ||
  fail "dpkg-source -x failed: $(cat "$SCRATCH/source.log")"
for file in CMakeLists.txt Makefile src/app/main.cpp packaging/zarkoven-desktop; do
  cmp -s "$SOURCE/$file" "$SCRATCH/source/$file" || fail "the source package's $file is not the tree's"
done
diff -r "$SOURCE/packaging/debian" "$SCRATCH/source/debian" >/dev/null ||
  fail "the source package's debian/ is not packaging/debian"
for file in watch upstream/metadata; do
  [ -s "$SCRATCH/source/debian/$file" ] || fail "the source package has no debian/$file"
done
ROOT=$SCRATCH/root
dpkg -x "$deb" "$ROOT" || fail "dpkg -x $deb failed"
[ -x "$ROOT/usr/games/zarkoven" ] || fail "no /usr/games/zarkoven in the package"
[ -e "$ROOT/usr/bin" ] && fail "a package of section games has /usr/bin"

# The game's shared libraries in Depends, as Debian's rules want; SDL's
# library, which only the window and the sound open at run time, and the
# console font, which only the window reads, in Recommends: a game in a
# terminal needs neither, and console-data asks for a keymap when installed.
field_names() { dpkg-deb -f "$deb" "$1" | tr ',' '\n' | sed 's/^ *//; s/ .*//'; }
depends=$(field_names Depends)
recommends=$(field_names Recommends)
for package in libstdc++6 libtinfo6 zlib1g; do
  grep -qxF "$package" <<<"$depends" || fail "Depends lacks $package: $depends"
done
for package in libsdl2-2.0-0 console-data; do
  grep -qxF "$package" <<<"$depends" && fail "Depends has $package: $depends"
  grep -qxF "$package" <<<"$recommends" || fail "Recommends lacks $package: $recommends"
done

# Without the font the window says so in one line.
out=$(env ZARKOVEN_FONT="$SCRATCH/no/font.psf.gz" "$ROOT/usr/games/zarkoven" -window </dev/null 2>&1) &&
  fail "the window opened without its font"
if [ "$(wc -l <<<"$out")" != 1 ] || ! grep -qF "$SCRATCH/no/font.psf.gz" <<<"$out"; then
  fail "without its font the window said: $out"
fi

help=$(env -u DISPLAY -u WAYLAND_DISPLAY "$ROOT/usr/games/zarkoven" -help </dev/null 2>&1) ||
  fail "zarkoven -help failed: $help"
if ! grep -qx "Usar:" <<<"$help" || ! grep -q "^   -window " <<<"$help"; then
  fail "-help printed: $help"
fi

# The server writes its display's number once it takes clients; the test
# asks that display, its own, whether it answers.
Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp -noreset 5>"$SCRATCH/display" 2>/dev/null &
XVFB_PID=$!
for ((i = 0; i < 1200; i++)); do
  [ -s "$SCRATCH/display" ] && DISPLAY=":$(cat "$SCRATCH/display")" xdotool getdisplaygeometry >/dev/null 2>&1 &&
    break
  kill -0 "$XVFB_PID" 2>/dev/null || fail "Xvfb ended at once"
  sleep 0.05
done
[ -s "$SCRATCH/display" ] || fail "Xvfb did not start"
DISPLAY=":$(cat "$SCRATCH/display")"
export DISPLAY
xdotool getdisplaygeometry >/dev/null 2>&1 || fail "Xvfb does not answer"

# The entry's command as a desktop runs it: from a directory of its own
# choosing, no terminal, the package's programs on the path.
exec_line=$(sed -n 's/^Exec=//p' "$ROOT/usr/share/applications/zarkoven.desktop")
[ -n "$exec_line" ] || fail "the desktop entry has no Exec"
read -r -a command <<<"$exec_line"
mkdir "$SCRATCH/started-in" "$SCRATCH/home"
(
  cd "$SCRATCH/started-in" &&
    exec env PATH="$ROOT/usr/games:$PATH" HOME="$SCRATCH/home" XDG_DATA_HOME="$SCRATCH/data" \
      ZARKOVEN_AUDIO=none "${command[@]}" -nointro -nosound </dev/null >"$SCRATCH/out.txt" 2>"$SCRATCH/err.txt"
) &
GAME_PID=$!
WINDOW=
for ((i = 0; i < 400; i++)); do
  WINDOW=$(xdotool search --onlyvisible --name '^ZARKOVEN$' 2>/dev/null | head -1)
  [ -n "$WINDOW" ] && break
  kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended at once: $(cat "$SCRATCH/err.txt")"
  sleep 0.05
done
[ -n "$WINDOW" ] || fail "no window opened"
xdotool windowfocus --sync "$WINDOW"

wait_for() {
  local i
  for ((i = 0; i < 400; i++)); do
    "$TOOL" text "$WINDOW" 2>/dev/null | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  fail "timed out waiting for: $1
$("$TOOL" text "$WINDOW" 2>&1)
$(cat "$SCRATCH/err.txt")"
}
wait_for "Pressione qualquer tecla para iniciar"
xdotool key Return
wait_for "│► STATUS  │"
xdotool key Down Down Down Down
wait_for "│► SALVAR  │"
xdotool key Return
wait_for "│ DESEJA SALVAR      │"
xdotool key Return
wait_for "│ JOGO SALVO EM      │"
save="$SCRATCH/data/zarkoven/ZARKOVEN.SAV"
[ "$(stat -c %s "$save" 2>/dev/null)" = 42 ] || fail "no save of 42 bytes at $save"
[ -z "$(ls -A "$SCRATCH/started-in")" ] || fail "the game wrote where it was started: $(ls -A "$SCRATCH/started-in")"
[ -z "$(ls -A "$SCRATCH/home")" ] || fail "the game wrote into HOME: $(ls -A "$SCRATCH/home")"

"$TOOL" close "$WINDOW"
for ((i = 0; i < 400; i++)); do
  kill -0 "$GAME_PID" 2>/dev/null || break
  sleep 0.05
done
wait "$GAME_PID"
status=$?
GAME_PID=
[ $status -eq 0 ] || fail "the game ended with $status: $(cat "$SCRATCH/err.txt")"
echo "ok"
