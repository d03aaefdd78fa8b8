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
  locales libc-l10n
  xvfb x11-utils xdotool
  dpkg-dev file lintian appstream desktop-file-utils man-db debootstrap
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

# Sets the caller's array `sudo` to what runs a command as root; without root and sudo it
# names the command to run ($1) and ends the script.
kegloria_as_root() {
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo=(sudo)
    else
      echo "Please run as root: $1" >&2
      exit 1
    fi
  fi
}

kegloria_install_packages() {
  local missing
  missing=$(kegloria_missing_packages "$@")
  [ -z "$missing" ] && return 0
  echo "Installing Debian packages: $missing"
  local sudo=()
  kegloria_as_root "apt-get update && apt-get install -y $missing"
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

# The tests also run in a German locale, as on a club's desktop: de_DE.UTF-8 is generated
# once, when the machine does not have it yet.
kegloria_german_locale() {
  if locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
    return 0
  fi
  local sudo=()
  kegloria_as_root "echo 'de_DE.UTF-8 UTF-8' >> /etc/locale.gen && locale-gen"
  if ! grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    echo 'de_DE.UTF-8 UTF-8' | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
  fi
  "${sudo[@]}" locale-gen >/dev/null
}
