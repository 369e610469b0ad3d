#!/usr/bin/env bash
# Runs a program with a seeded fault and succeeds only when it fails as it should: a
# non-zero exit status and the sanitizer's report in its output. The output is shown.
#
#   expect_failure.sh <text the report must hold> <program> [arguments...]
set -uo pipefail
want="$1"
shift
output="$("$@" 2>&1)"
status=$?
printf '%s\n' "$output"
if ((status == 0)); then
  echo "expect_failure: $1 ended with status 0; the seeded fault went unnoticed" >&2
  exit 1
fi
if ! grep -qF -- "$want" <<<"$output"; then
  echo "expect_failure: $1 ended with status $status but without \"$want\"" >&2
  exit 1
fi
echo "expect_failure: $1 failed as it should (status $status)"
