#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Every test of the suite has a time limit of its own, so that a wait that
# regressed into blocking fails its test instead of holding the whole run up
# to CI's limit.
#
# Usage: timeouts_test.sh BUILD-DIRECTORY
set -u
source "$(dirname "$0")/../needs.sh"
needs ctest python3
listed=$(ctest --test-dir "$1" --show-only=json-v1) || { echo "FAIL: ctest cannot list the tests of $1" >&2; exit 1; }
unlimited=$(python3 -c '
import json, sys
for test in json.load(sys.stdin)["tests"]:
    limits = [p["value"] for p in test.get("properties", []) if p["name"] == "TIMEOUT"]
    if not limits or float(limits[0]) <= 0:
        print(test["name"])
' <<<"$listed") || { echo "FAIL: the list of tests is no JSON ctest writes" >&2; exit 1; }
if [ -n "$unlimited" ]; then
  echo "FAIL: tests without a time limit (TIMEOUT in tests/CMakeLists.txt):" >&2
  echo "$unlimited" >&2
  exit 1
fi
echo "ok"
