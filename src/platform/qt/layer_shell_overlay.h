#pragma once
// The overlay as a layer surface of a wlroots compositor (sway and the
// like), through Qt's layer-shell library: on the overlay layer, above every
// window (full-screen ones too), anchored to the four edges of its output
// and pushing nothing aside, with the keyboard only while a panel shows. Its
// input region (WaylandOverlay::setInputRegion) takes the pets' and panels'
// clicks and lets every other one through. Builds without the library have
// a stub that never attaches, and the program runs through XWayland there.
#include <QPointF>
#include <functional>
#include <memory>

class QObject;
class QWidget;

namespace pet::qt {

// Whether this build can make the overlay a layer surface.
bool layerShellBuilt();

class LayerShellOverlay {
 public:
  LayerShellOverlay();
  ~LayerShellOverlay();
  // Makes `window` a layer surface; call once, before it is first shown.
  // `seen` is called with each place the pointer is seen at over the
  // window, in its own logical pixels: Wayland tells a client of the pointer
  // only over its own surfaces. False where this build cannot.
  bool attach(QWidget* window, std::function<void(QPointF)> seen);
  // Whether the overlay takes the keyboard (a panel shows, for its keys and
  // Escape) or never does (the pets alone: the user's window keeps it).
  void setTakesKeyboard(bool on);

 private:
  QWidget* window_ = nullptr;
  QObject* surface_ = nullptr;  // the library's window object, owned by the QWindow
  std::unique_ptr<QObject> watch_;
  bool takesKeyboard_ = false;
};

}  // namespace pet::qt
