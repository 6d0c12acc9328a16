#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The web page's play (web_engine.js) in one browser engine. puppeteer-core,
# which drives Chromium and Firefox alike and downloads no browser, is
# installed with npm into the build directory the first time.
#
# Usage: web_engine.sh chromium|firefox PAGE MODULES-DIRECTORY
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../needs.sh"

# The newest release that runs on Debian 12's Node.js 20.
PUPPETEER=puppeteer-core@24.43.1

engine=$1
page=$2
modules=$3
case $engine in
  chromium) executable=$(command -v chromium || true) ;;
  firefox) executable=$(command -v firefox-esr || command -v firefox || true) ;;
  *)
    echo "usage: $0 chromium|firefox PAGE MODULES-DIRECTORY" >&2
    exit 2
    ;;
esac
[ -n "$executable" ] || skip "$engine missing (Debian: ${engine/firefox/firefox-esr})"
needs node npm
[ -f "$page" ] || skip "no page at $page (make web builds it; it needs Debian's emscripten)"

mkdir -p "$modules"
(
  flock 9
  [ -d "$modules/node_modules/puppeteer-core" ] ||
    npm install --prefix "$modules" --no-audit --no-fund --loglevel=error "$PUPPETEER" >&2
) 9>"$modules/.install-lock" || skip "npm could not install $PUPPETEER"

exec node "$here/web_engine.js" "$engine" "$executable" "$page" "$modules"
