#!/usr/bin/env bash
# End-to-end tests of the desktop program on sway (layer shell): sway headless
# as an unprivileged user, with XWayland, native and X probe windows; every
# check skipped, with the reason, where sway, grim or Qt's layer shell is missing:
# scripts/e2e-sway.sh BUILD_DIR [CHECK NAME...]
E2E_SUITE=sway exec "$(dirname "$0")/e2e-qt.sh" "$@"
