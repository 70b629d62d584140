"""End-to-end tests of the desktop program in a GNOME Wayland session: GNOME
Shell 43 run headless (unsafe mode, for its Eval and screenshots), the
program through XWayland, a native (Wayland) probe window and an X one
beneath the overlay, the pointer and keys from Clutter virtual devices, and
the program's GNOME Shell extension installed and enabled before the shell
starts.

GNOME puts the overlay under its top bar. The suite sees the screen as the
program does: its screenshots start at the overlay's corner and its pointer
is moved in the same pixels, so the X11 suite's checks hold unchanged, and
a pet shows exactly where the data file puts it only if the program uses the
overlay's real place.

usage: run_e2e.py BUILD_DIR [TEST_NAME...]
Prints one line per check and, last, "N passed, M failed"."""

import importlib.util
import json
import os
import shutil
import subprocess
import sys
import time

import dbus

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import datafile  # noqa: E402
from xdesk import (Program, check, child_centre, main, save_shot, twips_rect,  # noqa: E402
                   x11_socket_dir, KEY, WIDTH, HEIGHT, Failure)

from PIL import Image  # noqa: E402

# The KWin suite's desktop and checks, which this session shares but for
# how the desktop is asked.
_spec = importlib.util.spec_from_file_location("kwin_e2e",
                                               os.path.join(HERE, "..", "kwin", "run_e2e.py"))
kwin_e2e = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(kwin_e2e)
qt_e2e = kwin_e2e.qt_e2e
NATIVE, X11 = kwin_e2e.NATIVE, kwin_e2e.X11

UUID = "deskpet@deskpet.github.io"


def shell_major():
    """The major version of the GNOME Shell installed here."""
    out = subprocess.run(["gnome-shell", "--version"], capture_output=True, text=True).stdout
    return int(out.split()[-1].split(".")[0]) if out.split() else 0


SHELL = shell_major()
# Clutter's buttons for the evdev codes the KWin suite sends.
BUTTONS = {0x110: 1, 0x111: 3, 0x112: 2}
DEVICES = ("const Clutter = imports.gi.Clutter, GLib = imports.gi.GLib;"
           "const seat = Clutter.get_default_backend().get_default_seat();"
           "if (!global.e2ePointer) global.e2ePointer = seat.create_virtual_device("
           "Clutter.InputDeviceType.POINTER_DEVICE);"
           "if (!global.e2eKeys) global.e2eKeys = seat.create_virtual_device("
           "Clutter.InputDeviceType.KEYBOARD_DEVICE);"
           "const t = GLib.get_monotonic_time();")


def install_extension(build, tmp, env):
    """The extension as `cmake --install` puts it, in the user's extensions."""
    prefix = os.path.join(tmp, "prefix")
    subprocess.run(["cmake", "--install", build, "--prefix", prefix], check=True,
                   stdout=subprocess.DEVNULL)
    src = os.path.join(prefix, "share", "gnome-shell", "extensions", UUID)
    dst = os.path.join(env["XDG_DATA_HOME"], "gnome-shell", "extensions", UUID)
    shutil.copytree(src, dst)
    # Enabled before the shell starts, as a user's setting.
    settings = os.path.join(env["XDG_CONFIG_HOME"], "glib-2.0", "settings")
    os.makedirs(settings)
    with open(os.path.join(settings, "keyfile"), "w") as f:
        f.write(f"[org/gnome/shell]\nenabled-extensions=['{UUID}']\n")


