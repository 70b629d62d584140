/*
 * Holds the Qt widgets that show the core's images and turn Qt's input into the program's own
 * numbers. OverlayWindow paints the overlay image either opaque or translucent, with key-colour
 * pixels cleared, and passes mouse events to one handler as button and shift masks. PanelWidget
 * draws a frame around a PictureSurface child. That child paints its image, passes presses,
 * double-clicks and whole wheel notches to handlers, and on scaled screens reprints the texts a
 * PrintedTexts keeps. PrintedTexts trusts a print only while the image's pixels still equal what
 * the print left. FittingList condenses over-wide lines through its delegate.
 */
#include "platform/qt/widgets.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QWheelEvent>
#include <algorithm>

namespace pet::qt {

// The QImage points at the Image's buffer, so the Image must outlive it and keep its pixels in
// place. The stride is width × 4 bytes, computed in qsizetype.
QImage wrap(const Image& image) {
  return QImage(reinterpret_cast<const uchar*>(image.data()), image.width(), image.height(),
                qsizetype(image.width()) * 4, QImage::Format_RGB32);
}

// Any other button gives 0.
int buttonNumber(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton:
      return 1;
    case Qt::RightButton:
      return 2;
    case Qt::MiddleButton:
      return 4;
    default:
      return 0;
  }
}

// Buttons held together add up: left and middle give 5.
int buttonMask(Qt::MouseButtons b) {
  return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) |
         (b & Qt::MiddleButton ? 4 : 0);
}

// Shift with Alt gives 5; other modifiers are dropped.
int shiftMask(Qt::KeyboardModifiers m) {
  return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
         (m & Qt::AltModifier ? 4 : 0);
}

OverlayWindow::OverlayWindow(bool translucent)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint),
      translucent_(translucent) {
  // Before the native window exists: it decides the window's visual.
  if (translucent) setAttribute(Qt::WA_TranslucentBackground);
  // Showing the window never activates it, matching the no-focus flag above.
  setAttribute(Qt::WA_ShowWithoutActivating);
  // The paint event covers every pixel it is given, so Qt does not clear the area first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  // Closing this window never quits the application; closeEvent below refuses the close in any
  // case.
  setAttribute(Qt::WA_QuitOnClose, false);
  // Move events arrive with no button held, so the handler sees the pointer all the time.
  setMouseTracking(true);
  setFocusPolicy(Qt::NoFocus);
  setWindowTitle(QStringLiteral("もこぽん"));
}

// destroy() frees the native window; the next show() creates one under the new attribute.
void OverlayWindow::dropNativeWindow(bool translucent) {
  hide();
  destroy();
  translucent_ = translucent;
  setAttribute(Qt::WA_TranslucentBackground, translucent);
  // Cleared along with translucency; the window paints every pixel itself.
  setAttribute(Qt::WA_NoSystemBackground);
}

void OverlayWindow::setPictureHidden(bool hidden) {
  if (hidden == pictureHidden_) return;
  pictureHidden_ = hidden;
  // Only a translucent window is repainted at once; an opaque one takes the flag at its next
  // paint.
  if (translucent_) update();
}

void OverlayWindow::setPicture(const Image* image) {
  image_ = image;
  // Wrapped once here rather than on every paint; a null image leaves wrapped_ null, and
  // paintEvent then fills the area instead.
  wrapped_ = image ? wrap(*image) : QImage();
}

bool OverlayWindow::event(QEvent* e) {
  // Every repaint, a child's update() or a repaint() alike, reaches the
  // window as one update request before it is painted and sent.
  if (e->type() == QEvent::UpdateRequest && beforeRepaint_) beforeRepaint_();
  return QWidget::event(e);
}

void OverlayWindow::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  // Source mode writes alpha as given, so transparent pixels replace what was there instead of
  // blending over it.
  p.setCompositionMode(QPainter::CompositionMode_Source);
  if (wrapped_.isNull() || pictureHidden_) {
    p.fillRect(e->rect(), translucent_ ? QColor(Qt::transparent) : QColor(98, 164, 172));
    return;
  }
  // Each rectangle of the exposed region is painted on its own, so unexposed pixels are never
  // converted.
  for (const QRect& r : e->region()) {
    if (translucent_)
      paintTranslucent(p, r & wrapped_.rect());
    else
      p.drawImage(r.topLeft(), wrapped_, r);
  }
}

