// GNOME Shell 45 and later: the extension as a module. Its teller.js is the
// shared one with an export added when it is installed.
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import Meta from 'gi://Meta';
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';
import {Teller} from './teller.js';

export default class DeskpetExtension extends Extension {
    enable() {
        this._teller = new Teller(Gio, GLib, Meta);
        this._teller.enable();
    }

    disable() {
        this._teller.disable();
        this._teller = null;
    }
}
