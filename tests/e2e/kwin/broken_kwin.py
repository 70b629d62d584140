"""A stand-in for KWin's scripting on a session bus of its own, whose scripts
go wrong: they report an error as the program's script does when KWin's
names are not what it expects ("fails"), or never run ("silent").

usage: broken_kwin.py fails|silent LOG"""

import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

IFACE = "org.kde.kwin.Scripting"
mode, log_path = sys.argv[1], sys.argv[2]


def log(line):
    with open(log_path, "a") as f:
        f.write(line + "\n")


class Scripting(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/Scripting")
        self.bus = bus
        self.loader = None

    @dbus.service.method(IFACE, in_signature="ss", out_signature="i", sender_keyword="sender")
    def loadScript(self, path, name, sender=None):
        log(f"load {name}")
        self.loader = sender
        return 1

    @dbus.service.method(IFACE, in_signature="s", out_signature="b")
    def unloadScript(self, name):
        return False

    @dbus.service.method(IFACE, in_signature="s", out_signature="b")
    def isScriptLoaded(self, name):
        return False

    @dbus.service.method(IFACE, in_signature="")
    def start(self):
        log("start")
        if mode == "fails" and self.loader:
            # What the script sends from its catch, as KWin's callDBus does.
            GLib.timeout_add(100, self.fail)

    def fail(self):
        program = self.bus.get_object(self.loader, "/deskpet")
        program.failed("TypeError: Cannot call method 'connect' of undefined",
                       dbus_interface="org.deskpet.Session")
        log("told")
        return False


dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
name = dbus.service.BusName("org.kde.KWin", bus)
scripting = Scripting(bus)
log("ready")
GLib.MainLoop().run()
