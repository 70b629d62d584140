"""End-to-end tests of the desktop program on sway (wlroots): sway run
headless as an unprivileged user, with XWayland, a native (Wayland) probe
window and an X one beneath the overlay, the pointer and keys from wlroots'
virtual pointer and keyboard, screenshots from grim read by pixel, and the
windows from sway's tree.

usage: run_e2e.py BUILD_DIR [CHECK NAME...]
Prints one line per check and, last, "N passed, M failed". Where sway, grim
or a build with Qt's layer shell is missing, every check is skipped with the
reason, and the suite ends with status 0 (or E2E_SKIP_STATUS, which ctest
takes as skipped)."""

import glob
import importlib.util
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import datafile  # noqa: E402
from xdesk import (Program, check, child_centre, main, save_shot,  # noqa: E402
                   x11_socket_dir, KEY, LIGHT_GREEN, WIDTH, HEIGHT)


def load(name, *path):
    found = importlib.util.spec_from_file_location(name, os.path.join(HERE, "..", *path))
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


REPO = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
# E2E_SCREENSHOTS=1 refreshes the README's picture of sway.
SHOTS = (os.path.join(REPO, "docs", "screenshots") if os.environ.get("E2E_SCREENSHOTS") == "1"
         else None)
NOBODY = 65534  # sway refuses to run as root

# What the suite runs, by name; the same names are printed when skipped.
CHECKS = [
    "the overlay covers the output from 0,0 as a layer surface, above a focused native window "
    "and an X one, and takes no keyboard",
    "a click on a see-through pixel reaches a native window and an X one",
    "a pet is dragged, and the keyboard stays with the native window",
    "pets shown where the data file puts them",
    "a double-click on a pet opens the slot list, which takes the keyboard and lets clicks "
    "beside it through, gives the keyboard back, and gets Escape",
    "the program says what it lacks; a chasing pet heads for the middle until it has seen the "
    "pointer, then for where it last saw it",
]


def missing(build):
    """Why this machine or build cannot run the suite ("; " between reasons), or None."""
    why = []
    cache = os.path.join(build, "CMakeCache.txt")
    try:
        layer_shell = "DESKPET_LAYER_SHELL:INTERNAL=ON" in open(cache).read()
    except OSError:
        layer_shell = False
    if not layer_shell:
        why.append("this build has no layer shell (Qt 6's LayerShellQt was not found when it was "
                   "configured; Debian 12 has none): on sway the program runs through XWayland, "
                   "where sway 1.10 keeps the overlay below the focused native window")
    for tool, package in (("sway", "sway"), ("swaymsg", "sway"), ("grim", "grim"),
                          ("Xwayland", "xwayland"), ("xhost", "x11-xserver-utils"),
                          ("wayland-scanner", "libwayland-bin"), ("cc", "gcc"),
                          ("setpriv", "util-linux")):
        if not shutil.which(tool):
            why.append(f"{tool} is not installed (Debian package {package})")
    try:
        import gi  # noqa: F401
    except ImportError:
        why.append("python3-gi is not installed (the probe windows are GTK)")
    return "; ".join(why) or None


def skip_all(only, why):
    skipped = [name for name in CHECKS if not only or name in only]
    for name in skipped:
        print(f"SKIP {name}: {why}")
    print(f"0 passed, 0 failed, {len(skipped)} skipped")
    return int(os.environ.get("E2E_SKIP_STATUS", "0"))


USAGE = "usage: run_e2e.py BUILD_DIR [CHECK NAME...]"
# Before anything of the other suites is loaded: they may need what is missing.
if __name__ == "__main__" and len(sys.argv) >= 2 and (WHY := missing(os.path.abspath(sys.argv[1]))):
    sys.exit(skip_all(sys.argv[2:], WHY))

# The KWin suite's desktop and checks, where they are the same on sway.
kwin_e2e = load("kwin_e2e", "kwin", "run_e2e.py")
KWinDesktop, KWinSuite = kwin_e2e.KWinDesktop, kwin_e2e.KWinSuite
NATIVE, X11 = kwin_e2e.NATIVE, kwin_e2e.X11
PROBE = os.path.join(HERE, "..", "kwin", "probe_window.py")


