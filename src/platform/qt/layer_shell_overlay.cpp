#include "platform/qt/layer_shell_overlay.h"

#include <LayerShellQt/Window>
#include <QEnterEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>
#include <utility>

namespace pet::qt {

namespace {

using LayerWindow = LayerShellQt::Window;

// Every place the pointer is seen at over the window (its panels too), from
// the events the compositor sends while it is over the input region.
class PointerWatch final : public QObject {
 public:
  explicit PointerWatch(std::function<void(QPointF)> seen) : seen_(std::move(seen)) {}

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    switch (e->type()) {
      case QEvent::Enter:
        seen_(static_cast<QEnterEvent*>(e)->position());
        break;
      case QEvent::MouseMove:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
        seen_(static_cast<QMouseEvent*>(e)->position());
        break;
      default:
        break;
    }
    return false;
  }

 private:
  std::function<void(QPointF)> seen_;
};

}  // namespace

bool layerShellBuilt() {
  return true;
}

LayerShellOverlay::LayerShellOverlay() = default;
LayerShellOverlay::~LayerShellOverlay() = default;

bool LayerShellOverlay::attach(QWidget* window, std::function<void(QPointF)> seen) {
  window->winId();
  QWindow* handle = window->windowHandle();
  if (!handle) return false;
  // The role is given as the window is shown (Qt's Wayland window only).
  LayerWindow* surface = LayerWindow::get(handle);
  if (!surface) return false;
  window_ = window;
  surface_ = surface;
  surface->setScope(QStringLiteral("deskpet"));
  surface->setLayer(LayerWindow::LayerOverlay);
  surface->setAnchors(LayerWindow::Anchors(LayerWindow::AnchorTop | LayerWindow::AnchorBottom |
                                           LayerWindow::AnchorLeft | LayerWindow::AnchorRight));
  // Over panels and docks too, moving none of them.
  surface->setExclusiveZone(-1);
  surface->setKeyboardInteractivity(takesKeyboard_ ? LayerWindow::KeyboardInteractivityExclusive
                                                   : LayerWindow::KeyboardInteractivityNone);
  watch_ = std::make_unique<PointerWatch>(std::move(seen));
  handle->installEventFilter(watch_.get());
  return true;
}

void LayerShellOverlay::setTakesKeyboard(bool on) {
  if (on == takesKeyboard_) return;
  takesKeyboard_ = on;
  auto* surface = static_cast<LayerWindow*>(surface_);
  if (!surface) return;
  // Exclusive: the compositor hands the keyboard over at once, where on
  // demand would wait for a click on the panel (and sway takes the keyboard
  // from an on-demand surface as soon as it is no longer exclusive). None
  // gives it back to the window that had it.
  surface->setKeyboardInteractivity(on ? LayerWindow::KeyboardInteractivityExclusive
                                       : LayerWindow::KeyboardInteractivityNone);
  // A change takes effect with the surface's next commit.
  if (window_) window_->update(0, 0, 1, 1);
}

}  // namespace pet::qt
