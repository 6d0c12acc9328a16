#!/usr/bin/env bash
# make install DESTDIR=... puts the game, its manual page, the desktop entry
# that opens the window and the icon under the prefix; make uninstall removes
# exactly those files and nothing else.
#
# Usage: window_install.sh SOURCE-DIRECTORY BUILD-DIRECTORY
set -u
SOURCE=$(readlink -f "$1")
BUILD=$(readlink -f "$2")
DEST=$(mktemp -d)
trap 'rm -rf "$DEST"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

mkdir -p "$DEST/opt/games/share/applications"
echo keep >"$DEST/opt/games/share/applications/other.desktop"
make -s -C "$SOURCE" install BUILD="$BUILD" DESTDIR="$DEST" PREFIX=/opt/games >/dev/null ||
  fail "make install failed"

expected="./opt/games/bin/zarkoven
./opt/games/share/applications/other.desktop
./opt/games/share/applications/zarkoven.desktop
./opt/games/share/icons/hicolor/64x64/apps/zarkoven.png
./opt/games/share/man/man6/zarkoven.6"
actual=$(cd "$DEST" && find . -type f | sort)
[ "$actual" = "$expected" ] || fail "installed files:
$actual"
[ -x "$DEST/opt/games/bin/zarkoven" ] || fail "the game is not executable"
grep -qx "Exec=zarkoven -window" "$DEST/opt/games/share/applications/zarkoven.desktop" ||
  fail "the desktop entry does not open the window"
grep -qx "Icon=zarkoven" "$DEST/opt/games/share/applications/zarkoven.desktop" ||
  fail "the desktop entry names no icon"
[ "$(head -c 8 "$DEST/opt/games/share/icons/hicolor/64x64/apps/zarkoven.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
  fail "the icon is no PNG"
grep -q '^\.B \\-window' "$DEST/opt/games/share/man/man6/zarkoven.6" ||
  grep -q '^\.BR \\-window' "$DEST/opt/games/share/man/man6/zarkoven.6" ||
  fail "the manual page does not tell of -window"

make -s -C "$SOURCE" uninstall BUILD="$BUILD" >/dev/null || fail "make uninstall failed"
actual=$(cd "$DEST" && find . -type f | sort)
[ "$actual" = "./opt/games/share/applications/other.desktop" ] ||
  fail "after uninstall:
$actual"
echo "ok"