void OverlayWindow::paintTranslucent(QPainter& p, const QRect& r) {
  constexpr int kStripRows = 64;
  if (r.isEmpty()) return;
  // The strip is made the image's full width, so it is reallocated only when a wider rectangle
  // comes. A 300×200 rectangle is done in strips of 64, 64, 64 and 8 rows.
  if (strip_.width() < r.width())
    strip_ = QImage(wrapped_.width(), kStripRows, QImage::Format_ARGB32_Premultiplied);
  for (int top = r.top(); top <= r.bottom(); top += kStripRows) {
    const int rows = std::min(kStripRows, r.bottom() + 1 - top);
    // Locals, so that the stores cannot alias them and the loop vectorises.
    const uint32_t key = key_;
    const int width = r.width();
    for (int i = 0; i < rows; ++i) {
      const uint32_t* src = image_->row(top + i) + r.left();
      auto* dst = reinterpret_cast<uint32_t*>(strip_.scanLine(i));
      // Key-colour pixels become fully transparent zero; every other pixel gets full alpha, which
      // leaves it valid as premultiplied.
      for (int x = 0; x < width; ++x) dst[x] = src[x] == key ? 0u : src[x] | 0xFF000000u;
    }
    p.drawImage(QPoint(r.left(), top), strip_, QRect(0, 0, r.width(), rows));
  }
}

void OverlayWindow::send(MouseKind kind, QMouseEvent* e, int button) {
  // The position is in the window's logical pixels.
  if (mouse_) mouse_(kind, button, shiftMask(e->modifiers()), e->position().toPoint());
}
void OverlayWindow::mousePressEvent(QMouseEvent* e) {
  send(MouseKind::Down, e, buttonNumber(e->button()));
}
void OverlayWindow::mouseMoveEvent(QMouseEvent* e) {
  send(MouseKind::Move, e, buttonMask(e->buttons()));
}
void OverlayWindow::mouseReleaseEvent(QMouseEvent* e) {
  send(MouseKind::Up, e, buttonNumber(e->button()));
}
void OverlayWindow::mouseDoubleClickEvent(QMouseEvent* e) {
  // Qt sends this instead of the second press; it is a press all the same
  // (two quick right clicks toggle chasing twice).
  send(MouseKind::Down, e, buttonNumber(e->button()));
  // The double-click follows the press it stands in for, so the handler sees both.
  send(MouseKind::DoubleClick, e, buttonNumber(e->button()));
}

void OverlayWindow::closeEvent(QCloseEvent* e) {
  // Ignoring the event keeps the window open; the handler decides what a close means.
  e->ignore();
  if (close_) close_();
}

PanelWidget::PanelWidget(QWidget* parent, bool filled, bool bordered)
    : QWidget(parent),
      filled_(filled),
      border_(bordered ? 1 : 0),
      client_(new PictureSurface(this)) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void PanelWidget::mousePressEvent(QMouseEvent* e) {
  // Accepting stops the press here, so it never reaches the overlay beneath.
  e->accept();
}
void PanelWidget::mouseReleaseEvent(QMouseEvent* e) {
  e->accept();
}
void PanelWidget::mouseDoubleClickEvent(QMouseEvent* e) {
  e->accept();
}
void PanelWidget::mouseMoveEvent(QMouseEvent* e) {
  e->accept();
}

void PanelWidget::resizeTo(int w, int h) {
  resize(w, h);
  // Inset by the border on each side and clamped at 0: a 1-pixel-wide bordered panel gives a
  // 0-wide client.
  client_->setGeometry(border_, border_, std::max(0, w - 2 * border_),
                       std::max(0, h - 2 * border_));
}

void PanelWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), filled_ ? QColor(192, 255, 192) : palette().color(QPalette::Button));
  if (border_) {
    p.setPen(Qt::black);
    // A 1-pixel pen's drawRect covers one pixel beyond the rectangle's width and height, hence the
    // -1s.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

PictureSurface::PictureSurface(QWidget* parent) : QWidget(parent) {}

void PictureSurface::setPicture(const Image* image) {
  image_ = image;
  update();
}

void PictureSurface::paintEvent(QPaintEvent* e) {
  if (!image_) return;
  QPainter p(this);
  // Wrapped anew on each paint, so a changed image is read as it is now.
  const QImage img = wrap(*image_);
  // The core's pixels carry no alpha (0x00RRGGBB): on the translucent window
  // they are made opaque, or a compositor would show them see-through.
  const bool translucent = window()->testAttribute(Qt::WA_TranslucentBackground);
  for (const QRect& r : e->region()) {
    if (translucent)
      p.drawImage(r.topLeft(), img.copy(r).convertToFormat(QImage::Format_ARGB32));
    else
      p.drawImage(r.topLeft(), img, r);
  }
  // At a device pixel ratio of 1 the printed pixels are already the screen's, so there is nothing
  // to reprint.
  if (texts_ && devicePixelRatioF() > 1) texts_->paint(p, *image_);
}

// A print is whole only while its pixels still equal the ones it left; anything drawn over it
// since makes it fail.
bool PrintedTexts::intact(const Print& print) {
  const QImage now = wrap(*print.image).copy(print.rect);
  return now == print.after;
}

QImage PrintedTexts::background(const Image& image, const QRect& rect) const {
  QImage out = wrap(image).copy(rect);
  // A text printed again where it stands (a title on every row) leaves its
  // old pixels under the new print: take them away.
  QPainter p(&out);
  // The saved pixels of each whole, overlapping print are put back in the order the prints were
  // added.
  for (const Print& old : prints_)
    if (old.image == &image && old.rect.intersects(rect) && intact(old))
      p.drawImage(old.rect.topLeft() - rect.topLeft(), old.before);
  return out;
}

void PrintedTexts::add(Print print) {
  // One that the new print overlaps is no longer whole.
  std::erase_if(prints_, [&](const Print& old) {
    return old.image == print.image && old.rect.intersects(print.rect);
  });
  // At 96 the oldest goes before the new one is added.
  if (prints_.size() >= kLimit) prints_.erase(prints_.begin());
  prints_.push_back(std::move(print));
}

void PrintedTexts::paint(QPainter& p, const Image& image) const {
  for (const Print& t : prints_) {
    // A print drawn over since is skipped, so the reprint never covers newer pixels.
    if (t.image != &image || !intact(t)) continue;
    p.save();
    // Clipped to the print's pixels: its saved background hides the scaled-up text, then the text
    // is drawn again at the screen's resolution.
    p.setClipRect(t.rect);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawImage(t.rect.topLeft(), t.before);
    p.setFont(t.font);
    p.setPen(t.colour);
    p.drawText(t.baseline, t.text);
    p.restore();
  }
}

void PictureSurface::mousePressEvent(QMouseEvent* e) {
  // Ignored, the press goes on to the parent widget.
  if (!press_) return e->ignore();
  press_(buttonNumber(e->button()), e->position().toPoint());
}
void PictureSurface::mouseDoubleClickEvent(QMouseEvent* e) {
  // Only the left button double-clicks; another button's second press is a press.
  if (e->button() != Qt::LeftButton) return mousePressEvent(e);
  if (!dbl_) return e->ignore();
  dbl_();
}

void PictureSurface::wheelEvent(QWheelEvent* e) {
  if (!wheel_) return e->ignore();
  // Counts in eighths of a degree, 120 to a notch. Deltas of 40, 40 and 50 make 130: one notch
  // with 10 left over; -130 gives -1 with -10 left over.
  wheelRest_ += e->angleDelta().y();
  const int notches = wheelRest_ / 120;
  wheelRest_ -= notches * 120;
  if (notches) wheel_(notches);
}

namespace {

class FittingDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem fitted(option);
    initStyleOption(&fitted, index);
    const QStyle* style = fitted.widget ? fitted.widget->style() : nullptr;
    // The text margin Qt's item views keep on each side.
    const int margin =
        style ? style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, fitted.widget) + 1 : 3;
    // The width left for text once the view's margin is taken off both sides.
    const int room = fitted.rect.width() - 2 * margin;
    const int wide = QFontMetrics(fitted.font).horizontalAdvance(fitted.text);
    constexpr int kNarrowest = 60;  // percent: narrower is no longer read at a glance
    // Stretch is in percent: a room of 200 for text 250 wide gives 80; text 500 wide would give
    // 40, raised to 60. With no room left the font is not touched.
    if (room > 0 && wide > room) fitted.font.setStretch(std::max(kNarrowest, room * 100 / wide));
    QStyledItemDelegate::paint(painter, fitted, index);
  }
};

}  // namespace

FittingList::FittingList(QWidget* parent) : QListWidget(parent) {
  // With scrolling and eliding both off, the delegate's condensing is what makes a long line fit.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTextElideMode(Qt::ElideNone);
  setItemDelegate(new FittingDelegate(this));
}

}  // namespace pet::qt