def build_pointer(tmp):
    """The virtual pointer and keyboard (wlr_pointer.c), built against the protocols here."""
    sources = [os.path.join(HERE, "wlr_pointer.c")]
    for xml in ("wlr-virtual-pointer", "virtual-keyboard"):
        h = os.path.join(tmp, f"{xml}-client-protocol.h")
        c = os.path.join(tmp, f"{xml}-protocol.c")
        subprocess.run(["wayland-scanner", "client-header", os.path.join(HERE, xml + ".xml"), h],
                       check=True)
        subprocess.run(["wayland-scanner", "private-code", os.path.join(HERE, xml + ".xml"), c],
                       check=True)
        sources.append(c)
    out = os.path.join(tmp, "wlr_pointer")
    subprocess.run(["cc", "-Wall", "-Werror", "-I", tmp, "-o", out] + sources +
                   ["-lwayland-client"], check=True)
    return out


SWAY_CONF = """output HEADLESS-1 mode {w}x{h} position 0 0
default_border none
default_floating_border none
focus_follows_mouse no
mouse_warping none
xwayland force
for_window [title="^probe-"] floating enable
exec sh -c 'xhost +si:localuser:root && echo "$DISPLAY" > {home}/display'
"""


class SwayDesktop(KWinDesktop):
    """sway headless as the unprivileged user, in a folder of its own; the
    tests' clients (root) reach it by its socket's path. No tray: sway has
    none without a bar that hosts StatusNotifierItems."""
    drop_env = KWinDesktop.drop_env + ("SWAY", "WLR_", "GDK_", "I3SOCK")
    park = (1880, 1040)  # where the pointer rests for the bare desktop's picture

    @property
    def ignored(self):
        """The pointer: headless, sway draws it into the output, where grim
        sees it (at its place now, and in the bare desktop's picture where it
        was parked). There are no title bars: nothing else changes."""
        return tuple((x - 2, y - 2, x + 26, y + 30)
                     for x, y in {self.park, getattr(self, "at", self.park)})

    def environment(self):
        env = super(KWinDesktop, self).environment()
        runtime = os.path.join(env["HOME"], "runtime")
        os.makedirs(runtime, mode=0o700)
        env.update(XDG_RUNTIME_DIR=runtime, XDG_SESSION_TYPE="wayland",
                   XDG_CURRENT_DESKTOP="sway")
        return env

    def _start_x(self):
        # A folder sway's user owns, outside the suite's (which only root may enter).
        self.home = tempfile.mkdtemp(prefix="deskpet-sway-")
        os.chmod(self.home, 0o700)
        os.chown(self.home, NOBODY, NOBODY)
        conf = os.path.join(self.home, "sway.conf")
        with open(conf, "w") as f:
            f.write(SWAY_CONF.format(w=WIDTH, h=HEIGHT, home=self.home))
        x11_socket_dir()
        self.sway_log = os.path.join(self.tmp, "sway.log")
        env = {k: v for k, v in self.env.items() if not k.startswith("XDG_RUNTIME")}
        env.update(HOME=self.home, XDG_RUNTIME_DIR=self.home, WLR_BACKENDS="headless",
                   WLR_LIBINPUT_NO_DEVICES="1", WLR_RENDERER="pixman", WLR_HEADLESS_OUTPUTS="1")
        self.start(["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups",
                    "sway", "-c", conf], env=env, stdout=open(self.sway_log, "w"),
                   stderr=subprocess.STDOUT)
        display = os.path.join(self.home, "display")
        self.wait_for(lambda: os.path.exists(display) and open(display).read().strip()
                      and glob.glob(os.path.join(self.home, "sway-ipc.*.sock"))
                      and glob.glob(os.path.join(self.home, "wayland-*[0-9]")),
                      "sway and XWayland", 30)
        # Its socket by path: the clients' runtime folder is another.
        socket = sorted(glob.glob(os.path.join(self.home, "wayland-*[0-9]")))[0]
        self.env["WAYLAND_DISPLAY"] = socket
        self.env["SWAYSOCK"] = glob.glob(os.path.join(self.home, "sway-ipc.*.sock"))[0]
        self.env["DISPLAY"] = open(display).read().strip()
        self.pointer = self.start([build_pointer(self.tmp), str(WIDTH), str(HEIGHT)],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.wait_for(lambda: self.screenshot(), "grim's first screenshot", 10)

    def close(self):
        super().close()
        shutil.rmtree(getattr(self, "home", ""), ignore_errors=True)

    def furnish(self):
        self.native = self.start_probe("native", "wayland", "#ff0000", NATIVE)
        self.x11 = self.start_probe("x11", "x11", "#0000ff", X11)
        self.activate("probe-native")
        self.move(*self.park)
        self.take_background()

    # ---- sway's windows
    def swaymsg(self, *args):
        out = subprocess.run(["swaymsg"] + list(args), env=self.env, capture_output=True,
                             text=True, timeout=10)
        check(out.returncode == 0, f"swaymsg {' '.join(args)}: {out.stdout}{out.stderr}")
        return out.stdout

    def place_probe(self, caption, geometry):
        x, y, w, h = geometry
        self.swaymsg(f'[title="^{caption}$"] resize set {w} {h}, move position {x} {y}')
        self.wait_for(lambda: (lambda g: g and (g["x"], g["y"], g["w"], g["h"]) == geometry)(
            self.window_named(caption)), f"{caption} at {geometry}", 5)

    def windows(self):
        out = []

        def walk(node):
            if node.get("pid") and node.get("type") in ("con", "floating_con"):
                r = node["rect"]
                out.append({"id": str(node["id"]), "caption": node.get("name"),
                            "pid": node["pid"], "active": node.get("focused", False),
                            "x": r["x"], "y": r["y"], "w": r["width"], "h": r["height"],
                            "fullScreen": node.get("fullscreen_mode", 0) != 0,
                            "shell": node.get("shell")})
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)
        walk(json.loads(self.swaymsg("-t", "get_tree", "--raw")))
        return out

    def activate(self, caption):
        self.swaymsg(f'[title="^{caption}$"] focus')
        self.wait_for(lambda: (self.active() or {}).get("caption") == caption,
                      f"{caption} to be focused", 3)

    # ---- no tray on sway
    def start_tray(self):
        pass

    def stop_tray(self):
        pass

    # ---- pixels
    def screenshot(self):
        return self.capture((0, 0, WIDTH, HEIGHT))

    def capture(self, box):
        x0, y0, x1, y1 = box
        out = subprocess.run(["grim", "-g", f"{x0},{y0} {x1 - x0}x{y1 - y0}", "-t", "ppm", "-"],
                             env=self.env, capture_output=True, timeout=10)
        check(out.returncode == 0, f"grim: {out.stderr.decode(errors='replace')}")
        from PIL import Image
        return Image.open(io.BytesIO(out.stdout)).convert("RGB")


