# shellcheck shell=bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Helpers of the packaging tests. Each test works in a scratch directory of
# its own, removed whatever happens.

set -u
SCRATCH=$(mktemp -d)
cleanup() { rm -rf "$SCRATCH"; }
trap 'cleanup' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Skips the test (ctest's skip code) when one of the commands is missing, on a
# developer's machine; fails in CI, which installs them all.
require() {
  local missing=() tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || missing+=("$tool")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  [ "${CI:-}" = true ] && fail "missing in CI: ${missing[*]} (scripts/install-deps deb test)"
  echo "SKIP: missing ${missing[*]} (scripts/install-deps deb test)"
  exit 77
}