class GnomeDesktop(kwin_e2e.KWinDesktop):
    """GNOME Shell headless on its own session bus (and a private one for
    "system"), a probe window of each kind, and a StatusNotifierItem watcher
    standing in for Ubuntu's AppIndicator extension."""
    drop_env = kwin_e2e.KWinDesktop.drop_env + ("GSETTINGS", "GNOME")
    origin = (0, 0)  # the overlay's corner on the screen, once known
    # Mutter 43 may give a click to the overlay for about 0.1 s after the
    # overlay changes (see the guide): the pointer rests a moment first, as a
    # hand does.
    click_rest = 0.15

    def __init__(self, tmp, build):
        self.build = build
        super().__init__(tmp)

    def environment(self):
        env = super().environment()
        for k in ("KDE_FULL_SESSION", "KDE_SESSION_VERSION"):
            env.pop(k)
        env.update(XDG_CURRENT_DESKTOP="GNOME", GSETTINGS_BACKEND="keyfile")
        return env

    def _start_x(self):
        runtime = self.env["XDG_RUNTIME_DIR"]
        for name, var in (("bus", "DBUS_SESSION_BUS_ADDRESS"),
                          ("system_bus", "DBUS_SYSTEM_BUS_ADDRESS")):
            path = os.path.join(runtime, name)
            self.start(["dbus-daemon", "--session", "--nofork", f"--address=unix:path={path}"])
            self.wait_for(lambda: os.path.exists(path), f"the {name}")
            self.env[var] = f"unix:path={path}"
        install_extension(self.build, self.tmp, self.env)
        x11_socket_dir()
        self.shell_log = os.path.join(self.tmp, "gnome-shell.log")
        self.shell = self.start(
            ["gnome-shell", "--wayland", "--headless", "--unsafe-mode", "--virtual-monitor",
             f"{WIDTH}x{HEIGHT}", "--wayland-display", self.env["WAYLAND_DISPLAY"]],
            stdout=open(self.shell_log, "w"), stderr=subprocess.STDOUT)
        marker = "Using public X11 display "

        def display():
            for line in open(self.shell_log, errors="replace"):
                if marker in line:
                    return line.split(marker)[1].split(",")[0].strip()
            return None
        self.env["DISPLAY"] = self.wait_for(display, "GNOME Shell's XWayland", 30)
        self.bus = dbus.bus.BusConnection(self.env["DBUS_SESSION_BUS_ADDRESS"])
        self.wait_for(lambda: self.can_eval(), "GNOME Shell's Eval", 30, 0.3)
        auth = [f for f in os.listdir(runtime) if f.startswith(".mutter-Xwaylandauth")]
        if auth:
            self.env["XAUTHORITY"] = os.path.join(runtime, auth[0])
        # The seat has a keyboard (and windows keyboard focus) only once one is made.
        # No banners over the screenshots (the shell's own "Screen Lock disabled").
        self.eval(DEVICES + "Main.messageTray.bannerBlocked = true; 1")
        # The shell opens its overview as its start ends, which may be after
        # Eval answers; hidden before that, it comes back.
        self.wait_for(lambda: self.eval("Main.layoutManager._startingUp") is False,
                      "GNOME Shell's start to end", 30, 0.2)
        self.wait_for(lambda: self.eval("Main.overview.hide(); Main.overview.visible") is False,
                      "the overview to go", 10, 0.2)
        # The work area is under the top bar once the shell has laid it out.
        self.origin = tuple(self.wait_for(
            lambda: (lambda a: a if a[1] > 0 else None)(self.eval(
                "const a = Main.layoutManager.getWorkAreaForMonitor(0); [a.x, a.y]")),
            "GNOME's top bar", 15, 0.2))
        # The probes' title bars and shadows (drawn by the probes themselves)
        # change as they take and lose the keyboard.
        ox, oy = self.origin
        self.ignored = tuple(
            band for x, y, w, h in (NATIVE, X11)
            for band in ((x - 40 - ox, y - 40 - oy, x + w + 40 - ox, y + 40 - oy),
                         (x - 40 - ox, y + h - 20 - oy, x + w + 40 - ox, y + h + 40 - oy),
                         (x - 40 - ox, y - 40 - oy, x + 20 - ox, y + h + 40 - oy),
                         (x + w - 20 - ox, y - 40 - oy, x + w + 40 - ox, y + h + 40 - oy)))

    def can_eval(self):
        try:
            return self.eval("1") == 1
        except (dbus.exceptions.DBusException, Failure):
            return False

    def eval(self, js):
        shell = self.bus.get_object("org.gnome.Shell", "/org/gnome/Shell")
        ok, out = shell.Eval(js, dbus_interface="org.gnome.Shell", timeout=10)
        check(ok, f"GNOME Shell could not run {js!r}: {out}")
        return json.loads(out) if out else None

    def start_probe(self, name, backend, colour, geometry):
        log = os.path.join(self.tmp, f"probe-{name}.log")
        open(log, "w").close()
        self.start(["/usr/bin/python3", os.path.join(HERE, "..", "kwin", "probe_window.py"),
                    name, colour, str(geometry[2]), str(geometry[3]), log],
                   env=dict(self.env, GDK_BACKEND=backend))
        self.wait_for(lambda: self.window_named(f"probe-{name}"), f"the {name} probe")
        self.place_probe(f"probe-{name}", geometry)
        return log

    def place_probe(self, caption, geometry):
        # Asked again until it holds: mutter places a new window once more
        # after it first shows.
        def placed():
            self.each_window(caption, "w.move_resize_frame(false, %d, %d, %d, %d)" % geometry)
            time.sleep(0.1)
            w = self.window_named(caption)
            return w and (w["x"], w["y"], w["w"], w["h"]) == geometry
        self.wait_for(placed, f"{caption} at {geometry}", 5, 0.2)

    def each_window(self, caption, action):
        self.eval("for (const a of global.get_window_actors()) { const w = a.meta_window;"
                  f" if (w.get_title() === {json.dumps(caption)}) {{ {action}; }} }} 1")

    def windows(self):
        return self.eval(
            "global.get_window_actors().map(a => { const w = a.meta_window;"
            " const r = w.get_frame_rect(); return {id: String(w.get_id()),"
            " caption: w.get_title(), pid: w.get_pid(), active: w.has_focus(),"
            " x: r.x, y: r.y, w: r.width, h: r.height, layer: w.get_layer(),"
            " fullScreen: w.is_fullscreen(), skipTaskbar: w.is_skip_taskbar()}; })")

    def activate(self, caption):
        self.each_window(caption, "Main.activateWindow(w)")

    def set_probe(self, caption, prop, value):
        actions = {("fullScreen", True): "w.make_fullscreen()",
                   ("fullScreen", False): "w.unmake_fullscreen()",
                   ("maximizeMode", 3): "w.maximize(3)",
                   ("maximizeMode", 0): "w.unmaximize(3)"}
        self.each_window(caption, actions[(prop, value)])

    def kwin(self, body):
        raise Failure("no KWin here")

    # ---- input, in the program's pixels: the line protocol of the KWin
    # suite's pointer, sent to Clutter's virtual devices instead
    def send(self, line):
        verb, *args = line.split()
        ox, oy = self.origin
        if verb == "move":
            js = f"global.e2ePointer.notify_absolute_motion(t, {float(args[0]) + ox}, " \
                 f"{float(args[1]) + oy})"
        elif verb in ("down", "up"):
            state = "PRESSED" if verb == "down" else "RELEASED"
            js = f"global.e2ePointer.notify_button(t, {BUTTONS[int(args[0])]}, " \
                 f"Clutter.ButtonState.{state})"
        elif verb in ("keydown", "keyup"):
            state = "PRESSED" if verb == "keydown" else "RELEASED"
            js = f"global.e2eKeys.notify_key(t, {int(args[0])}, Clutter.KeyState.{state})"
        elif verb == "wheel":
            direction = "UP" if float(args[0]) < 0 else "DOWN"
            js = f"global.e2ePointer.notify_discrete_scroll(t, " \
                 f"Clutter.ScrollDirection.{direction}, Clutter.ScrollSource.WHEEL)"
        else:
            raise Failure(f"no input {line!r}")
        self.eval(DEVICES + js + "; 1")

    # ---- pixels
    def screen(self):
        """The whole screen, as GNOME shows it."""
        path = os.path.join(self.tmp, "shot.png")
        shooter = self.bus.get_object("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot")
        ok, _ = shooter.Screenshot(False, False, path, dbus_interface="org.gnome.Shell.Screenshot",
                                   timeout=10)
        check(ok, "GNOME Shell took no screenshot")
        with Image.open(path) as im:
            return im.convert("RGB")

    def screenshot(self):
        """The screen from the overlay's corner on: the program's pixels."""
        shot = Image.new("RGB", (WIDTH, HEIGHT))
        shot.paste(self.screen().crop((self.origin[0], self.origin[1], WIDTH, HEIGHT)), (0, 0))
        return shot

    def capture(self, box):
        # The shell's screenshot interface is used whole here, not KWin's area one.
        return self.screenshot().crop(box)


