#!/usr/bin/env bash
# Installs what is missing, builds and starts Kegloria.
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh
kegloria_install_packages
kegloria_build build
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != offscreen ]; then
  echo "No display found. Start Kegloria in a virtual display with:" >&2
  echo "  apt-get install -y xvfb xauth && xvfb-run -a ./build/kegloria" >&2
  exit 1
fi
exec ./build/kegloria "$@"
