#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test offscreen.
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh
kegloria_install_packages
kegloria_german_locale
kegloria_build build
export QT_QPA_PLATFORM=offscreen
cd build
jobs=$(nproc 2>/dev/null || echo 2)
# Once in the plain C locale, once as on a German desktop; the German run's summary comes
# last, and either run failing fails the whole.
status=0
for test_locale in C de_DE.UTF-8; do
  echo "== Tests in the locale $test_locale"
  cmake -DKEGLORIA_TEST_LOCALE="$test_locale" . >/dev/null
  ctest --output-on-failure -j "$jobs" || status=1
done
# A plain ctest afterwards runs as before the two rounds.
cmake -UKEGLORIA_TEST_LOCALE . >/dev/null
exit "$status"
