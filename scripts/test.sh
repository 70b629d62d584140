#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the core's unit and
# replay tests under AddressSanitizer and UBSan, a minute of fuzzing the data
# file reader, the Linux desktop program's tests on a real X server and in
# KDE Plasma's and GNOME's Wayland sessions (KWin and GNOME Shell headless), scripts/run.sh on its own
# virtual display (answering VNC, ended by Ctrl-C), its Debian
# package (installed on this machine with apt, then removed), and the Windows
# program's and its packages' tests under Wine; then, in a Debian 13 root made
# here (scripts/debian13.sh: root or sudo, about 3 GB, about ten minutes the
# first time), the Linux program's suites on KDE Plasma 6, GNOME 48 and sway,
# and its Debian 13 package. DESKPET_DEBIAN13=0 leaves Debian 13 out.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/deps-desktop.sh
scripts/deps-win32.sh

# The Debian 13 root is made (or found made) while the core's tests and the
# fuzzer run: that is mostly waiting for the mirror and the disk. It is done
# before the desktop suites start, whose checks keep time.
sudo=""
[ "$(id -u)" = 0 ] || sudo=sudo
prepare=""
if [ "${DESKPET_DEBIAN13:-1}" != 0 ]; then
  mkdir -p build-debian13
  $sudo scripts/debian13.sh prepare >build-debian13/prepare.log 2>&1 &
  prepare=$!
  trap '[ -z "$prepare" ] || kill "$prepare" 2>/dev/null || true' EXIT
fi

echo "== core (sanitizers)"
cmake -S . -B build-test -G Ninja -DDESKPET_SANITIZE=ON -DDESKPET_BENCH=OFF >/dev/null
cmake --build build-test
ctest --test-dir build-test --output-on-failure -j2

echo "== data file fuzzer (clang, libFuzzer)"
scripts/fuzz.sh "${FUZZ_SECONDS:-60}"

if [ -n "$prepare" ]; then
  echo "== Debian 13 root"
  status=0
  wait "$prepare" || status=$?
  prepare=""
  cat build-debian13/prepare.log
  [ "$status" = 0 ] || { echo "the Debian 13 root could not be made (above)" >&2; exit 1; }
fi

echo "== Linux desktop program on Xvfb, on KWin's Wayland and on GNOME's"
cmake -S . -B build-qt -G Ninja -DDESKPET_QT=ON -DDESKPET_BENCH=OFF >/dev/null
cmake --build build-qt
ctest --test-dir build-qt --output-on-failure -R '^qt_'

echo "== scripts/run.sh without a display: VNC on the loopback, Ctrl-C"
/usr/bin/python3 tests/e2e/run_vnc.py build-qt

echo "== Debian package: validated, installed, run on Xvfb, removed"
scripts/e2e-deb.sh build-qt

echo "== Windows program under Wine"
scripts/e2e-win32.sh

if [ "${DESKPET_DEBIAN13:-1}" != 0 ]; then
  echo "== Debian 13: the Linux program on X11, KDE Plasma 6, GNOME 48 and sway, and its package"
  $sudo scripts/debian13.sh test
fi
