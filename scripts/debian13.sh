#!/usr/bin/env bash
# The Linux program on Debian 13 (trixie): KDE Plasma 6, GNOME 48, sway 1.10
# and Qt 6.8, whatever release this machine runs. Makes a Debian 13 root with
# debootstrap from the mirror apt uses here (no other host), installs what the
# program and its desktop suites need, builds the project there and runs the
# suites: X11, KWin 6, GNOME 48, sway, and the Debian package.
#
#   scripts/debian13.sh [prepare]        make the root (reused when made before)
#   scripts/debian13.sh test [SUITE...]  prepare, build, run the suites
#                                        (qt, kwin, gnome, sway, deb; default all)
#   scripts/debian13.sh shell            a shell in the root, the tree at /deskpet
#   scripts/debian13.sh run CMD...       CMD in the root
#
# Needs root (debootstrap, chroot, mounts) and about 3 GB of disk; the first
# run takes about ten minutes. The root lives in build-debian13/root
# (DESKPET_DEBIAN13_ROOT elsewhere); builds go to /build inside it. Whatever
# happens, every process started in the root is stopped and every mount
# undone before the script ends.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
root=${DESKPET_DEBIAN13_ROOT:-$repo/build-debian13/root}
action=${1:-prepare}
[ $# -eq 0 ] || shift

# What the root needs: the Debian 12 lists' packages under their Debian 13
# names, and Qt 6's layer shell, QtWaylandClient's private headers, sway,
# grim, and kscreen-doctor (which scales KWin 6's output). The list is kept
# in the root: a changed list installs what it adds.
packages=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libstb-dev
  qt6-base-dev qt6-base-private-dev libgl-dev libxcb1-dev libxcb-shape0-dev libxcb-xinput-dev
  fonts-ipafont-mincho xvfb openbox trayer xdotool x11-apps x11-utils python3 python3-pil
  xpenguins xcompmgr wmctrl desktop-file-utils xserver-xorg-video-dummy x11-xserver-utils x11vnc
  python3-cryptography dpkg-dev file appstream
  qt6-wayland qt6-wayland-dev qt6-wayland-private-dev liblayershellqtinterface-dev
  libwayland-dev wayland-protocols plasma-wayland-protocols
  kwin-wayland xwayland dbus libglib2.0-bin python3-gi python3-gi-cairo gir1.2-gtk-3.0 python3-dbus
  gnome-shell sway grim ca-certificates libkscreen-bin)

step() { echo "== debian13: $*"; }
fail() {
  echo "debian13: FAILED at: $*" >&2
  exit 1
}

