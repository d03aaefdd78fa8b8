# Shared by run.sh and test.sh: install what the build needs, then configure and build.
# shellcheck shell=bash

KEGLORIA_PACKAGES=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-pdf-dev
  libqt6sql6-sqlite libqt6sql6-psql postgresql qtkeychain-qt6-dev
  qt6-charts-dev libqt6opengl6-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
  libcanberra-dev sound-theme-freedesktop
  fonts-dejavu-core
  qt6-translations-l10n
  xvfb x11-utils xdotool
  dpkg-dev lintian appstream desktop-file-utils man-db
)

kegloria_missing_packages() {
  local missing=() p
  for p in "${KEGLORIA_PACKAGES[@]}" "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  echo "${missing[@]}"
}

kegloria_install_packages() {
  local missing
  missing=$(kegloria_missing_packages "$@")
  [ -z "$missing" ] && return 0
  echo "Installing Debian packages: $missing"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo=(sudo)
    else
      echo "Please run as root: apt-get update && apt-get install -y $missing" >&2
      exit 1
    fi
  fi
  # shellcheck disable=SC2086
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q &&
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
}

kegloria_build() {
  local build_dir=$1
  shift
  local jobs
  jobs=$(nproc 2>/dev/null || echo 2)
  cmake -S . -B "$build_dir" "$@" >/dev/null
  cmake --build "$build_dir" -j "$jobs"
}