class GnomeProgram(Program):
    def is_overlay(self, g):
        return g.get("caption") == "もこぽん" and g.get("w", 0) >= WIDTH // 2


class GnomeSuite(kwin_e2e.KWinSuite):
    prefix = "deskpet-gnome-e2e-"

    def __init__(self, build_dir, only):
        self.build = os.path.abspath(build_dir)
        super().__init__(build_dir, only)
        # The play area is GNOME's work area: the core centres its panels there.
        ox, oy = self.desk.origin
        self.probe = self._probe(os.path.join(self.build, "deskpet-core-probe"),
                                 WIDTH - ox, HEIGHT - oy)

    def desktop(self):
        return GnomeDesktop(self.tmp, self.build)

    def program(self, workdir, args=None, env=None):
        return GnomeProgram(self.desk, [self.binary] + (["--data-dir", workdir] if args is None
                                                        else args), workdir, env=env)

    def all(self):
        k = kwin_e2e.KWinSuite
        q = qt_e2e.QtSuite
        checks = [
            ("the overlay: of a fixed size where GNOME puts it, above every window, out of the "
             "taskbar, without the keyboard; the pets where the data file puts them",
             GnomeSuite.t_overlay_gnome),
            ("a click on a see-through pixel reaches a native window and an X one",
             k.t_click_through),
            ("the pets stay above a window that is activated", k.t_above),
            ("a pet is dragged, and the keyboard stays with the native window", k.t_drag),
            ("a panel takes the keyboard and gives it back to the native window",
             GnomeSuite.t_panel_keyboard_gnome),
            ("while a panel shows, mutter would give a click beside it to the native window "
             "or the X one beneath",
             GnomeSuite.t_click_beside_panel),
            ("the tray icon registers with a StatusNotifierItem watcher", k.t_tray),
            ("tray: left click opens the slot list", q.t_tray_slot_list),
            ("a second start on the same folder opens the first's slot list or information "
             "panel, or saves and quits it, and ends", q.t_second_instance),
            ("with the extension: a zigzag of the pointer over a native window counts on the "
             "travel meter", k.t_travel),
            ("with the extension: the pets chase the pointer over a native window", k.t_chase),
            ("with the extension: the pets step aside for a full-screen window, not for a "
             "maximised one", k.t_full_screen),
            ("with the extension: what is not well formed and places off the screen are "
             "ignored, and calls from other programs are not believed", GnomeSuite.t_bad_messages),
            ("a program that takes the extension's bus name is not believed",
             GnomeSuite.t_impostor),
            ("the extension goes away and comes back: the program carries on; started without "
             "it, the program says once how to enable it", GnomeSuite.t_without_extension),
            ("the tray menu has the extension's hint while the extension is missing",
             GnomeSuite.t_extension_hint_in_tray),
        ]
        for name, fn in checks:
            self.run(name, lambda f=fn: f(self))

    # ---- checks
    def t_overlay_gnome(self):
        pets = [datafile.pet(400, 300, speed=1), datafile.pet(1500, 950, speed=1)]
        d, p = self.started_and_running(pets)
        try:
            g = self.overlay(p)
            ox, oy = self.desk.origin
            check(oy > 0, f"GNOME's work area starts at {self.desk.origin}: no top bar?")
            check((g["x"], g["y"], g["w"], g["h"]) == (ox, oy, WIDTH - ox, HEIGHT - oy),
                  f"geometry {g}, work area from {self.desk.origin}")
            check(g["skipTaskbar"], f"in the taskbar: {g}")
            native = self.desk.window_named("probe-native")
            check(g["layer"] > native["layer"], f"layer {g['layer']}, a window's {native['layer']}")
            check(not any(w["active"] for w in self.desk.windows() if w["pid"] == p.pid),
                  "a window of the program has the keyboard with no panel showing")
            shot = self.desk.screenshot()
            check(sum(1 for q in shot.getdata() if q == KEY) == 0, "key colour on the screen")
            for pet in pets:
                self.shown_near(pet, margin=25, shot=shot)
        finally:
            p.stop()

    def t_panel_keyboard_gnome(self):
        self.desk.activate("probe-native")
        self.desk.wait_for(lambda: self.desk.focused(self.desk.native), "the probe's focus", 3)
        pet = datafile.pet(500, 450, speed=1)  # over the native probe, clear of the slot list
        d, p = self.started_and_running([pet])
        try:
            rect = twips_rect(self.probe["slotList"][0])
            self.desk.wait_for(lambda: self.desk.focused(self.desk.native),
                               "the keyboard in the native window after the splash", 5)
            # Opened by a double-click on a pet, closed with OK.
            self.double_click_pet(pet, lambda: self.desk.panel_shown(rect), timeout=3)
            self.desk.wait_for(lambda: not self.desk.focused(self.desk.native),
                               "the slot list to take the keyboard", 3)
            save_shot(self.desk.screen(), kwin_e2e.SHOTS,
                      "gnome-wayland.png" if SHELL < 45 else f"gnome{SHELL}-wayland.png",
                      (0, 0, 1500, 820))
            self.desk.click(*child_centre(rect, 3360, 5520, 1095, 375))  # OK
            self.desk.wait_for(lambda: not self.desk.panel_shown(rect), "the list to go", 3)
            self.desk.wait_for(lambda: self.desk.focused(self.desk.native),
                               "the keyboard back in the native window after OK", 3)
            # Opened by a second start; Escape saves and ends.
            second = self.program(d)
            check(second.wait_exit(5) == 0, f"the second start: {second.output()}")
            second.stop()
            self.desk.wait_for(lambda: self.desk.panel_shown(rect), "the slot list again", 5)
            self.desk.wait_for(lambda: not self.desk.focused(self.desk.native),
                               "the slot list to take the keyboard again", 3)
            ino = os.stat(os.path.join(d, datafile.DATA)).st_ino
            self.desk.key(kwin_e2e.KEY_ESC)
            check(p.wait_exit(3) == 0, "Escape did not end the program")
            check(os.stat(os.path.join(d, datafile.DATA)).st_ino != ino, "Escape did not save")
            self.desk.wait_for(lambda: self.desk.focused(self.desk.native),
                               "the keyboard back in the native window at the end", 3)
        finally:
            p.stop()

    def t_click_beside_panel(self):
        # Mutter makes an XWayland window take clicks everywhere after some of
        # its repaints (the slot list repaints its pet's picture at every step
        # of the pet) until its shape changes and it is repainted again.
        # Mutter's own pick says where a click goes; it is asked over a few
        # steps of the pet. A moment of the wrong answer is allowed (the
        # program repaints again soon after), a lasting one is not.
        pet = datafile.pet(1300, 900, speed=1)
        d, p = self.started_and_running([pet])
        try:
            rect = twips_rect(self.probe["slotList"][0])
            self.double_click_pet(pet, lambda: self.desk.panel_shown(rect), timeout=3)
            points = [(x + w // 2, y + h // 2) for x, y, w, h in (NATIVE, X11)]
            self.desk.wait_for(lambda: self.picked(points) == ["probe-native", "probe-x11"],
                               "mutter to pick the probes beside the slot list", 5)
            start = time.monotonic()
            wrong_since, wrong_for = None, 0.0
            while time.monotonic() < start + 4:
                now = time.monotonic()
                picked = self.picked(points)
                if picked == ["probe-native", "probe-x11"]:
                    wrong_since = None
                    continue
                wrong_since = wrong_since or now
                wrong_for = max(wrong_for, now - wrong_since)
                check(wrong_for < 0.6, f"beside the slot list mutter picks {picked} for "
                      f"{wrong_for:.2f} s")
            check(self.desk.panel_shown(rect), "the slot list went")
        finally:
            p.stop()

    def picked(self, points):
        """The windows mutter would give a click at each point of the screen."""
        return self.desk.eval(
            "const Clutter = imports.gi.Clutter; %s.map(([x, y]) => {"
            " let a = global.stage.get_actor_at_pos(Clutter.PickMode.REACTIVE, x, y);"
            " while (a && !a.meta_window) a = a.get_parent();"
            " return a ? a.meta_window.get_title() : null; })" % json.dumps(points))

    def extension(self, on):
        self.desk.eval(f"Main.extensionManager.{'enable' if on else 'disable'}Extension("
                       f"{json.dumps(UUID)}); 1")
        names = lambda: self.desk.bus.list_names()  # noqa: E731
        self.desk.wait_for(lambda: ("org.deskpet.Shell" in names()) == on,
                           f"the extension's name to {'come' if on else 'go'}", 5)

    def bus_name_of(self, pid):
        """The program's connection that serves /deskpet (it has others: the tray's)."""
        dbus_daemon = self.desk.bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus")
        for name in self.desk.bus.list_names():
            if not name.startswith(":") or dbus_daemon.GetConnectionUnixProcessID(
                    name, dbus_interface="org.freedesktop.DBus") != pid:
                continue
            try:
                self.desk.bus.get_object(name, "/deskpet", introspect=False).Introspect(
                    dbus_interface="org.freedesktop.DBus.Introspectable")
                return str(name)
            except dbus.exceptions.DBusException:
                pass
        raise Failure(f"the program ({pid}) serves no /deskpet on the session bus")

    def t_bad_messages(self):
        # The travel meter counts every thousand pixels the pointer is told to
        # have moved: one believed place far away would count.
        self.desk.move(300, 300)
        pet = datafile.pet(1500, 900, speed=1, period=4)
        d, p = self.started_and_running([pet])
        name = self.bus_name_of(p.pid)

        def tell(method, text):
            # From inside the shell: the extension's own bus name.
            self.desk.eval("imports.gi.Gio.DBus.session.call(%s, '/deskpet', "
                           "'org.deskpet.Session', %s, new imports.gi.GLib.Variant('(s)', "
                           "[%s]), null, 0, -1, null, null); 1"
                           % (json.dumps(name), json.dumps(method), json.dumps(text)))
            time.sleep(0.1)
        for text in ("50000 300", "300 -40000", "x y", "1 2 3", "", "300", "9" * 40 + " 1",
                     "300 300"):
            tell("pointer", text)
        for text in ("1 1", "abc 1 0 extra", "1 2 3 4"):
            tell("active", text)
        # Another program's word, well formed: not believed.
        other = dbus.bus.BusConnection(self.desk.env["DBUS_SESSION_BUS_ADDRESS"])
        session = other.get_object(name, "/deskpet", introspect=False)
        session.pointer("1900 1000", dbus_interface="org.deskpet.Session")
        session.active("7 1 0", dbus_interface="org.deskpet.Session")
        time.sleep(1.5)
        check(p.proc.poll() is None, "the program ended")
        check(self.shows(pet), "the pets stepped aside for a full screen nobody told")
        saved = self.quit_and_read(p, d)
        check(saved[0]["mouseTravel"] == 0,
              f"travel meter {saved[0]['mouseTravel']}: a place not told or off the screen counted")

    def t_impostor(self):
        # The extension's name taken by another program while the extension
        # is off: what it says is not believed.
        self.extension(False)
        log = os.path.join(self.tmp, "impostor.log")
        impostor = self.desk.start(["/usr/bin/python3", os.path.join(HERE, "impostor.py"), log])
        try:
            self.desk.wait_for(lambda: os.path.exists(log) and "ready" in open(log).read(),
                               "the impostor")
            self.desk.move(300, 300)
            pet = datafile.pet(1500, 900, speed=1, period=4)
            d, p = self.started_and_running([pet])
            time.sleep(1.5)
            told = open(log).read()
            check("told" in told, f"the impostor reached no program: {told}")
            check(self.shows(pet), "the pets stepped aside for the impostor's full screen")
            output = p.output()
            # Believed, its zigzag would count about seven thousand pixels;
            # where XWayland saw the real pointer start may count one.
            saved = self.quit_and_read(p, d)
            check(saved[0]["mouseTravel"] <= 1,
                  f"travel meter {saved[0]['mouseTravel']}: the impostor's pointer counted")
            check("not GNOME Shell" in output, f"nothing said of the impostor: {output}")
        finally:
            self.desk.stop(impostor)
            self.extension(True)

    def t_without_extension(self):
        # Running with it: it goes, the pets go on; it comes back, they chase again.
        pet = datafile.pet(200, 500, speed=10, chase=1)
        d, p = self.started_and_running([pet])
        try:
            time.sleep(6 - qt_e2e.SPLASH_SECONDS)  # past the moment the program looks for it
            settings = os.path.join(d, "deskpet-settings.ini")
            check(not os.path.exists(settings) or "shell-extension-told" not in open(settings).read(),
                  "told with the extension there")
            self.extension(False)
            time.sleep(1)
            check(p.proc.poll() is None, "the program ended when the extension went")
            self.extension(True)
            self.check_chases(pet)
        finally:
            p.stop()
        # Started without it: told once, in a box of its own (with a tray, the
        # message would be a notification), and the settings remember it.
        self.extension(False)
        d = self.workdir([datafile.pet(900, 500, speed=1)])
        try:
            with self.without_tray():
                for first in (True, False):
                    p = self.start(d)
                    try:
                        time.sleep(6)
                        told = "gnome-extensions enable" in p.output()
                        check(told == first, f"told at the {'first' if first else 'second'} "
                              f"start: {told}: {p.output()}")
                        if first:
                            self.desk.wait_for(lambda: self.message_shown(p),
                                               "the message on the screen", 5)
                    finally:
                        p.stop()
            check("shell-extension-told=1" in open(os.path.join(d, "deskpet-settings.ini")).read(),
                  "the settings do not remember the message")
        finally:
            self.extension(True)

    def t_extension_hint_in_tray(self):
        hint = "GNOME Shell 拡張機能について"
        d, p = self.started_and_running([datafile.pet(900, 500, speed=1)])
        try:
            check(hint not in self.desk.tray_labels(),
                  f"the hint is in the tray menu with the extension there: {self.desk.tray_labels()}")
            self.extension(False)
            self.desk.wait_for(lambda: hint in self.desk.tray_labels(),
                               "the hint in the tray menu without the extension", 5)
            self.extension(True)
            self.desk.wait_for(lambda: hint not in self.desk.tray_labels(),
                               "the hint to leave the tray menu with the extension back", 5)
        finally:
            p.stop()
            self.extension(True)

    def message_shown(self, p):
        ox, oy = self.desk.origin
        return any(self.desk.text_window_shown(dict(g, x=g["x"] - ox, y=g["y"] - oy))
                   for g in self.desk.windows() if g["pid"] == p.pid and 40 < g["h"] < HEIGHT // 2)


if __name__ == "__main__":
    sys.exit(main(lambda build, only: GnomeSuite(build, only),
                  "usage: run_e2e.py BUILD_DIR [CHECK NAME...]"))
