# shellcheck shell=bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The tools a test script needs, shared by the end-to-end and packaging tests.

# ctest's skip code (SKIP_RETURN_CODE of these tests).
SKIP_STATUS=77

# Skips the test with one line giving the reason. In CI, which installs
# everything the tests need, that is a failure instead.
skip() {
  if [ "${CI:-}" = true ]; then
    echo "FAIL: $*, in CI, which installs what the tests need (scripts/install-deps test deb)" >&2
    exit 1
  fi
  echo "SKIP: $* (scripts/install-deps test deb installs what the tests need)"
  exit "$SKIP_STATUS"
}

# Skips the test, saying what is missing, unless every command named is
# installed.
needs() {
  local missing=() tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || missing+=("$tool")
  done
  [ ${#missing[@]} -eq 0 ] || skip "${missing[*]} missing"
}
