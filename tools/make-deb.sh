#!/usr/bin/env bash
# Builds the Debian package kegloria_<version>_<arch>.deb.
#
#   tools/make-deb.sh [--build-dir DIR] [--output DIR]
#
# Without --build-dir the program is built afresh as a Release build with Debian's hardening
# flags in build-deb/; with it, the program already built in DIR is packaged (the test does so).
# The dependencies come from the libraries the program links (dpkg-shlibdeps), plus what Qt
# loads at run time. Needs dpkg-dev; check the result with lintian.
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
for tool in dpkg-deb dpkg-shlibdeps dpkg-buildflags; do
  command -v "$tool" >/dev/null || { echo "$0: $tool fehlt (apt-get install dpkg-dev)" >&2; exit 1; }
done

if [ -z "$build_dir" ]; then
  build_dir=$source_dir/build-deb
  CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
    LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
    cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
  cmake --build "$build_dir" --target kegloria -j "$(nproc 2>/dev/null || echo 2)"
fi
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")
[ -n "$version" ] || { echo "$0: keine Version in $build_dir/CMakeCache.txt" >&2; exit 1; }
arch=$(dpkg --print-architecture)

umask 022
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/kegloria
DESTDIR=$root cmake --install "$build_dir" --prefix /usr --strip >/dev/null

doc=$root/usr/share/doc/kegloria
install -d "$doc"
install -m 644 packaging/copyright "$doc/copyright"
# A package of its own making carries its changes in changelog.gz, dated by the last commit.
changed=$(git -C "$source_dir" log -1 --format=%cD 2>/dev/null || date -R)
cat >"$work/changelog" <<CHANGELOG
kegloria ($version) unstable; urgency=medium

  * Kegloria $version.

 -- Kegloria <kegloria@example.org>  $changed
CHANGELOG
gzip -9n -c "$work/changelog" >"$doc/changelog.gz"
gzip -9n "$root/usr/share/man/man1/kegloria.1"
chmod 644 "$doc/changelog.gz" "$root/usr/share/man/man1/kegloria.1.gz"

# dpkg-shlibdeps looks for a source package's control file in the current folder.
mkdir -p "$work/source/debian"
printf 'Source: kegloria\n\nPackage: kegloria\nArchitecture: any\n' >"$work/source/debian/control"
# The modules the program loads at their first use count as much as the program.
binaries=("$root/usr/bin/kegloria")
while IFS= read -r -d '' module; do binaries+=("$module"); done < <(find "$root/usr/lib" -path '*/kegloria/*.so' -print0 2>/dev/null)
shlibs=$(cd "$work/source" && dpkg-shlibdeps -O "${binaries[@]/#/-e}" 2>/dev/null |
  sed -n 's/^shlibs:Depends=//p')
[ -n "$shlibs" ] || { echo "$0: dpkg-shlibdeps fand keine Abhängigkeiten" >&2; exit 1; }

mkdir -p "$root/DEBIAN"
cat >"$root/DEBIAN/control" <<CONTROL
Package: kegloria
Version: $version
Architecture: $arch
Maintainer: Kegloria <kegloria@example.org>
Installed-Size: $(du -sk --exclude=DEBIAN "$root" | cut -f1)
Depends: $shlibs, libqt6sql6-sqlite, gstreamer1.0-plugins-base, qt6-translations-l10n
Recommends: libqt6sql6-psql, libcanberra0, sound-theme-freedesktop, gstreamer1.0-plugins-good, gstreamer1.0-libav
Section: misc
Priority: optional
Description: cash box of a bowling club's game day (German)
 Kegloria keeps a ten-pin bowling club's cash box for one game day. The
 throws of every player are typed frame by frame and scored at once; the
 program works out what each player pays for the pins he fell short of 300,
 for the strikes of the others and for his own fouls.
 .
 Game days are saved, loaded and printed; a season overview with charts,
 CSV exports and a German manual are included. The program speaks German.
CONTROL
(cd "$root" && find usr -type f -exec md5sum {} + | sort -k2) >"$root/DEBIAN/md5sums"
chmod 644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"

deb=$output_dir/kegloria_${version}_${arch}.deb
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
# At the terminal: how to try the package where it will run.
[ -t 1 ] && echo "Installation prüfen (als root, mit Netz): tools/check-package-install.sh $deb" >&2
echo "$deb"
