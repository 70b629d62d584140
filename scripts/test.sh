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
#
# Every part runs, whatever an earlier one did, each in a process group of its
# own with default signal handling; whatever a part leaves running is stopped
# when it ends. Last comes one line per part and the total of checks,
# "N passed, N failed"; the exit status is 0 only when nothing failed.
# Ctrl-C stops the part that runs, and everything it started, and still
# prints the summary.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 2

logs=$(mktemp -d)
# Everything a part starts carries this in its environment, even what leaves
# the part's process group (servers started in sessions of their own), so that
# what is left behind can be found and stopped.
token="$$-$(od -An -N4 -tx1 /dev/urandom | tr -d ' \n')"
names=() results=() current="" current_name="" current_start=0 prepare=""

# Processes still there that carry token $1, other than this script's own.
leftovers() {
  grep -lsaxz "DESKPET_TEST_RUN=$1" /proc/[0-9]*/environ 2>/dev/null |
    cut -d/ -f3 | grep -vx "$$" || true
}

# Stops process group $1 (if any) and every process that carries token $3
# (this run's parts' by default); prints the names of what it had to stop if
# $2 names whose they were.
stop_all() {
  local group=$1 tell=${2:-} mark=${3:-$token} pids names_left sig
  [ -z "$group" ] || kill -TERM -- "-$group" 2>/dev/null
  for sig in TERM KILL; do
    pids=$(leftovers "$mark")
    [ -n "$pids" ] || break
    if [ "$sig" = TERM ] && [ -n "$tell" ]; then
      names_left=$(for p in $pids; do cat "/proc/$p/comm" 2>/dev/null; done | sort | uniq -c |
        awk '{printf "%s%s%s", sep, $2, ($1 > 1 ? " x" $1 : ""); sep=", "}')
      echo "-- $tell left running, now stopped: $names_left"
    fi
    # shellcheck disable=SC2086
    kill -"$sig" $pids 2>/dev/null
    for _ in $(seq 50); do [ -n "$(leftovers "$mark")" ] || break; sleep 0.1; done
  done
  [ -z "$group" ] || kill -KILL -- "-$group" 2>/dev/null
  return 0
}

# Counts a part's checks from its log: the suites' "N passed, M failed" and
# ctest's "... tests failed out of N" lines, summed. A part that says nothing
# countable is one check; a part whose status says failed has at least one.
count() {
  local log=$1 status=$2
  /usr/bin/python3 - "$log" "$status" <<'EOF'
import re, sys
text = open(sys.argv[1], errors="replace").read()
status = int(sys.argv[2])
passed = failed = skipped = 0
found = False
for m in re.finditer(r"^(\d+) passed, (\d+) failed(?:, (\d+) skipped)?", text, re.M):
    passed += int(m[1]); failed += int(m[2]); skipped += int(m[3] or 0); found = True
for m in re.finditer(r"tests passed, (\d+) tests? failed out of (\d+)", text):
    failed += int(m[1]); passed += int(m[2]) - int(m[1]); found = True
if not found:
    passed, failed = (1, 0) if status == 0 else (0, 1)
elif status != 0 and failed == 0:
    failed = 1
print(passed, failed, skipped)
EOF
}

# part NAME MINUTES CMD...: runs CMD as one part, its output shown and kept,
# stopped if it runs longer than MINUTES (a part that hangs must not keep the
# others from running).
part() {
  local name=$1 minutes=$2 log status=0 start=$SECONDS shower
  shift 2
  log="$logs/${#names[@]}.log"
  current_name=$name current_start=$start
  echo "== $name"
  # A session of its own (a Ctrl-C at the terminal reaches this script, which
  # stops the part), default signal handling whatever this script was started
  # with (a background job's ignored SIGINT would reach the programs), and no
  # terminal to read from.
  setsid env --default-signal DESKPET_TEST_RUN="$token" timeout -k 30 "${minutes}m" "$@" \
    </dev/null >"$log" 2>&1 &
  current=$!
  tail -n +1 -f --pid="$current" "$log" &
  shower=$!
  wait "$current" || status=$?
  wait "$shower"
  [ "$status" != 124 ] || echo "-- $name: stopped after $minutes minutes"
  stop_all "$current" "$name"
  current=""
  record "$name" "$status" "$log" $((SECONDS - start))
}

record() {
  local name=$1 status=$2 log=$3 seconds=$4 counts
  counts=$(count "$log" "$status")
  names+=("$name")
  results+=("$status $counts $seconds")
}

