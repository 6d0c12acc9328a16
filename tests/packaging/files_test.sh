#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The files a desktop and a distribution read pass their own validators: the
# desktop entry, the AppStream description with the entry beside it as they
# are installed (and with nothing the validator would need the network for),
# and both manual pages, in which mandoc's lint finds nothing.
# Both manuals and the README tell of every option the game's usage text
# names and of every entry of the main menu.
#
# Usage: files_test.sh SOURCE-DIRECTORY GAME
source "$(dirname "$0")/lib.sh"
SOURCE=$(readlink -f "$1")
GAME=$(readlink -f "$2")
needs desktop-file-validate appstreamcli mandoc
cd "$SOURCE/packaging" || exit 1

out=$(desktop-file-validate zarkoven.desktop 2>&1) && [ -z "$out" ] ||
  fail "desktop-file-validate: $out"
mkdir -p "$SCRATCH/share/applications" "$SCRATCH/share/metainfo"
cp zarkoven.desktop "$SCRATCH/share/applications/"
cp org.zarkoven.zarkoven.metainfo.xml "$SCRATCH/share/metainfo/"
out=$(appstreamcli validate-tree --no-net --pedantic "$SCRATCH" 2>&1) ||
  fail "appstreamcli: $out"
# Until the project has a home on the network the description names no
# address there: a screenshot that no server gives is worse than none.
if remote=$(grep -nE '[a-z]+://' org.zarkoven.zarkoven.metainfo.xml); then
  fail "the AppStream description names an address on the network: $remote"
fi
for page in zarkoven.6 pt_BR/zarkoven.6; do
  out=$(mandoc -T lint -W all "$page" 2>&1) && [ -z "$out" ] || fail "mandoc on $page: $out"
done

options=$("$GAME" -help | sed -n 's/^ *\(-[a-z]*\) .*/\1/p')
[ -n "$options" ] || fail "no option in the usage text"
for option in $options; do
  for page in zarkoven.6 pt_BR/zarkoven.6; do
    grep -qx "\.B \\\\$option" "$page" || fail "$page does not tell of $option"
  done
  grep -qF "| \`$option\` |" "$SOURCE/README.md" || fail "the README's options do not tell of $option"
done
for entry in STATUS LUTAR SHOP ITEM SALVAR ABRIR SAIR; do
  for page in zarkoven.6 pt_BR/zarkoven.6; do
    grep -qx "\.B $entry" "$page" || fail "$page does not tell what $entry does"
  done
  grep -q "^| $entry |" "$SOURCE/README.md" || fail "the README's \"Como jogar\" does not tell what $entry does"
done
echo "ok"
