#!/usr/bin/env bash
# Installs the Debian package into a minimal Debian 12 root the way a user without the
# recommended packages does (apt-get install --no-install-recommends) and starts it there on a
# virtual display: the program must outlive the intro, show its main window, have loaded its
# modules from the library folder of the architecture, and end by its "Ende" button.
#
#   tools/check-package-install.sh [kegloria_<version>_<arch>.deb]
#
# Without a package one is built by tools/make-deb.sh. Needs root, debootstrap, Xvfb and
# xdotool here and the Debian mirror; without them it says so and ends with 0. Not part of
# ctest (minutes, root, network). The minimal root (debootstrap --variant=minbase) and the
# downloaded packages are kept in /var/cache/kegloria-check (KEGLORIA_CHECK_CACHE), so a
# second run is quick; every run installs into a fresh layer over that root, so nothing an
# earlier run installed can stand in for a missing dependency.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
cache=${KEGLORIA_CHECK_CACHE:-/var/cache/kegloria-check}
mirror=${KEGLORIA_CHECK_MIRROR:-http://deb.debian.org/debian}
suite=bookworm
user=kassierer

say() { echo "check-package-install: $*"; }
skip() {
  say "übersprungen: $*"
  exit 0
}
fail() {
  say "FEHLER: $*" >&2
  exit 1
}

[ $# -le 1 ] || { echo "Aufruf: $0 [kegloria_….deb]" >&2; exit 2; }
deb=
if [ $# -eq 1 ]; then
  [ -f "$1" ] || fail "das Paket $1 gibt es nicht"
  deb=$(realpath "$1")
fi
[ "$(id -u)" -eq 0 ] || skip "nur als root (debootstrap, chroot und mount brauchen root): sudo $0${1:+ $1}"
command -v debootstrap >/dev/null || skip "debootstrap fehlt (apt-get install debootstrap)"
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || skip "$tool fehlt (apt-get install xvfb xdotool)"
done
if command -v curl >/dev/null; then
  curl -fsS -o /dev/null --max-time 30 "$mirror/dists/$suite/Release" 2>/dev/null ||
    skip "der Debian-Spiegel $mirror ist nicht erreichbar"
else
  host=${mirror#*://}
  host=${host%%/*}
  timeout 30 bash -c "exec 3<>/dev/tcp/$host/80" 2>/dev/null ||
    skip "der Debian-Spiegel $host ist nicht erreichbar"
fi
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)

base=$cache/$suite-minbase
mkdir -p "$cache/archives/partial" "$cache/lists/partial"
if [ ! -e "$base/.complete" ]; then
  say "lege die minimale Wurzel $base an (einmalig, einige Minuten) …"
  rm -rf "$base.new"
  debootstrap --variant=minbase "$suite" "$base.new" "$mirror" >"$cache/debootstrap.log" 2>&1 ||
    fail "debootstrap ist gescheitert, siehe $cache/debootstrap.log"
  rm -rf "$base"
  mv "$base.new" "$base"
  touch "$base/.complete"
fi

run=$(mktemp -d "$cache/run.XXXXXX")
root=$run/root
mounts=()
xvfb=
program=
cleanup() {
  local status=$? i
  set +e
  [ -n "$program" ] && kill -KILL "$program" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    umount "${mounts[i]}" 2>/dev/null || umount -l "${mounts[i]}" || true
  done
  # Nothing of the host may still be mounted below the folder that is removed.
  if grep -q " $run/" /proc/self/mounts; then
    say "$run bleibt stehen: dort ist noch etwas eingehängt" >&2
  else
    rm -rf "$run"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
mount_into() { # mount_into TARGET MOUNT-ARGUMENTS…
  mkdir -p "$1"
  mount "${@:2}" "$1"
  mounts+=("$1")
}

# A copy-on-write layer over the cached root; a plain copy where overlays are not allowed.
mkdir -p "$run/upper" "$run/work" "$root"
if mount -t overlay overlay -o "lowerdir=$base,upperdir=$run/upper,workdir=$run/work" "$root" 2>/dev/null; then
  mounts+=("$root")
else
  cp -a "$base/." "$root/"
fi
mount_into "$root/proc" -t proc proc
mount_into "$root/sys" -t sysfs sysfs
mount_into "$root/dev" --bind /dev
mount_into "$root/dev/pts" --bind /dev/pts
mount_into "$root/var/cache/apt/archives" --bind "$cache/archives"
mount_into "$root/var/lib/apt/lists" --bind "$cache/lists"
cp /etc/resolv.conf "$root/etc/resolv.conf"
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"
# The layer is thrown away afterwards: dpkg need not wait for the disk.
echo force-unsafe-io >"$root/etc/dpkg/dpkg.cfg.d/unsafe-io"

if [ -z "$deb" ]; then
  say "baue das Paket mit tools/make-deb.sh …"
  "$source_dir/tools/make-deb.sh" --output "$run" >&2 || fail "tools/make-deb.sh ist gescheitert"
  deb=$(find "$run" -maxdepth 1 -name 'kegloria_*.deb' -print -quit)
  [ -n "$deb" ] || fail "tools/make-deb.sh hat kein Paket gebaut"
fi
say "Paket: $deb"
cp "$deb" "$root/tmp/"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"; }
in_root apt-get update -q >"$run/apt.log" 2>&1 || { cat "$run/apt.log" >&2; fail "apt-get update im Debian $suite ist gescheitert"; }
say "apt-get install --no-install-recommends ./$(basename "$deb") …"
if ! in_root sh -c "cd /tmp && apt-get install -y -q --no-install-recommends ./$(basename "$deb")" >"$run/apt.log" 2>&1; then
  cat "$run/apt.log" >&2
  fail "das Paket ließ sich nicht installieren"
fi
grep -E '^(Need to get|[0-9]+ upgraded)' "$run/apt.log" | sed 's/^/  /'

# shellcheck disable=SC2016 # dpkg-query's own field syntax
installed() { [ "$(in_root dpkg-query -W -f='${Status}' "$1" 2>/dev/null)" = "install ok installed" ]; }
for package in kegloria gstreamer1.0-plugins-base qt6-translations-l10n; do
  installed "$package" || fail "$package ist nach der Installation nicht da"
done
# The check is only worth something while the recommended codecs are really missing.
! installed gstreamer1.0-plugins-good || fail "gstreamer1.0-plugins-good kam mit, obwohl nur empfohlen"

module_dir=/usr/lib/$multiarch/kegloria
listed=$(in_root dpkg -L kegloria)
for module in kegloria-intro kegloria-print kegloria-charts; do
  grep -qx "$module_dir/$module.so" <<<"$listed" || fail "$module_dir/$module.so fehlt im Paket:
$listed"
done
! grep -q '^/usr/lib/kegloria' <<<"$listed" || fail "Module liegen in /usr/lib/kegloria statt in $module_dir"
say "Module in $module_dir: $(grep -c "^$module_dir/.*\.so$" <<<"$listed")"

# A cashier's own account, not root.
in_root useradd -m -s /bin/sh "$user"
uid=$(in_root id -u "$user")
gid=$(in_root id -g "$user")
install -d -m 700 -o "$uid" -g "$gid" "$root/tmp/runtime-$user"

# The host's X server; its socket folder is shared with the root, the X tools stay outside.
Xvfb -displayfd 5 -screen 0 1280x900x24 -nolisten tcp 5>"$run/display" 2>"$run/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$run/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || fail "Xvfb startete nicht: $(cat "$run/xvfb.log")"
  sleep 0.1
done
display=:$(head -n 1 "$run/display")
[ "$display" != ":" ] || fail "Xvfb nannte keine Anzeige"
export DISPLAY=$display
mount_into "$root/tmp/.X11-unix" --bind /tmp/.X11-unix

say "starte kegloria als $user auf $display …"
chroot --userspec="$uid:$gid" --groups="$gid" "$root" env -i PATH=/usr/bin:/bin LANG=C.UTF-8 \
  HOME="/home/$user" USER="$user" LOGNAME="$user" DISPLAY="$display" \
  XDG_RUNTIME_DIR="/tmp/runtime-$user" kegloria >"$run/program.log" 2>&1 &
program=$!
started=$SECONDS

windows() { xdotool search --onlyvisible --name . 2>/dev/null | while read -r w; do xdotool getwindowname "$w"; done; }
program_gone() {
  local status=0
  wait "$program" || status=$?
  program=
  fail "kegloria endete nach $((SECONDS - started)) s mit Status $status$([ "$status" -gt 128 ] && echo " (Signal $((status - 128)))").
Ausgabe:
$(cat "$run/program.log")"
}

main=
while [ $((SECONDS - started)) -lt 90 ]; do
  kill -0 "$program" 2>/dev/null || program_gone
  main=$(xdotool search --onlyvisible --name '^Kegloria  Version: ' 2>/dev/null | tail -n 1) || true
  [ -n "$main" ] && break
  sleep 0.5
done
[ -n "$main" ] || fail "das Hauptfenster erschien nicht in 90 s; sichtbare Fenster: $(windows | paste -sd '|')
Ausgabe:
$(cat "$run/program.log")"
say "Hauptfenster nach $((SECONDS - started)) s: $(xdotool getwindowname "$main")"
# The intro is over once the main window shows; the crash used to come during it, or just after.
sleep 5
kill -0 "$program" 2>/dev/null || program_gone
xdotool search --onlyvisible --name '^Kegloria  Version: ' >/dev/null || fail "das Hauptfenster ist wieder fort"
other=$(windows | grep -vx "$(xdotool getwindowname "$main")" || true)
[ -z "$other" ] || fail "außer dem Hauptfenster ist offen: $other"

# The module folder the program was built for is the one the package fills.
loaded=$(grep -o "$module_dir/kegloria-[a-z]*\.so" "/proc/$program/maps" | sort -u || true)
grep -q "$module_dir/kegloria-intro\.so" <<<"$loaded" ||
  fail "das Intro-Modul wurde nicht aus $module_dir geladen (geladen: ${loaded:-nichts})"
say "geladen: $(paste -sd ' ' <<<"$loaded")"

xdotool windowfocus --sync "$main"
xdotool key alt+e
for _ in $(seq 100); do
  kill -0 "$program" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$program" 2>/dev/null && fail "kegloria endete nicht auf Alt+E; sichtbare Fenster: $(windows | paste -sd '|')"
status=0
wait "$program" || status=$?
program=
[ "$status" -eq 0 ] || fail "kegloria endete auf Alt+E mit Status $status:
$(cat "$run/program.log")"
say "in Ordnung nach $SECONDS s: installiert ohne Empfehlungen, Intro überstanden, Hauptfenster gezeigt, mit Alt+E beendet"