summary() {
  local i status p f k s total_p=0 total_f=0 word skipped
  echo
  echo "== summary"
  for i in "${!names[@]}"; do
    read -r status p f k s <<<"${results[i]}"
    word=ok
    [ "$f" = 0 ] && [ "$status" = 0 ] || word=FAILED
    skipped=""
    [ "$k" = 0 ] || skipped=", $k skipped"
    printf '%-6s %-62s %3d:%02d  %s passed, %s failed%s\n' "$word" "${names[i]}" \
      $((s / 60)) $((s % 60)) "$p" "$f" "$skipped"
    total_p=$((total_p + p))
    total_f=$((total_f + f))
  done
  echo "$total_p passed, $total_f failed"
  [ "$total_f" = 0 ]
}

interrupted() {
  trap - INT TERM
  echo "== interrupted: stopping the part that ran and everything this run started" >&2
  stop_all "$current" "the interrupted part"
  [ -z "$prepare" ] || stop_all "$prepare" "" "$token-root"
  [ -z "$current" ] || { names+=("${current_name:-a part} (interrupted)"); results+=("130 0 1 0 $((SECONDS - current_start))"); }
  summary
  rm -rf "$logs"
  exit 130
}
trap interrupted INT TERM
trap 'rm -rf "$logs"' EXIT

sudo=""
[ "$(id -u)" = 0 ] || sudo=sudo
part "packages this machine needs" 20 bash -c 'scripts/deps.sh && scripts/deps-desktop.sh && scripts/deps-win32.sh'

# The Debian 13 root is made (or found made) while the core's tests and the
# fuzzer run: that is mostly waiting for the mirror and the disk. It is done
# before the desktop suites start, whose checks keep time.
debian13=${DESKPET_DEBIAN13:-1}
prepare_start=$SECONDS
if [ "$debian13" != 0 ]; then
  mkdir -p build-debian13
  # A token of its own: it runs on while the parts before the desktop suites
  # end and are cleared up after.
  setsid env --default-signal DESKPET_TEST_RUN="$token-root" $sudo scripts/debian13.sh prepare \
    </dev/null >build-debian13/prepare.log 2>&1 &
  prepare=$!
fi

part "core (sanitizers)" 20 bash -c '
  cmake -S . -B build-test -G Ninja -DDESKPET_SANITIZE=ON -DDESKPET_BENCH=OFF >/dev/null &&
  cmake --build build-test && ctest --test-dir build-test --output-on-failure -j2'

part "data file fuzzer (clang, libFuzzer)" 10 scripts/fuzz.sh "${FUZZ_SECONDS:-60}"

if [ -n "$prepare" ]; then
  echo "== Debian 13 root"
  status=0
  wait "$prepare" || status=$?
  stop_all "$prepare" "the Debian 13 root's making" "$token-root"
  prepare=""
  cat build-debian13/prepare.log
  cp build-debian13/prepare.log "$logs/prepare.log"
  record "Debian 13 root (debootstrap)" "$status" "$logs/prepare.log" $((SECONDS - prepare_start))
fi

part "Linux program: build and widget tests" 20 bash -c '
  cmake -S . -B build-qt -G Ninja -DDESKPET_QT=ON -DDESKPET_BENCH=OFF >/dev/null &&
  cmake --build build-qt && ctest --test-dir build-qt --output-on-failure -R "^qt_(shape_mask|controls)$"'
part "Linux program on Xvfb (X11)" 25 scripts/e2e-qt.sh build-qt
part "Linux program on KDE Plasma's Wayland (KWin 5.27)" 15 scripts/e2e-kwin.sh build-qt
part "Linux program on GNOME's Wayland (GNOME Shell 43)" 15 scripts/e2e-gnome.sh build-qt
part "Linux program on sway" 15 scripts/e2e-sway.sh build-qt
part "scripts/run.sh without a display: VNC on the loopback, Ctrl-C" 15 \
  /usr/bin/python3 tests/e2e/run_vnc.py build-qt
part "Debian package: validated, installed, run on Xvfb, removed" 15 scripts/e2e-deb.sh build-qt
part "Windows program and its packages under Wine" 25 scripts/e2e-win32.sh

if [ "$debian13" != 0 ]; then
  part "Debian 13: X11, KDE Plasma 6, GNOME 48, sway, and its package" 40 \
    $sudo scripts/debian13.sh test
fi

summary
