#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Outside UTF-8: accents in the locale's own character set (ISO-8859-1, shown
# through luit as a Latin-1 terminal would), frames through the terminal's
# line-drawing set, ASCII only where neither has the glyph. The locale is
# compiled by the test into its own directory.
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/lib.sh"

# luit (x11-utils) shows ISO-8859-1 as a Latin-1 terminal would.
needs localedef luit
mkdir -p "$WORK/locale"
if ! localedef -i pt_BR -f ISO-8859-1 "$WORK/locale/pt_BR.ISO-8859-1" >localedef.txt 2>&1; then
  skip "localedef could not compile pt_BR.ISO-8859-1: $(tr '\n' ' ' <localedef.txt)"
fi
LATIN1="LOCPATH=$WORK/locale LC_ALL=pt_BR.ISO-8859-1"

# The screen as the player sees it, line drawing included.
drawn_line() {
  screen_with_colours | python3 "$HERE/acs_text.py" | sed -n "$1p"
}

expect_drawn() {
  local line
  line=$(drawn_line "$1")
  [ "$line" = "$2" ] || fail "line $1 is drawn '$line', expected '$2'"
}

for how in latin1 ascii; do
  if [ $how = latin1 ]; then
    start "$LATIN1 luit +ot -encoding ISO8859-1 -- $BIN -nosound -nointro"
    wait_for "-> Pulando a introduçao."
  else
    start "LC_ALL=C $BIN -nosound -nointro"
    wait_for "-> Pulando a introducao."
  fi
  keys Enter
  wait_for "SAIR"
  expect_drawn 1 "┌──────────┐"
  expect_drawn 2 "│► STATUS  │"
  expect_drawn 15 "└──────────┘"
  expect_drawn 22 "│ HP    16 │"
  keys Up Enter
  wait_for "EXIT=0"
done

# The usage text in ISO-8859-1 too.
env LOCPATH="$WORK/locale" LC_ALL=pt_BR.ISO-8859-1 "$BIN" -help >usage.txt
grep -qF -- "-> ZARKOVEN [op$(printf '\347')oes]" usage.txt || fail "-help in ISO-8859-1: $(cat -v usage.txt)"
# And the terminal's own lines, with the letters of Portuguese that code page
# 437 lacks.
env LOCPATH="$WORK/locale" LC_ALL=pt_BR.ISO-8859-1 "$BIN" -nosound </dev/null >/dev/null 2>refused.txt
grep -qF "a entrada padr$(printf '\343')o n$(printf '\343')o $(printf '\351') um terminal" refused.txt ||
  fail "a line of the terminal in ISO-8859-1: $(cat -v refused.txt)"
echo "ok"