class SwayProgram(Program):
    def window(self, timeout=None):
        """The overlay is a layer surface, in no list of windows: it is there
        once the program has said what it lacks (just before it shows) and
        something of it shows."""
        def shown():
            check(self.proc.poll() is None, f"the program ended: {self.output()}")
            return ("only while it is over a pet or a panel" in self.output() and
                    self.desk.changes(self.desk.screenshot()).getbbox() is not None and "layer")
        return self.desk.wait_for(shown, "the overlay", timeout or self.window_timeout)


class SwaySuite(KWinSuite):
    prefix = "deskpet-sway-e2e-"

    def desktop(self):
        return SwayDesktop(self.tmp)

    def program(self, workdir, args=None, env=None):
        return SwayProgram(self.desk, [self.binary] + (["--data-dir", workdir] if args is None
                                                       else args), workdir, env=env)

    def all(self):
        q = kwin_e2e.qt_e2e.QtSuite
        for name, fn in zip(CHECKS, [self.t_overlay, self.t_click_through, self.t_drag,
                                     lambda: q.t_pets_shown(self), self.t_slot_list,
                                     self.t_pointer_unknown]):
            self.run(name, fn)

    # ---- checks
    def t_overlay(self):
        # One pet over the focused native probe, one in the output's far corner.
        over, corner = datafile.pet(400, 400, speed=1), datafile.pet(1850, 1010, speed=1)
        d, p = self.started_and_running([over, corner])
        try:
            check(not self.desk.windows_of(p.pid),
                  f"the program has a window in sway's tree: {self.desk.windows_of(p.pid)}")
            for caption, pets in (("probe-native", (over, corner)), ("probe-x11", (over,))):
                self.desk.activate(caption)
                time.sleep(0.5)
                shot = self.desk.screenshot()
                for pet in pets:
                    self.shown_near(pet, shot=shot)
                check(sum(1 for q in shot.getdata() if q == KEY) == 0,
                      "key colour visible on the screen")
                check(self.desk.active()["caption"] == caption, f"{caption} lost the keyboard")
            self.desk.activate("probe-native")
            check(self.desk.focused(self.desk.native), "the native probe has no keyboard")
        finally:
            p.stop()

    def t_slot_list(self):
        self.desk.activate("probe-native")
        pet = datafile.pet(500, 450, speed=1)
        big = datafile.pet(220, 200, speed=1, zoom=300, species=3)  # for the README's picture
        d, p = self.started_and_running([pet, big])
        try:
            self.desk.wait_for(lambda: self.desk.focused(self.desk.native),
                               "the keyboard back in the native window after the splash", 5)
            rect = self.slot_list_rect()

            def slot_list():
                shot = self.desk.panel_shown(rect)
                return shot and shot.getpixel((rect[0] + 5, rect[1] + 5)) == LIGHT_GREEN and shot
            check(not slot_list(), "the slot list shows before the double-click")
            shot = self.double_click_pet(pet, slot_list)
            check(sum(1 for q in shot.getdata() if q == KEY) == 0, "key colour visible")
            self.desk.wait_for(lambda: not self.desk.focused(self.desk.native),
                               "the slot list to take the keyboard", 3)
            if SHOTS:
                self.desk.move(*self.desk.park)
                time.sleep(0.3)
                save_shot(self.desk.screenshot(), SHOTS, "sway.png", (0, 0, 1200, 760))
            # A click beside the panel still reaches the window there.
            check(not (rect[0] < 160 < rect[2] and rect[1] < 160 < rect[3]),
                  "the slot list covers the spot clicked beside it")
            before = self.desk.presses(self.desk.native)
            self.desk.click(160, 160)
            self.desk.wait_for(lambda: self.desk.presses(self.desk.native) > before,
                               "the native window beside the slot list to get the click", 3)
            self.desk.click(*child_centre(rect, 3360, 5520, 1095, 375))  # OK
            self.desk.wait_for(lambda: self.desk.focused(self.desk.native),
                               "the keyboard back in the native window after OK", 3)
            check(self.desk.active()["caption"] == "probe-native", "the probe is not focused")
            self.check_escape_ends(p, d, lambda: self.double_click_pet(pet, slot_list))
        finally:
            p.stop()

    def pet_in(self, box):
        """Where the pet within `box` shows now (the box around it)."""
        shown = self.desk.shown_in(box)
        check(shown, f"no pet within {box}")
        return shown

    def t_pointer_unknown(self):
        # While the program starts the pointer rests on the X probe, never over
        # the program: a chasing pet right below the middle of the screen
        # heads straight up, for the middle, not left for the corner nor
        # right for the probe's spot.
        self.desk.move(1700, 650)
        chaser = datafile.pet(948, 950, speed=10, chase=1)
        still = datafile.pet(1700, 950, speed=1)
        d, p = self.started_and_running([chaser, still])
        try:
            out = p.output()
            check("only while it is over a pet or a panel" in out and "full-screen" in out,
                  f"the start does not say what the program lacks: {out!r}")
            left = (0, 0, 1550, HEIGHT)  # the chaser's part of the screen
            start = self.pet_in(left)
            time.sleep(3)
            went = self.pet_in(left)
            check(went[1] < start[1] - 60 and abs(went[0] - start[0]) < 40,
                  f"the chasing pet went from {start} to {went}, not up towards the middle")
            # Seen over the still pet, then gone over the native probe: the
            # chaser, now about under the middle, heads right for where the
            # pointer was seen (the middle, the probe's spot and the corner
            # are not to its right).
            box = self.shown_near(still)
            self.desk.move((box[0] + box[2]) // 2, (box[1] + box[3]) // 2)
            time.sleep(0.3)
            self.desk.move(300, 300)
            before = self.pet_in(left)
            time.sleep(3)
            after = self.pet_in(left)
            check(after[0] > before[0] + 60,
                  f"the chasing pet went from {before} to {after}, not towards where the "
                  "pointer was last seen")
        finally:
            p.stop()


if __name__ == "__main__":
    sys.exit(main(lambda build, only: SwaySuite(build, only), USAGE))
