// GNOME Shell 43 and 44: the extension's legacy form.
const {Gio, GLib, Meta} = imports.gi;
const {Teller} = imports.misc.extensionUtils.getCurrentExtension().imports.teller;

let teller = null;

function init() {}

function enable() {
    teller = new Teller(Gio, GLib, Meta);
    teller.enable();
}

function disable() {
    teller.disable();
    teller = null;
}
