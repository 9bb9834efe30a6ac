#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Idempotent: asks apt only for what is missing, and updates the package
# lists only when something is.
set -euo pipefail

packages=(
  cmake ninja-build g++ ccache pkg-config
  qt6-base-dev qt6-declarative-dev qt6-declarative-dev-tools qt6-svg-dev
  qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtquick
  qml6-module-qtquick-controls qml6-module-qtquick-layouts qml6-module-qtquick-window
  qml6-module-qtquick-templates qml6-module-qtquick-shapes qml6-module-qtquick-dialogs
  qml6-module-qt-labs-qmlmodels qml6-module-qttest qml6-module-qtqml-workerscript
  libgl1-mesa-dev qcoro-qt6-dev libssl-dev libxcb1-dev libplist-dev libglib2.0-dev libsqlite3-dev
  zsh xvfb xauth imagemagick trayer xdotool openbox x11-utils dbus-daemon desktop-file-utils
  fonts-lato fonts-noto-mono fonts-material-design-icons-iconfont fonts-noto-color-emoji
  flatpak # tests/uninstaller: installs from a local repository into a fixture home
)
if [ "${MORVANE_BENCH:-0}" = 1 ]; then
  packages+=(gdu libglib2.0-bin time bleachbit)
  packages+=(jdupes rdfind fdupes rmlint) # bench/duplicates.cpp
  packages+=(fd-find ncdu) # bench/large_files.cpp
  packages+=(duc) # bench/disk_composition.cpp (also ncdu)
fi

missing=()
for p in "${packages[@]}"; do
  status="$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)"
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
