#!/usr/bin/env bash
# CPU cost of the desktop program in a GNOME Wayland session: GNOME Shell run
# headless (virtual monitor 1920x1080, XWayland) with the program's GNOME
# Shell extension installed and enabled, as a GNOME user has it, and PETS
# (default 50) wandering pets (speed 5, zoom 100), DURATION seconds (default
# 30) per measurement. In the same run and the same shell, one after another:
#   x11   the program through XWayland (what a GNOME session gets: GNOME
#         offers no layer shell);
#   idle  the desktop with no program, for what the shell costs by itself.
#   bench/gnome_cpu.sh [BUILD_DIR]     (default: build-qt, built if missing)
# The first line names GNOME Shell and its renderer (Cogl's GL_RENDERER: in
# a container without /dev/dri mutter renders on Mesa's llvmpipe). Each line
# gives CPU seconds per second of the program, gnome-shell, Xwayland and
# mutter-x11-frames (mutter's helper that draws X windows' frames; utime +
# stime from /proc/PID/stat), their total, and the program's wake-ups per
# second (voluntary context switches of all its threads); after the program's
# line come its own figures (ticks per second, presents, ...). The pointer
# stays still, as in bench/desktop_cpu.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build-qt}")
duration=${DURATION:-30}
uuid=deskpet@deskpet.github.io
# shellcheck source=bench/desktop_lib.sh
. "$root/bench/desktop_lib.sh"
start_bench

# The session: its own runtime folder, home and settings, its session bus
# and a private one standing in for the system bus.
export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home" XDG_SESSION_TYPE=wayland \
  XDG_CURRENT_DESKTOP=GNOME GSETTINGS_BACKEND=keyfile
export XDG_DATA_HOME="$HOME/data" XDG_CONFIG_HOME="$HOME/config" XDG_CACHE_HOME="$HOME/cache"
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$HOME"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM KDE_FULL_SESSION KDE_SESSION_VERSION XAUTHORITY
for bus in bus system_bus; do
  dbus-daemon --session --nofork --address="unix:path=$XDG_RUNTIME_DIR/$bus" >/dev/null 2>&1 &
  pids+=($!)
done
for _ in $(seq 100); do
  [ -S "$XDG_RUNTIME_DIR/bus" ] && [ -S "$XDG_RUNTIME_DIR/system_bus" ] && break
  sleep 0.05
done
export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus" \
  DBUS_SYSTEM_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/system_bus"

# The extension as `cmake --install` puts it, in the user's extensions, and
# enabled as a user's setting before the shell starts.
cmake --install "$build" --prefix "$work/prefix" >/dev/null
mkdir -p "$XDG_DATA_HOME/gnome-shell/extensions" "$XDG_CONFIG_HOME/glib-2.0/settings"
cp -r "$work/prefix/share/gnome-shell/extensions/$uuid" "$XDG_DATA_HOME/gnome-shell/extensions/"
printf "[org/gnome/shell]\nenabled-extensions=['%s']\n" "$uuid" \
  >"$XDG_CONFIG_HOME/glib-2.0/settings/keyfile"

mkdir -p /tmp/.X11-unix
# COGL_DEBUG=winsys: Cogl logs the GL renderer once, at the start.
COGL_DEBUG=winsys gnome-shell --wayland --headless --unsafe-mode --virtual-monitor 1920x1080 \
  --wayland-display wl-bench >"$work/shell.log" 2>&1 &
shell=$!
pids+=("$shell")
x=
for _ in $(seq 300); do
  x=$(sed -n 's/.*Using public X11 display \([^,]*\),.*/\1/p' "$work/shell.log" | head -1)
  [ -n "$x" ] && break
  kill -0 "$shell" 2>/dev/null || break
  sleep 0.1
done
[ -n "$x" ] || { echo "GNOME Shell did not start: $(tail -3 "$work/shell.log")" >&2; exit 1; }
export WAYLAND_DISPLAY=wl-bench DISPLAY=$x

# shell_eval JS: what the shell's Eval answers, e.g. (true, '1').
shell_eval() {
  gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
    --method org.gnome.Shell.Eval "$1" 2>/dev/null || true
}
# wait_eval JS ANSWER WHAT: until the shell answers JS with ANSWER.
wait_eval() {
  for _ in $(seq 300); do
    [ "$(shell_eval "$1")" = "(true, '$2')" ] && return
    sleep 0.1
  done
  echo "GNOME Shell: no $3" >&2
  exit 1
}
wait_eval "Main.layoutManager._startingUp" false "end of its start"
# The shell opens its overview as its start ends; a session is used without.
wait_eval "Main.overview.hide(); Main.overview.visible" false "end of the overview"
state=$(shell_eval "Main.extensionManager.lookup('$uuid')?.state ?? 'missing'")
[ "$state" = "(true, '1')" ] || {
  echo "the extension $uuid is not active (state $state): $(grep -i "$uuid" "$work/shell.log" | tail -2)" >&2
  exit 1
}
for f in "$XDG_RUNTIME_DIR"/.mutter-Xwaylandauth.*; do [ -e "$f" ] && export XAUTHORITY=$f; done

# The shell's own XWayland and frames helper (other sessions may run theirs).
desktop_pids() {
  desktop=(gnome-shell "$shell" Xwayland "$(pgrep -n -x -P "$shell" Xwayland || true)"
    mutter-x11-frames "$(pgrep -n -f -P "$shell" mutter-x11-frames || true)")
}
renderer=$(sed -n 's/^ *GL_RENDERER: *//p' "$work/shell.log" | head -1)
sleep 2

write_pets "$work/pets"

echo "GNOME Shell $(gnome-shell --version | awk '{print $NF}') headless 1920x1080, renderer: OpenGL on ${renderer:-unknown}; extension active; ${PETS:-50} pets, ${duration} s each"
run_program x11
! grep -q "is not enabled\|cannot be asked" "$work/deskpet.err" ||
  echo "  the program did not reach its extension: $(grep -h "is not enabled\|cannot be asked" "$work/deskpet.err" | head -1)"
measure idle ""
