#!/usr/bin/env bash
# Builds Morvane with its tests, lints the QML and runs every test.
# Exits non-zero when the build, the lint or any test fails.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
"$top/scripts/setup.sh"
configure
cmake --build "$build" -j "$jobs"
cmake --build "$build" --target all_qmllint
cd "$build"
# CTest closes with its failure list or its timing; its summary line
# ("N% tests passed, N tests failed out of N") is repeated as the last line.
set +e
ctest --output-on-failure --no-tests=error -j "$jobs" --timeout 600 2>&1 | tee "$build/ctest.log"
status=${PIPESTATUS[0]}
set -e
summary="$(grep -E '^[0-9]+% tests passed' "$build/ctest.log" | tail -n 1 || true)"
if [ -n "$summary" ]; then
  echo
  echo "$summary"
fi
exit "$status"
