# shellcheck shell=bash disable=SC2154 # root, build and duration: the sourcing script's
# Shared by the desktop benchmarks (sourced): their start, measuring a
# process, the pets' data file, a private Xvfb 1920x1080 with openbox, and
# for the Wayland desktops the program measured beside the desktop's processes.

# Builds the Linux program into $build if it is missing; sets hz, a scratch
# folder $work, and the array pids of processes stopped (last first) when the
# script ends, when the scratch folder goes too unless KEEP is set.
start_bench() {
  if [ ! -x "$build/deskpet" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DDESKPET_QT=ON -DDESKPET_TESTS=OFF \
      -DDESKPET_BENCH=OFF >/dev/null
    cmake --build "$build" --target deskpet
  fi
  hz=$(getconf CLK_TCK)
  work=$(mktemp -d)
  pids=()
  trap stop_bench EXIT
}
stop_bench() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  [ -n "${KEEP:-}" ] || rm -rf "$work"
}

cpu_ticks() { sed 's/^.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'; }
# Voluntary context switches of every thread of the process: each is a wait
# that ended, i.e. a wake-up.
wakeups() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ {n += $2} END {print n + 0}'; }

# Starts the X server and openbox on a free display; sets DISPLAY, xvfb and wm.
start_desktop() {
  local n=90
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  export DISPLAY=":$n" XDG_RUNTIME_DIR="$work/runtime"
  unset DBUS_SESSION_BUS_ADDRESS
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  Xvfb "$DISPLAY" -screen 0 1920x1080x24 -noreset -s 0 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  pids+=("$xvfb")
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.05; done
  HOME="$work" openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
  pids+=("$wm")
}

# write_pets DIR [COUNT]: the data file with COUNT (default PETS, else 50)
# wandering pets (speed 5, zoom 100) in rows of ten, in DIR.
write_pets() {
  mkdir -p "$1"
  /usr/bin/python3 -c "
import sys; sys.path.insert(0, '$root/tests/e2e'); import datafile as d
pets = [d.pet(100 + (i % 10) * 170, 150 + (i // 10) * 170, speed=5, zoom=100) for i in range(int(sys.argv[2]))]
open(sys.argv[1] + '/zpdata.mrdt', 'wb').write(d.format_data(pets))" "$1" "${2:-${PETS:-50}}"
}

# The Wayland desktops' benchmarks set desktop=(NAME PID NAME PID ...): the
# desktop's processes measured beside the program, found again before each
# measurement by the function desktop_pids when there is one (XWayland
# starts when the first X client comes). An empty PID: not running.
desktop=()

# ticks_of PID: as cpu_ticks, 0 for no process (one that is gone).
ticks_of() { [ -n "$1" ] && [ -r "/proc/$1/stat" ] && cpu_ticks "$1" 2>/dev/null || echo 0; }

# measure NAME PID: one line of CPU seconds per second over $duration seconds
# of the program PID (0 when PID is empty: the idle desktop) and of each
# process in desktop, their total, and the program's wake-ups per second.
measure() {
  local name=$1 pid=$2 i p0=0 p1=0 v0=0 v1=0 t0 t1 before=() used=""
  ! declare -F desktop_pids >/dev/null || desktop_pids
  [ -z "$pid" ] || { p0=$(cpu_ticks "$pid"); v0=$(wakeups "$pid"); }
  for ((i = 1; i < ${#desktop[@]}; i += 2)); do before+=("$(ticks_of "${desktop[i]}")"); done
  t0=$(date +%s%N)
  sleep "$duration"
  [ -z "$pid" ] || { p1=$(cpu_ticks "$pid"); v1=$(wakeups "$pid"); }
  for ((i = 1; i < ${#desktop[@]}; i += 2)); do
    if [ -n "${desktop[i]}" ]; then
      used+="${desktop[i - 1]} $(($(ticks_of "${desktop[i]}") - before[i / 2])) "
    else
      used+="${desktop[i - 1]} - "
    fi
  done
  t1=$(date +%s%N)
  awk -v n="$name" -v p=$((p1 - p0)) -v v=$((v1 - v0)) -v d="$used" -v hz="$hz" \
    -v ms="$(((t1 - t0) / 1000000))" 'BEGIN {
      s = ms / 1000; t = p; k = split(d, a, " ")
      printf "%-10s program %.4f", n, p / hz / s
      for (j = 1; j < k; j += 2)
        if (a[j + 1] == "-") printf " | %s not running", a[j]
        else { printf " | %s %.4f", a[j], a[j + 1] / hz / s; t += a[j + 1] }
      printf " | total %.4f CPU s/s | wake-ups %.1f/s\n", t / hz / s, v / s }'
}

# run_program NAME [ENV...]: the program started with ENV on the pets of
# $work/pets (write_pets), through the command in the array as (e.g. another
# user's; none by default), measured after its splash, stopped, and its own
# figures printed.
as=()
run_program() {
  local name=$1 prog
  shift
  (cd "$work/pets" && exec "${as[@]}" env DESKPET_STATS=1 "$@" "$build/deskpet" \
    --data-dir "$work/pets" 2>"$work/deskpet.err") &
  prog=$!
  pids+=("$prog")
  sleep 5 # the splash
  kill -0 "$prog" 2>/dev/null || { echo "the program ended: $(tail -3 "$work/deskpet.err")" >&2; exit 1; }
  measure "$name" "$prog"
  kill -TERM "$prog"
  for _ in $(seq 50); do kill -0 "$prog" 2>/dev/null || break; sleep 0.1; done
  echo "  $(grep -h deskpet-stats "$work/deskpet.err" | sed 's/^deskpet-stats //')"
}
