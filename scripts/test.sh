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
exec ctest --output-on-failure -j "$jobs" --timeout 600
