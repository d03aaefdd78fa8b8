#!/usr/bin/env bash
# Builds the Debian package kegloria_<version>_<arch>.deb with CPack (packaging/Package.cmake)
# and prints its path.
#
#   tools/make-deb.sh [--build-dir DIR] [--output DIR]
#
# Without --build-dir the program is built afresh as a Release build with Debian's hardening
# flags in build-deb/; with it, the program already built in DIR is packaged (the test does so).
# The dependencies come from dpkg-shlibdeps over the program and its modules, plus what Qt
# loads at run time. Needs dpkg-dev and file; check the result with lintian.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
build_dir=
output_dir=$PWD
while [ $# -gt 0 ]; do
  case $1 in
    --build-dir) build_dir=$(realpath "$2"); shift 2 ;;
    --output) output_dir=$(realpath "$2"); shift 2 ;;
    *) echo "Aufruf: $0 [--build-dir ORDNER] [--output ORDNER]" >&2; exit 2 ;;
  esac
done
for tool in cpack dpkg-deb dpkg-shlibdeps dpkg-buildflags file; do
  command -v "$tool" >/dev/null || { echo "$0: $tool fehlt (apt-get install cmake dpkg-dev file)" >&2; exit 1; }
done

if [ -z "$build_dir" ]; then
  build_dir=$source_dir/build-deb
  CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
    LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
    cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
  cmake --build "$build_dir" --target kegloria -j "$(nproc 2>/dev/null || echo 2)"
fi
[ -f "$build_dir/CPackConfig.cmake" ] ||
  { echo "$0: $build_dir/CPackConfig.cmake fehlt (cmake -S . -B $build_dir)" >&2; exit 1; }

umask 022
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# CPack's own way into the package would first build every target of the build folder, the
# tests too; the build's installation script packs just the program that is there, stripped.
if ! cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$work" \
  -D CPACK_INSTALL_CMAKE_PROJECTS= -D CPACK_INSTALL_SCRIPTS="$build_dir/cmake_install.cmake" \
  -D CPACK_INSTALL_PREFIX=/usr -D CMAKE_INSTALL_DO_STRIP=1 >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  echo "$0: CPack konnte das Paket nicht bauen" >&2
  exit 1
fi
made=("$work"/*.deb)
[ -f "${made[0]}" ] || { cat "$work/cpack.log" >&2; echo "$0: CPack hat kein Paket gebaut" >&2; exit 1; }
dpkg-deb -f "${made[0]}" Depends | grep -q 'libc6' ||
  { echo "$0: dpkg-shlibdeps fand keine Abhängigkeiten" >&2; exit 1; }

deb=$output_dir/$(basename "${made[0]}")
mv -f "${made[0]}" "$deb"
# At the terminal: how to try the package where it will run.
[ -t 1 ] && echo "Installation prüfen (als root, mit Netz): tools/check-package-install.sh $deb" >&2
echo "$deb"
