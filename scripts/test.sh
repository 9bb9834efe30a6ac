#!/usr/bin/env bash
# Builds Morvane with its tests, lints the QML and runs every test.
# Exits non-zero when the build, the lint or any test fails.
#
# MORVANE_SANITIZE=1 instead builds in its own folder (build-sanitize) with
# AddressSanitizer and UndefinedBehaviorSanitizer and runs the core and
# platform tests there (MORVANE_SANITIZE_LABELS, a CTest label pattern, picks
# others). Not part of the default run: it takes far longer.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
"$top/scripts/setup.sh"

if [ "${MORVANE_SANITIZE:-0}" = 1 ]; then
  build="${MORVANE_SANITIZE_BUILD_DIR:-$top/build-sanitize}"
  labels="${MORVANE_SANITIZE_LABELS:-^(core|platform)$}"
  flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
  fi
  # Only the test programs of the chosen areas (their CTest names are area/name).
  mapfile -t targets < <(ctest --test-dir "$build" -N -L "$labels" | sed -nE 's#^ *Test +\#[0-9]+: ([a-z]+)/([a-z_]+)$#tst_\1_\2#p' | sed -E 's/_as_user$//' | sort -u)
  cmake --build "$build" -j "$jobs" --target "${targets[@]}"
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
  export LSAN_OPTIONS="suppressions=$top/scripts/sanitize.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  cd "$build"
  ctest --output-on-failure --no-tests=error -j "$jobs" --timeout 1200 -L "$labels" -E '_as_user$'
  exit $?
fi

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
# Root can make mounts: a mount test (label "mounts") that skipped here did
# not run where it must.
if [ "$(id -u)" = 0 ]; then
  mapfile -t skipped < <(sed -nE 's/^[[:space:]]*[0-9]+ - (.+) \(Skipped\)$/\1/p' "$build/ctest.log")
  mapfile -t mounting < <(ctest -N -L '^mounts$' | sed -nE 's/^ *Test +#[0-9]+: (.+)$/\1/p')
  unrun=()
  for name in "${skipped[@]}"; do
    for mount_test in "${mounting[@]}"; do
      [ "$name" = "$mount_test" ] && unrun+=("$name")
    done
  done
  if [ "${#unrun[@]}" -gt 0 ]; then
    echo
    echo "FAILED: run as root, these mount tests skipped (mounts could not be made): ${unrun[*]}"
    status=1
  fi
fi
if [ -n "$summary" ]; then
  echo
  echo "$summary"
fi
exit "$status"
