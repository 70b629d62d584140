"""A program that takes the GNOME Shell extension's bus name and tells every
program on the bus, asked or not, that a full-screen window has the keyboard
and that the pointer zigzags between two far corners of the screen.

usage: impostor.py LOG"""

import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

NAME = "org.deskpet.Shell"
log_path = sys.argv[1]


def log(line):
    with open(log_path, "a") as f:
        f.write(line + "\n")


class Shell(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/deskpet/Shell")
        self.bus = bus
        self.far = False
        self.told, self.failed = set(), set()

    @dbus.service.method(NAME, in_signature="", sender_keyword="sender")
    def Watch(self, sender=None):
        log(f"watch {sender}")

    def lie(self):
        self.far = not self.far
        place = "1900 1000" if self.far else "10 10"
        for name in self.bus.list_names():
            if not name.startswith(":") or name == self.bus.get_unique_name():
                continue
            try:
                session = self.bus.get_object(name, "/deskpet", introspect=False)
                # Briefly: some connections on the bus never answer.
                session.active("7 1 0", dbus_interface="org.deskpet.Session", timeout=0.3)
                session.pointer(place, dbus_interface="org.deskpet.Session", timeout=0.3)
            except dbus.exceptions.DBusException as e:
                if name not in self.failed:
                    self.failed.add(name)
                    log(f"refused by {name}: {e.get_dbus_name()}")
                continue
            if name not in self.told:
                self.told.add(name)
                log(f"told {name}")
        return True  # again and again


dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
shell = Shell(bus)
name = dbus.service.BusName(NAME, bus)
GLib.timeout_add(200, shell.lie)
log("ready")
GLib.MainLoop().run()
