# shellcheck shell=bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The tools a test script needs, shared by the end-to-end and packaging tests.

# ctest's skip code (SKIP_RETURN_CODE of these tests).
SKIP_STATUS=77

# Skips the test, with one line saying what is missing, unless every command
# named is installed. In CI, which installs them all, a missing one fails.
needs() {
  local missing=() tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || missing+=("$tool")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "${CI:-}" = true ]; then
    echo "FAIL: ${missing[*]} missing, which CI installs (scripts/install-deps test deb)" >&2
    exit 1
  fi
  echo "SKIP: ${missing[*]} missing (scripts/install-deps test deb installs what the tests need)"
  exit "$SKIP_STATUS"
}
