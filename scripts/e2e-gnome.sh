#!/usr/bin/env bash
# End-to-end tests of the desktop program in a GNOME Wayland session: GNOME
# Shell headless with XWayland and the program's extension, native and X
# probe windows: scripts/e2e-gnome.sh BUILD_DIR [CHECK NAME...]
E2E_SUITE=gnome exec "$(dirname "$0")/e2e-qt.sh" "$@"
