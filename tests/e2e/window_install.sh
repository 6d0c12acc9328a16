#!/usr/bin/env bash
# make install DESTDIR=... puts the game, its manual page, the desktop entry
# that opens the window and the icons under the prefix; make uninstall removes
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
./opt/games/share/icons/hicolor/128x128/apps/zarkoven.png
./opt/games/share/icons/hicolor/16x16/apps/zarkoven.png
./opt/games/share/icons/hicolor/256x256/apps/zarkoven.png
./opt/games/share/icons/hicolor/32x32/apps/zarkoven.png
./opt/games/share/icons/hicolor/48x48/apps/zarkoven.png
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
# Each icon a PNG of its directory's size: the signature, then IHDR's width
# and height.
for size in 16 32 48 64 128 256; do
  icon="$DEST/opt/games/share/icons/hicolor/${size}x$size/apps/zarkoven.png"
  [ "$(head -c 24 "$icon" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a0000000d49484452$(printf '%08x%08x' "$size" "$size")" ] ||
    fail "the icon of ${size}x$size is no PNG of that size"
done
grep -q '^\.B \\-window' "$DEST/opt/games/share/man/man6/zarkoven.6" ||
  grep -q '^\.BR \\-window' "$DEST/opt/games/share/man/man6/zarkoven.6" ||
  fail "the manual page does not tell of -window"

make -s -C "$SOURCE" uninstall BUILD="$BUILD" >/dev/null || fail "make uninstall failed"
actual=$(cd "$DEST" && find . -type f | sort)
[ "$actual" = "./opt/games/share/applications/other.desktop" ] ||
  fail "after uninstall:
$actual"
echo "ok"
