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

source "$(dirname "${BASH_SOURCE[0]}")/../needs.sh"
