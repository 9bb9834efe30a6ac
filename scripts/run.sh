#!/usr/bin/env bash
# Builds Morvane and starts it. Without a display it starts a virtual X server.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
"$top/scripts/setup.sh"
configure
cmake --build "$build" --target morvane-app -j "$jobs"
app="$build/src/app/morvane"
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="/tmp/runtime-$(id -u)"
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 0700 "$XDG_RUNTIME_DIR"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found (DISPLAY and WAYLAND_DISPLAY are unset): starting Morvane on a virtual X server (xvfb-run)."
  exec xvfb-run -a -s "-screen 0 1440x900x24" "$app" "$@"
fi
exec "$app" "$@"