if [ "$action" = inside ]; then
  # Run by this script inside the root.
  export DEBIAN_FRONTEND=noninteractive LANG=C.UTF-8
  suites=("$@")
  [ ${#suites[@]} -gt 0 ] || suites=(qt kwin gnome sway deb)
  step "build (gcc $(gcc -dumpversion), Qt $(qtpaths6 --qt-version 2>/dev/null || echo '?'))"
  cmake -S /deskpet -B /build/qt -G Ninja -DDESKPET_QT=ON -DDESKPET_BENCH=OFF >/dev/null
  cmake --build /build/qt
  failed=()
  for s in "${suites[@]}"; do
    step "suite $s"
    case $s in
      qt)
        # The data folder's own checks run on Debian 12 (E2E_FOLDER_CHECKS).
        ctest --test-dir /build/qt --output-on-failure -R '^qt_(shape_mask|controls)$' &&
          E2E_FOLDER_CHECKS=0 /deskpet/scripts/e2e-qt.sh /build/qt || failed+=(qt)
        ;;
      kwin | gnome | sway) "/deskpet/scripts/e2e-$s.sh" /build/qt || failed+=("$s") ;;
      deb) /deskpet/scripts/e2e-deb.sh /build/qt || failed+=(deb) ;;
      *) fail "no suite named $s (qt, kwin, gnome, sway, deb)" ;;
    esac
  done
  if [ ${#failed[@]} -gt 0 ]; then
    echo "debian13: failed: ${failed[*]}" >&2
    exit 1
  fi
  echo "debian13: every suite passed: ${suites[*]}"
  exit 0
fi

[ "$(id -u)" = 0 ] || fail "needs root (debootstrap, chroot and mounts); run it as root or with sudo"

mirror() {
  # The URI apt uses for Debian's main archive here, in either format.
  local f uri
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    uri=$(awk '/^URIs:/ {for (i = 2; i <= NF; i++) if ($i !~ /security/) {print $i; exit}}' "$f")
    [ -n "$uri" ] && { echo "$uri"; return; }
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    uri=$(awk '$1 == "deb" && $0 !~ /security/ {for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:/) {print $i; exit}}' "$f")
    [ -n "$uri" ] && { echo "$uri"; return; }
  done
}

# The rest runs in mount and process namespaces of its own: every mount made
# for the root, and every process started in it, goes when the script ends,
# however it ends, and two runs at once do not touch each other's. unshare
# ignores SIGINT and SIGTERM while it waits, so this script takes them and
# kills it, and with it (--kill-child) the namespace's first process, after
# which the kernel ends the rest.
if [ -z "${DESKPET_DEBIAN13_NS:-}" ]; then
  command -v unshare >/dev/null || fail "unshare (util-linux) is missing"
  ns=(unshare --mount --pid --fork --kill-child --propagation private)
  # A shell keeps the terminal: in the foreground, where Ctrl-C reaches it.
  [ "$action" != shell ] || DESKPET_DEBIAN13_NS=1 exec "${ns[@]}" "$0" "$action" "$@"
  DESKPET_DEBIAN13_NS=1 "${ns[@]}" "$0" "$action" "$@" &
  inner=$!
  trap 'kill -KILL "$inner" 2>/dev/null; echo "debian13: stopped" >&2; exit 130' INT TERM HUP
  status=0
  wait "$inner" || status=$?
  exit "$status"
fi

mounted=""
bind() {
  mkdir -p "$root$2"
  mount --bind "$1" "$root$2" || fail "mounting $1 on $root$2"
}

mount_all() {
  [ -z "$mounted" ] || return 0
  mounted=1
  mount -t proc proc "$root/proc" || fail "mounting proc in the root"
  mkdir -p "$root/sys"
  mount --rbind /sys "$root/sys" || fail "mounting /sys in the root"
  for d in /dev /dev/pts /dev/shm; do bind "$d" "$d"; done
  cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
  # A /tmp of this run's own: no lock or socket of an X server from another
  # run. Xwayland refuses a socket folder without the sticky bit.
  mount -t tmpfs -o mode=1777 tmpfs "$root/tmp" || fail "mounting a /tmp in the root"
  mkdir -p "$root/tmp/.X11-unix"
  chmod 1777 "$root/tmp/.X11-unix"
}

in_root() {
  chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root TERM="${TERM:-dumb}" LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
}

need_space() {
  local dir=$1 mb=$2 free
  mkdir -p "$dir"
  free=$(df -Pm "$dir" | awk 'NR == 2 {print $4}')
  [ "$free" -ge "$mb" ] || fail "disk: $free MB free on $(df -P "$dir" | awk 'NR == 2 {print $6}'), $mb MB needed for the Debian 13 root"
}

prepare() {
  local start=$SECONDS uri
  if [ ! -f "$root/.deskpet-bootstrapped" ]; then
    need_space "$(dirname "$root")" 3500
    command -v debootstrap >/dev/null || "$repo/scripts/install-missing.sh" debootstrap ||
      fail "installing debootstrap"
    uri=$(mirror)
    [ -n "$uri" ] || fail "no Debian mirror in /etc/apt/sources.list*: debootstrap needs one"
    rm -rf --one-file-system "$root"
    step "debootstrap trixie from $uri"
    debootstrap --variant=minbase trixie "$root" "$uri" >"$root.debootstrap.log" 2>&1 ||
      fail "debootstrap trixie from $uri (its log: $root.debootstrap.log, last lines: $(tail -3 "$root.debootstrap.log" | tr '\n' ' '))"
    touch "$root/.deskpet-bootstrapped"
    step "root made in $((SECONDS - start)) s"
  fi
  local want have
  want=$(printf '%s\n' "${packages[@]}" | sort)
  have=$(cat "$root/.deskpet-packages" 2>/dev/null || true)
  if [ "$want" != "$have" ]; then
    need_space "$root" 2500
    mount_all
    local t=$SECONDS
    step "installing ${#packages[@]} packages and what they need"
    in_root apt-get update -q >"$root.apt.log" 2>&1 || fail "apt-get update in the root (mirror $(mirror)): $(tail -3 "$root.apt.log" | tr '\n' ' ')"
    if ! in_root apt-get install -y -q --no-install-recommends "${packages[@]}" >>"$root.apt.log" 2>&1; then
      fail "apt-get install in the root: $(grep -E '^(E:|Unable|Package|  )' "$root.apt.log" | tail -5 | tr '\n' ' ') (whole log: $root.apt.log)"
    fi
    in_root apt-get clean
    echo "$want" >"$root/.deskpet-packages"
    step "installed in $((SECONDS - t)) s ($(in_root dpkg-query -f '.\n' -W | wc -l) packages; root $(du -sxh "$root" | cut -f1))"
  fi
}

case $action in
  prepare) prepare ;;
  test)
    prepare
    mount_all
    bind "$repo" /deskpet
    mkdir -p "$root/build"
    start=$SECONDS
    in_root /deskpet/scripts/debian13.sh inside "$@"
    step "built and tested in $((SECONDS - start)) s"
    ;;
  shell | run)
    prepare
    mount_all
    bind "$repo" /deskpet
    mkdir -p "$root/build"
    if [ "$action" = shell ]; then in_root bash -l; else in_root "$@"; fi
    ;;
  *) fail "no action named $action (prepare, test, shell, run)" ;;
esac
