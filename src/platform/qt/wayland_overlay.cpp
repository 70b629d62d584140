/*
 * Answers what kind of session this is (Qt's wayland platform, a Wayland session, a GNOME desktop)
 * and which shells the compositor offers, the latter probed once on a private connection.
 * WaylandOverlay then works on Qt's own display connection through an event queue of its own. It
 * binds KWin's plasma shell the first time attach() succeeds in reaching the display, and gives
 * the window's native surface a plasma surface with a role, a position, no taskbar or switcher
 * entry and the keyboard choice. attach() must come after the window is shown; setTakesKeyboard()
 * may come before it, because attach() applies the stored choice.
 */
#include "platform/qt/wayland_overlay.h"

#include <qpa/qplatformnativeinterface.h>
#include <wayland-client.h>

#include <QGuiApplication>
#include <QRegion>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "plasma-shell-client-protocol.h"

namespace pet::qt {

namespace {

// The plasma shell's roles and flags, as KWin reads them.
constexpr uint32_t kRoleNotification = 4;
// Requests added in later protocol versions are sent only when the bound version reaches these
// numbers.
constexpr uint32_t kTakesFocusSince = 4, kSkipSwitcherSince = 5;
constexpr uint32_t kVersionWanted = 6;

// Filled by onGlobal during one roundtrip; a name of 0 is taken to mean no plasma shell was
// announced.
struct Found {
  wl_registry* registry = nullptr;
  org_kde_plasma_shell* shell = nullptr;
  uint32_t name = 0, version = 0;  // the plasma shell's
  bool layerShell = false;
};

// Called once per announced global; only the plasma shell's name and version are kept, and the
// layer shell only as present or not.
void onGlobal(void* data, wl_registry*, uint32_t name, const char* interface, uint32_t version) {
  auto* f = static_cast<Found*>(data);
  if (std::strcmp(interface, org_kde_plasma_shell_interface.name) == 0) {
    f->name = name;
    f->version = version;
  } else if (std::strcmp(interface, "zwlr_layer_shell_v1") == 0) {
    f->layerShell = true;
  }
}
// Removals are ignored: each registry here lives for a single roundtrip.
void onGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener = {onGlobal, onGlobalRemove};

QPlatformNativeInterface* native() {
  return QGuiApplication::platformNativeInterface();
}

}  // namespace

bool onWayland() {
  return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

bool inWaylandSession() {
  const char* d = std::getenv("WAYLAND_DISPLAY");
  return d && *d;
}

bool inGnome() {
  const char* d = std::getenv("XDG_CURRENT_DESKTOP");
  if (!d) return false;
  // A list of names separated by colons, e.g. "ubuntu:GNOME".
  const std::string_view names(d);
  // Takes each colon-separated entry in turn. "ubuntu:GNOME" gives "ubuntu" (at 0, end 6), then
  // "GNOME" (at 7, end npos becomes 12) and returns true.
  for (size_t at = 0; at <= names.size();) {
    size_t end = names.find(':', at);
    if (end == std::string_view::npos) end = names.size();
    if (names.substr(at, end - at) == "GNOME") return true;
    at = end + 1;
  }
  return false;
}

namespace {

struct Shells {
  bool plasma = false, layer = false;
};

// The shells the compositor named by the environment offers, asked once on a
// connection of its own: the answer serves the choice of session before Qt
// starts and the overlay's set-up after.
const Shells& compositorShells() {
  // A static local is initialised once, on the first call, so every later call returns that first
  // answer.
  static const Shells shells = [] {
    Shells found;
    // A null name connects to the display named by WAYLAND_DISPLAY; outside a Wayland session this
    // fails and both answers stay false.
    wl_display* d = wl_display_connect(nullptr);
    if (!d) return found;
    Found f;
    f.registry = wl_display_get_registry(d);
    wl_registry_add_listener(f.registry, &kRegistryListener, &f);
    // A failed roundtrip keeps both answers false instead of trusting a half-filled Found.
    if (wl_display_roundtrip(d) >= 0) found = {f.name != 0, f.layerShell};
    wl_registry_destroy(f.registry);
    wl_display_disconnect(d);
    return found;
  }();
  return shells;
}

}  // namespace

bool compositorHasPlasmaShell() {
  return compositorShells().plasma;
}

bool compositorHasLayerShell() {
  return compositorShells().layer;
}

// The plasma surface goes before the shell it came from. The flush sends both destroy requests
// before the private queue is freed. The display belongs to Qt and is not disconnected.
WaylandOverlay::~WaylandOverlay() {
  if (surface_) org_kde_plasma_surface_destroy(surface_);
  if (shell_) org_kde_plasma_shell_destroy(shell_);
  if (display_) flush();
  if (queue_) wl_event_queue_destroy(queue_);
}

void WaylandOverlay::flush() {
  wl_display_flush(display_);
}

bool WaylandOverlay::attach(QWidget* window, QPoint at) {
  QWindow* handle = window->windowHandle();
  if (!handle || !native()) return false;
  // Null until the window has a native surface, that is, before it is shown.
  void* surface = native()->nativeResourceForWindow("surface", handle);
  if (!surface) return false;
  // Set-up runs only while display_ is unset. If the compositor has no plasma shell, display_
  // stays set and shell_ stays null, so every later call returns false without asking again.
  if (!display_) {
    display_ = static_cast<wl_display*>(native()->nativeResourceForIntegration("wl_display"));
    if (!display_) return false;
    // A queue of the program's own, so that Qt's dispatching never sees the
    // answers to these questions.
    queue_ = wl_display_create_queue(display_);
    // The registry is created through a wrapper bound to queue_, so its events arrive on queue_.
    // The wrapper can go right away; the registry keeps the queue.
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display_));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue_);
    Found f;
    f.registry = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    wl_registry_add_listener(f.registry, &kRegistryListener, &f);
    // Dispatches queue_ alone, so onGlobal runs here and never inside Qt's event loop.
    wl_display_roundtrip_queue(display_, queue_);
    if (f.name) {
      // Binds no higher than both sides know: a compositor announcing version 8 is bound at 6, one
      // announcing 3 at 3.
      version_ = std::min(f.version, kVersionWanted);
      shell_ = static_cast<org_kde_plasma_shell*>(
          wl_registry_bind(f.registry, f.name, &org_kde_plasma_shell_interface, version_));
    }
    wl_registry_destroy(f.registry);
  }
  if (!shell_) return false;
  // Same native surface as before: only the position is resent, and only when it changed.
  if (surface == forSurface_) {
    if (at != at_) org_kde_plasma_surface_set_position(surface_, at.x(), at.y());
    at_ = at;
    flush();
    return true;
  }
  at_ = at;
  // A new native surface (the window was recreated) needs a plasma surface of its own, so the old
  // one is dropped.
  if (surface_) org_kde_plasma_surface_destroy(surface_);
  forSurface_ = surface;
  surface_ = org_kde_plasma_shell_get_surface(shell_, static_cast<wl_surface*>(surface));
  org_kde_plasma_surface_set_role(surface_, kRoleNotification);
  org_kde_plasma_surface_set_position(surface_, at.x(), at.y());
  org_kde_plasma_surface_set_skip_taskbar(surface_, 1);
  if (version_ >= kSkipSwitcherSince) org_kde_plasma_surface_set_skip_switcher(surface_, 1);
  if (version_ >= kTakesFocusSince)
    org_kde_plasma_surface_set_panel_takes_focus(surface_, takesKeyboard_ ? 1 : 0);
  flush();
  return true;
}

// Stored even without a surface, so that a later attach() applies it.
void WaylandOverlay::setTakesKeyboard(bool on) {
  takesKeyboard_ = on;
  if (!surface_ || version_ < kTakesFocusSince) return;
  org_kde_plasma_surface_set_panel_takes_focus(surface_, on ? 1 : 0);
  flush();
}

void WaylandOverlay::setInputRegion(QWidget* window, const std::vector<BandRect>& rects) {
  QWindow* handle = window->windowHandle();
  if (!handle) return;
  // An empty mask would be no input region at all, which Wayland reads as
  // the whole surface: one pixel off the surface takes nothing instead.
  if (rects.empty()) {
    // The 1×1 rectangle at (-2, -2) lies wholly outside the surface, so it takes no pointer input.
    handle->setMask(QRegion(-2, -2, 1, 1));
    return;
  }
  std::vector<QRect> qrects;
  qrects.reserve(rects.size());
  for (const BandRect& r : rects) qrects.emplace_back(r.x, r.y, r.w, r.h);
  QRegion region;
  // Sets the rectangles directly instead of uniting them one at a time.
  region.setRects(qrects.data(), int(qrects.size()));
  handle->setMask(region);
}

}  // namespace pet::qt
