#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# make install DESTDIR=... puts the game, its desktop launcher, the manual in
# both languages, the desktop entry, the AppStream description and the icons
# under the prefix, and installs no package; make uninstall removes exactly
# those files and the directories the install made, and nothing else, for a
# DESTDIR of any characters. The launcher starts the game in the player's
# data directory, also reached through symbolic links. Setting up: the
# package check installs nothing where everything is there by other means
# than dpkg, nor anything at all with INSTALL_DEPS=no; a plain CMake build
# leaves the C++ run-time shared, as distributions build it.
#
# Usage: window_install.sh SOURCE-DIRECTORY BUILD-DIRECTORY
set -u
SOURCE=$(readlink -f "$1")
BUILD=$(readlink -f "$2")
SCRATCH=$(mktemp -d)
DEST="$SCRATCH/r&d |'q\" \$x"
INSTALLED=$SCRATCH/installed.txt
# cmake --install always writes its manifest into the build directory: the
# one of a player's own install is put back as it was.
MANIFEST=$BUILD/install_manifest.txt
[ -e "$MANIFEST" ] && cp -p "$MANIFEST" "$SCRATCH/manifest"
cleanup() {
  if [ -e "$SCRATCH/manifest" ]; then
    cp -p "$SCRATCH/manifest" "$MANIFEST"
  else
    rm -f "$MANIFEST"
  fi
  rm -rf "$SCRATCH"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

mkdir -p "$DEST/opt/games/share/applications"
echo keep >"$DEST/opt/games/share/applications/other.desktop"
# No package may be installed, nor even looked for: a PATH where the package
# tools fail and say they were run.
mkdir "$SCRATCH/no-apt"
for tool in apt-get apt sudo dpkg dpkg-query; do
  printf '#!/bin/sh\necho "%s was run" >>"%s"\nexit 1\n' "$tool" "$SCRATCH/package-tools" >"$SCRATCH/no-apt/$tool"
  chmod +x "$SCRATCH/no-apt/$tool"
done
PATH="$SCRATCH/no-apt:$PATH" make -s -C "$SOURCE" install BUILD="$BUILD" DESTDIR="$DEST" \
  PREFIX=/opt/games INSTALLED="$INSTALLED" >/dev/null
status=$?
[ -e "$SCRATCH/package-tools" ] && fail "make install ran: $(cat "$SCRATCH/package-tools")"
[ $status -eq 0 ] || fail "make install failed"

expected="./opt/games/bin/zarkoven
./opt/games/bin/zarkoven-desktop
./opt/games/share/applications/other.desktop
./opt/games/share/applications/zarkoven.desktop
./opt/games/share/icons/hicolor/128x128/apps/zarkoven.png
./opt/games/share/icons/hicolor/16x16/apps/zarkoven.png
./opt/games/share/icons/hicolor/256x256/apps/zarkoven.png
./opt/games/share/icons/hicolor/32x32/apps/zarkoven.png
./opt/games/share/icons/hicolor/48x48/apps/zarkoven.png
./opt/games/share/icons/hicolor/64x64/apps/zarkoven.png
./opt/games/share/man/man6/zarkoven-desktop.6
./opt/games/share/man/man6/zarkoven.6
./opt/games/share/man/pt_BR/man6/zarkoven-desktop.6
./opt/games/share/man/pt_BR/man6/zarkoven.6
./opt/games/share/metainfo/org.zarkoven.zarkoven.metainfo.xml"
actual=$(cd "$DEST" && find . ! -type d | sort)
[ "$actual" = "$expected" ] || fail "installed files:
$actual"
# The list for uninstall names each of them where it is.
listed=$(grep -v '/$' "$INSTALLED" | sort)
wanted=$(while IFS= read -r file; do
  [ "$file" = ./opt/games/share/applications/other.desktop ] || printf '%s\n' "$DEST${file#.}"
done <<<"$expected")
[ "$listed" = "$wanted" ] || fail "the list of installed files:
$listed"
bin=$DEST/opt/games/bin
for program in zarkoven zarkoven-desktop; do
  [ -x "$bin/$program" ] || fail "$program is not executable"
done
grep -qx "Exec=zarkoven-desktop" "$DEST/opt/games/share/applications/zarkoven.desktop" ||
  fail "the desktop entry does not start the launcher"
grep -qx "Icon=zarkoven" "$DEST/opt/games/share/applications/zarkoven.desktop" ||
  fail "the desktop entry names no icon"
# Each icon a PNG of its directory's size: the signature, then IHDR's width
# and height.
for size in 16 32 48 64 128 256; do
  icon="$DEST/opt/games/share/icons/hicolor/${size}x$size/apps/zarkoven.png"
  [ "$(head -c 24 "$icon" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a0000000d49484452$(printf '%08x%08x' "$size" "$size")" ] ||
    fail "the icon of ${size}x$size is no PNG of that size"
done
for language in "" pt_BR/; do
  man=$DEST/opt/games/share/man/${language}man6
  grep -q '^\.B \\-window' "$man/zarkoven.6" || fail "the ${language:-English }manual does not tell of -window"
  [ "$(readlink "$man/zarkoven-desktop.6")" = zarkoven.6 ] || fail "the launcher's ${language}manual is not the game's"
done

# The launcher, beside a stand-in for the game that tells where it runs.
mkdir "$SCRATCH/launch"
cp "$bin/zarkoven-desktop" "$SCRATCH/launch/"
# shellcheck disable=SC2016 # the stand-in expands them itself
printf '#!/bin/sh\nprintf "%%s|" "$PWD"\nprintf "[%%s]" "$@"\n' >"$SCRATCH/launch/zarkoven"
chmod +x "$SCRATCH/launch/zarkoven"
# Started from a directory of the test's own, which the game must leave.
mkdir "$SCRATCH/started-in"
launch() { (cd "$SCRATCH/started-in" && env -u XDG_DATA_HOME HOME="$SCRATCH/home" "$@" "$SCRATCH/launch/zarkoven-desktop" -nosound 'two words'); }
odd="$SCRATCH/data \$HOME \`x\` ; 'q'"
while IFS='|' read -r xdg want; do
  set --
  [ -n "$xdg" ] && set -- XDG_DATA_HOME="$xdg"
  got=$(launch "$@") || fail "the launcher failed with XDG_DATA_HOME='$xdg'"
  [ "$got" = "$want|[-window][-nosound][two words]" ] || fail "with XDG_DATA_HOME='$xdg' the game ran as '$got', not in $want"
  [ "$(stat -c %a "$want")" = 700 ] || fail "$want is not private to the player"
done <<EOF
|$SCRATCH/home/.local/share/zarkoven
relative/path|$SCRATCH/home/.local/share/zarkoven
$odd|$odd/zarkoven
EOF
(cd "$SCRATCH/started-in" && env -u XDG_DATA_HOME -u HOME "$SCRATCH/launch/zarkoven-desktop" >/dev/null 2>&1) &&
  fail "the launcher ran the game with neither XDG_DATA_HOME nor HOME"

# Reached through symbolic links from elsewhere, one relative and leading to
# the other, and by name from a directory on the PATH.
mkdir -p "$SCRATCH/links/sub"
ln -s "$SCRATCH/launch/zarkoven-desktop" "$SCRATCH/links/zk"
ln -s ../zk "$SCRATCH/links/sub/zk-relative"
for link in "$SCRATCH/links/zk" "$SCRATCH/links/sub/zk-relative" zk-relative; do
  got=$(cd "$SCRATCH/started-in" && PATH="$SCRATCH/links/sub:$PATH" XDG_DATA_HOME="$SCRATCH/data" "$link" -nosound 2>&1) ||
    fail "the launcher through $link failed: $got"
  [ "$got" = "$SCRATCH/data/zarkoven|[-window][-nosound]" ] || fail "through $link the game ran as '$got'"
done

# Installed again over the first install, then removed: the directories the
# first one made go too, those that were there stay.
PATH="$SCRATCH/no-apt:$PATH" make -s -C "$SOURCE" install BUILD="$BUILD" DESTDIR="$DEST" \
  PREFIX=/opt/games INSTALLED="$INSTALLED" >/dev/null || fail "make install failed the second time"
make -s -C "$SOURCE" uninstall BUILD="$BUILD" INSTALLED="$INSTALLED" >/dev/null || fail "make uninstall failed"
actual=$(cd "$DEST" && find . | sort)
[ "$actual" = ".
./opt
./opt/games
./opt/games/share
./opt/games/share/applications
./opt/games/share/applications/other.desktop" ] || fail "after uninstall:
$actual"
[ -e "$INSTALLED" ] && fail "the list of installed files stayed"
# Into a DESTDIR that did not exist, whose every directory then goes.
PATH="$SCRATCH/no-apt:$PATH" make -s -C "$SOURCE" install BUILD="$BUILD" DESTDIR="$DEST/new" \
  PREFIX=/opt/games INSTALLED="$INSTALLED" >/dev/null || fail "make install into a new DESTDIR failed"
make -s -C "$SOURCE" uninstall BUILD="$BUILD" INSTALLED="$INSTALLED" >/dev/null || fail "make uninstall failed"
[ -e "$DEST/new" ] && fail "after uninstall: $(cd "$DEST/new" && find . | sort)"
# A backslash, which CMake would take for a slash, is refused before
# anything is installed.
out=$(make -s -C "$SOURCE" install BUILD="$BUILD" DESTDIR="$DEST/back\\slash" PREFIX=/opt/games \
  INSTALLED="$INSTALLED" 2>&1) && fail "make install took a backslash in DESTDIR"
grep -qF "backslash" <<<"$out" || fail "make install refused a backslash with: $out"
[ -e "$DEST/back\\slash" ] || [ -e "$DEST/back" ] && fail "make install with a backslash installed something"
# A file gone from the list's place is said, and fails the command.
PATH="$SCRATCH/no-apt:$PATH" make -s -C "$SOURCE" install BUILD="$BUILD" DESTDIR="$DEST" \
  PREFIX=/opt/games INSTALLED="$INSTALLED" >/dev/null || fail "make install failed the third time"
rm "$DEST/opt/games/bin/zarkoven"
out=$(make -s -C "$SOURCE" uninstall BUILD="$BUILD" INSTALLED="$INSTALLED" 2>&1 >/dev/null) &&
  fail "make uninstall succeeded with a file of its list gone"
grep -qF "$DEST/opt/games/bin/zarkoven was not there" <<<"$out" || fail "make uninstall said: $out"
[ "$(cd "$DEST" && find . ! -type d)" = "./opt/games/share/applications/other.desktop" ] ||
  fail "make uninstall left: $(cd "$DEST" && find . ! -type d)"

# The package check where dpkg knows no package, and apt-get and sudo fail
# and say they were run: everything is there by other means on the machine
# that built the game, so nothing is to be installed.
mkdir "$SCRATCH/no-dpkg"
printf '#!/bin/sh\nexit 1\n' >"$SCRATCH/no-dpkg/dpkg-query"
for tool in apt-get sudo; do
  printf '#!/bin/sh\necho "%s was run" >>"%s"\nexit 1\n' "$tool" "$SCRATCH/installers" >"$SCRATCH/no-dpkg/$tool"
done
chmod +x "$SCRATCH/no-dpkg"/*
out=$(PATH="$SCRATCH/no-dpkg:$PATH" "$SOURCE/scripts/install-deps" build 2>&1) ||
  fail "install-deps build failed where everything is there: $out"
[ -e "$SCRATCH/installers" ] && fail "install-deps build ran: $(cat "$SCRATCH/installers")"
# With the switch, nothing is checked: not even dpkg is asked.
printf '#!/bin/sh\necho "dpkg-query was run" >>"%s"\nexit 1\n' "$SCRATCH/installers" >"$SCRATCH/no-dpkg/dpkg-query"
out=$(PATH="$SCRATCH/no-dpkg:$PATH" INSTALL_DEPS=no "$SOURCE/scripts/install-deps" build test deb lint web 2>&1) ||
  fail "install-deps with INSTALL_DEPS=no failed: $out"
[ -e "$SCRATCH/installers" ] && fail "install-deps with INSTALL_DEPS=no ran: $(cat "$SCRATCH/installers")"

# A plain CMake build, as a distribution configures one, shares the C++
# run-time; the README's own command, make, links it in (the build of this
# test, unless the sanitizers keep the shared one).
cmake -S "$SOURCE" -B "$SCRATCH/plain" -DBUILD_TESTING=OFF >"$SCRATCH/plain.log" 2>&1 ||
  fail "cmake failed: $(tail -5 "$SCRATCH/plain.log")"
link=$SCRATCH/plain/CMakeFiles/zarkoven.dir/link.txt
[ -s "$link" ] || fail "no link command in $link"
grep -q -- -static-libstdc++ "$link" && fail "a plain CMake build links the C++ run-time in: $(cat "$link")"
if ! grep -qx 'ZARKOVEN_SANITIZE:BOOL=ON' "$BUILD/CMakeCache.txt"; then
  grep -q -- -static-libstdc++ "$BUILD/CMakeFiles/zarkoven.dir/link.txt" ||
    fail "make's build does not link the C++ run-time in"
fi
echo "ok"
