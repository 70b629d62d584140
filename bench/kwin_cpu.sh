#!/usr/bin/env bash
# CPU cost of the desktop program in a KDE Plasma Wayland session: KWin (5.27
# or 6) run headless (virtual output 1920x1080, XWayland) with PETS (default
# 50) wandering pets (speed 5, zoom 100), DURATION seconds (default 30) per
# measurement. In the same run and the same KWin, one after another:
#   wayland   the native Wayland overlay (what a Plasma session gets);
#   x11-argb  the X11 translucent overlay through XWayland (DESKPET_SESSION=x11
#             DESKPET_OVERLAY=argb: the X11 program under a compositor);
#   idle      the desktop with no program, for what KWin costs by itself.
#   bench/kwin_cpu.sh [BUILD_DIR]      (default: build-qt, built if missing)
# The first line names KWin and how it composites (from its support
# information: without /dev/dri KWin 5.27 uses OpenGL on llvmpipe, KWin 6
# QPainter). Each line gives CPU seconds per second of the program,
# kwin_wayland and Xwayland (utime + stime from /proc/PID/stat; KWin 6 starts
# XWayland only for the first X client, "not running" before), their total,
# and the program's wake-ups per second (voluntary context switches of all its
# threads); after each program line come its own figures (ticks per second,
# presents, ...). The pointer stays still, as in bench/desktop_cpu.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build-qt}")
duration=${DURATION:-30}
# shellcheck source=bench/desktop_lib.sh
. "$root/bench/desktop_lib.sh"
start_bench

# The packaged version: the packaged kwin_wayland cannot be run to ask it.
version=$(dpkg-query -W -f='${Version}' kwin-wayland)
version=${version#*:}
version=${version%%-*}
major=${version%%.*}

# The session: its own runtime folder and bus; KWin started from a copy (the
# packaged file's capability is refused in a container).
export XDG_RUNTIME_DIR="$work/runtime" HOME="$work" XDG_SESSION_TYPE=wayland \
  XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION="$major"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
dbus-daemon --session --nofork --address="unix:path=$XDG_RUNTIME_DIR/bus" >/dev/null 2>&1 &
pids+=($!)
export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"
mkdir -p /tmp/.X11-unix
cp "$(command -v kwin_wayland)" "$work/kwin_wayland"
# The program KWin runs tells XWayland's display (KWin goes on without it).
printf '#!/bin/sh\necho "$DISPLAY" > %s/display\n' "$work" >"$work/tell.sh"
chmod +x "$work/tell.sh"
# KWin 6 crashes on Qt's offscreen platform in a KDE session: it starts
# without those two (the program keeps them).
unset_kde=()
[ "$major" -lt 6 ] || unset_kde=(-u KDE_FULL_SESSION -u KDE_SESSION_VERSION)
env "${unset_kde[@]}" QT_QPA_PLATFORM=offscreen "$work/kwin_wayland" --virtual --width 1920 \
  --height 1080 --xwayland --socket wl-bench "$work/tell.sh" >"$work/kwin.log" 2>&1 &
kwin=$!
pids+=("$kwin")
for _ in $(seq 300); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "KWin did not start: $(tail -3 "$work/kwin.log")" >&2; exit 1; }
export WAYLAND_DISPLAY=wl-bench DISPLAY
DISPLAY=$(cat "$work/display")
# KWin's own XWayland (other sessions may run one too); KWin 6 starts it
# when the first X client comes.
desktop_pids() { desktop=(kwin_wayland "$kwin" Xwayland "$(pgrep -n -x -P "$kwin" Xwayland || true)"); }
sleep 2

# How KWin composites, from its support information: the compositing type
# and, for OpenGL, the renderer.
renderer=$(gdbus call --session --dest org.kde.KWin --object-path /KWin \
  --method org.kde.KWin.supportInformation 2>/dev/null | sed 's/\\n/\n/g' | awk -F': *' '
  /^Compositing Type:/ && !type { type = $2 }
  /^OpenGL renderer string:/ && !gl { gl = $2 }
  END { if (type == "") type = "unknown"; printf "%s%s", type, gl == "" ? "" : " on " gl }')

write_pets "$work/pets"

echo "KWin $version headless 1920x1080, renderer: $renderer; ${PETS:-50} pets, ${duration} s each"
run_program wayland
run_program x11-argb DESKPET_SESSION=x11 DESKPET_OVERLAY=argb
measure idle ""
