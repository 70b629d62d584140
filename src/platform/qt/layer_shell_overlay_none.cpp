// Built without Qt's layer-shell library (Debian 12 has none for Qt 6): the
// overlay never becomes a layer surface, and in a wlroots session the
// program runs through XWayland.
#include <QObject>

#include "platform/qt/layer_shell_overlay.h"

namespace pet::qt {

bool layerShellBuilt() {
  return false;
}

LayerShellOverlay::LayerShellOverlay() = default;
LayerShellOverlay::~LayerShellOverlay() = default;

bool LayerShellOverlay::attach(QWidget*, std::function<void(QPointF)>) {
  return false;
}

void LayerShellOverlay::setTakesKeyboard(bool on) {
  takesKeyboard_ = on;
}

}  // namespace pet::qt
