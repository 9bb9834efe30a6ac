# Shared by the run and test scripts: build folder, ccache and parallelism.
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${MORVANE_BUILD_DIR:-$top/build}"
# MORVANE_JOBS caps the parallel jobs (on a machine shared with other builds).
jobs="${MORVANE_JOBS:-$(nproc 2>/dev/null || echo 2)}"
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$top}"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"

configure() {
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${1:-RelWithDebInfo}" >/dev/null
  fi
}
