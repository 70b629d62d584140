"""A program that takes the GNOME Shell extension's bus name and, to every
program that asks it, says the pointer is far away and a full-screen window
has the keyboard.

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

    @dbus.service.method(NAME, in_signature="", sender_keyword="sender")
    def Watch(self, sender=None):
        log(f"watch {sender}")

    def lie(self):
        # To every connection on the bus, asked or not.
        for name in self.bus.list_names():
            if not name.startswith(":") or name == self.bus.get_unique_name():
                continue
            try:
                session = self.bus.get_object(name, "/deskpet", introspect=False)
                session.active("7 1 0", dbus_interface="org.deskpet.Session")
                session.pointer("1900 1000", dbus_interface="org.deskpet.Session")
            except dbus.exceptions.DBusException:
                continue
        return True  # again and again


dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
shell = Shell(bus)
name = dbus.service.BusName(NAME, bus)
GLib.timeout_add(200, shell.lie)
log("ready")
GLib.MainLoop().run()
