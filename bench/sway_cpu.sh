#!/usr/bin/env bash
# CPU cost of the desktop program on sway: sway run headless (one output
# 1920x1080, pixman rendering) as an unprivileged user, with PETS (default 50)
# wandering pets (speed 5, zoom 100), DURATION seconds (default 30) per
# measurement. In the same run and the same sway, one after another:
#   wayland  the program as that user, a native layer surface when the build
#            has Qt's layer shell (else through XWayland);
#   idle     the desktop with no program, for what sway costs by itself.
#   bench/sway_cpu.sh [BUILD_DIR]      (default: build-qt, built if missing)
# Needs root (to become the user, nobody). Each line gives CPU seconds per
# second of the program, sway and Xwayland (utime + stime from
# /proc/PID/stat; sway starts XWayland only for the first X client, "not
# running" before), their total, and the program's wake-ups per second
# (voluntary context switches of all its threads); after the program's line
# come its own figures (ticks per second, presents, ...). The pointer: none
# (the headless seat has no pointer device).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build-qt}")
duration=${DURATION:-30}
user=65534 # sway refuses to run as root
# shellcheck source=bench/desktop_lib.sh
. "$root/bench/desktop_lib.sh"
start_bench
[ "$(id -u)" = 0 ] || { echo "needs root, to run sway and the program as nobody" >&2; exit 1; }
as=(setpriv --reuid="$user" --regid="$user" --clear-groups)

# The user's session folder (runtime folder and home) and the pets' data
# folder, both the user's; the scratch folder only to pass through.
chmod 711 "$work"
session="$work/session"
mkdir -m 700 "$session"
write_pets "$work/pets"
chown -R "$user:$user" "$session" "$work/pets"
export XDG_RUNTIME_DIR="$session" HOME="$session" XDG_SESSION_TYPE=wayland \
  XDG_CURRENT_DESKTOP=sway
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM KDE_FULL_SESSION KDE_SESSION_VERSION SWAYSOCK
"${as[@]}" dbus-daemon --session --nofork --address="unix:path=$session/bus" >/dev/null 2>&1 &
pids+=($!)
export DBUS_SESSION_BUS_ADDRESS="unix:path=$session/bus"
printf 'output HEADLESS-1 mode 1920x1080 position 0 0\n' >"$session/sway.conf"

mkdir -p /tmp/.X11-unix
WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman WLR_HEADLESS_OUTPUTS=1 \
  "${as[@]}" sway -c "$session/sway.conf" >"$work/sway.log" 2>&1 &
sway=$!
pids+=("$sway")
socket=
for _ in $(seq 300); do
  for f in "$session"/wayland-[0-9]*; do [ -S "$f" ] && socket=${f##*/}; done
  [ -n "$socket" ] && [ -n "$(ls "$session"/sway-ipc.*.sock 2>/dev/null)" ] && break
  kill -0 "$sway" 2>/dev/null || break
  sleep 0.1
done
[ -n "$socket" ] || { echo "sway did not start: $(tail -3 "$work/sway.log")" >&2; exit 1; }
export WAYLAND_DISPLAY=$socket
desktop_pids() { desktop=(sway "$sway" Xwayland "$(pgrep -n -x -P "$sway" Xwayland || true)"); }
sleep 2

if grep -q "DESKPET_LAYER_SHELL:INTERNAL=ON" "$build/CMakeCache.txt" 2>/dev/null; then
  overlay="layer shell"
else
  overlay="no layer shell in this build: XWayland"
fi
echo "sway $(sway --version | awk '{print $NF}') headless 1920x1080, renderer: pixman; program: $overlay; ${PETS:-50} pets, ${duration} s each"
run_program wayland
measure idle ""
