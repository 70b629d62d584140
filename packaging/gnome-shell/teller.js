// Tells the desktop pets what a Wayland client cannot learn for itself: where
// the pointer is over every window, and whether the focused window is full
// screen. Only a program that asks (Watch) is told, and only while it is on
// the session bus: the pointer each time it moves, the focused window each
// time it changes or goes full screen or back.
//
// The same text serves both forms of the extension; each form's
// extension.js adds the few lines its GNOME Shell asks for.

const BUS_NAME = 'org.deskpet.Shell';
const OBJECT_PATH = '/org/deskpet/Shell';
const INTERFACE = `<node>
  <interface name="org.deskpet.Shell">
    <method name="Watch"/>
  </interface>
</node>`;

var Teller = class Teller {
    constructor(Gio, GLib, Meta) {
        this._Gio = Gio;
        this._GLib = GLib;
        this._Meta = Meta;
    }

    enable() {
        const Gio = this._Gio;
        this._watchers = new Map(); // unique bus name -> {pid, nameWatch}
        this._bus = Gio.DBus.session;
        this._object = Gio.DBusExportedObject.wrapJSObject(INTERFACE, this);
        this._object.export(this._bus, OBJECT_PATH);
        this._owner = Gio.bus_own_name_on_connection(this._bus, BUS_NAME,
            Gio.BusNameOwnerFlags.NONE, null, null);
        this._tracker = global.backend.get_cursor_tracker
            ? global.backend.get_cursor_tracker()
            : this._Meta.CursorTracker.get_for_display(global.display);
        this._moved = this._tracker.connect('position-invalidated', () => this._pointer());
        this._focus = global.display.connect('notify::focus-window', () => this._focused());
        this._window = null;
        this._fullScreen = 0;
        this._focused();
    }

    disable() {
        this._tracker.disconnect(this._moved);
        global.display.disconnect(this._focus);
        if (this._window)
            this._window.disconnect(this._fullScreen);
        this._window = null;
        for (const w of this._watchers.values())
            this._Gio.bus_unwatch_name(w.nameWatch);
        this._watchers.clear();
        this._Gio.bus_unown_name(this._owner);
        this._object.unexport();
        this._object = null;
    }

    // A program asks to be told; it is told until it leaves the bus.
    WatchAsync(params, invocation) {
        const Gio = this._Gio, GLib = this._GLib;
        const name = invocation.get_sender();
        invocation.return_value(null);
        if (!name || this._watchers.has(name))
            return;
        const watcher = {pid: -1, nameWatch: 0};
        this._watchers.set(name, watcher);
        watcher.nameWatch = Gio.bus_watch_name_on_connection(this._bus, name,
            Gio.BusNameWatcherFlags.NONE, null, () => {
                Gio.bus_unwatch_name(watcher.nameWatch);
                this._watchers.delete(name);
            });
        // Its process, to tell it when the focused window is its own.
        this._bus.call('org.freedesktop.DBus', '/org/freedesktop/DBus',
            'org.freedesktop.DBus', 'GetConnectionUnixProcessID',
            new GLib.Variant('(s)', [name]), null, Gio.DBusCallFlags.NONE, -1, null,
            (bus, result) => {
                try {
                    watcher.pid = bus.call_finish(result).deepUnpack()[0];
                } catch (e) {
                    return;
                }
                this._tellActive(name, watcher);
                const [x, y] = global.get_pointer();
                this._tell(name, 'pointer', `${x} ${y}`);
            });
    }

    _tell(name, method, text) {
        this._bus.call(name, '/deskpet', 'org.deskpet.Session', method,
            new this._GLib.Variant('(s)', [text]), null,
            this._Gio.DBusCallFlags.NO_AUTO_START, -1, null, null);
    }

    _pointer() {
        if (this._watchers.size === 0)
            return;
        const [x, y] = global.get_pointer();
        for (const name of this._watchers.keys())
            this._tell(name, 'pointer', `${x} ${y}`);
    }

    _focused() {
        if (this._window)
            this._window.disconnect(this._fullScreen);
        this._window = global.display.focus_window;
        if (this._window) {
            this._fullScreen = this._window.connect('notify::fullscreen',
                () => this._tellAll());
        }
        this._tellAll();
    }

    _tellAll() {
        for (const [name, watcher] of this._watchers)
            this._tellActive(name, watcher);
    }

    // "id full-screen ours", as the program reads it.
    _tellActive(name, watcher) {
        if (watcher.pid < 0)
            return;
        const w = this._window;
        const text = w
            ? `${w.get_id()} ${w.is_fullscreen() ? 1 : 0} ${w.get_pid() === watcher.pid ? 1 : 0}`
            : ' 0 0';
        this._tell(name, 'active', text);
    }
};
