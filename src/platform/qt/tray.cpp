#include "platform/qt/tray.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <utility>

#include "platform/qt/autostart.h"
#include "platform/qt/qt_platform.h"
#include "shell/form2.h"

namespace pet::qt {

namespace {

// Told once in a GNOME session without the program's extension, and again
// from the tray menu.
constexpr const char* kExtensionHint =
    "GNOME の Wayland セッションでは、ポインタがほかのウィンドウの上にあるとき、ペットには"
    "その場所がわかりません。もこぽんの GNOME Shell 拡張機能を有効にすると、ペットはどの"
    "ウィンドウの上でもポインタを追いかけ、全画面のプログラムをよけます（「拡張機能」アプリか"
    "「gnome-extensions enable deskpet@deskpet.github.io」で。入れたばかりなら、Wayland では"
    "ログインし直してから）。";

QString tooltip(int16_t count) {
  return QStringLiteral("もこぽん（%1匹）").arg(count);
}

QIcon fallbackIcon() {
  QPixmap pm(32, 32);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(255, 236, 200));
  p.setPen(QColor(120, 90, 60));
  p.drawEllipse(3, 3, 26, 26);
  return QIcon(pm);
}

}  // namespace

Tray::Tray(QtPlatform& platform, Form2& form, const Autostart& autostart, std::string folder,
           Hooks hooks)
    : platform_(platform),
      form_(form),
      autostart_(autostart),
      folder_(std::move(folder)),
      hooks_(std::move(hooks)) {
  build();
}

Tray::~Tray() = default;

void Tray::requestPanel(int16_t request) {
  hooks_.wake();
  form_.requestPanel(request);
}

void Tray::build() {
  QAction* openList = menu_.addAction(QStringLiteral("一覧を開く"));
  QAction* showInfo = menu_.addAction(QStringLiteral("情報を表示"));
  QObject::connect(openList, &QAction::triggered, [this] { requestPanel(kSlotListRequest); });
  QObject::connect(showInfo, &QAction::triggered, [this] { requestPanel(kInformationRequest); });
  menu_.addSeparator();
  // Hiding is for now only: every start shows the pets.
  QAction* hidePets = menu_.addAction(QStringLiteral("ペットを隠す"));
  QObject::connect(hidePets, &QAction::triggered, [this, hidePets] {
    hooks_.wake();
    platform_.setPetsHidden(!platform_.petsHidden());
    hidePets->setText(platform_.petsHidden() ? QStringLiteral("ペットを表示")
                                             : QStringLiteral("ペットを隠す"));
  });
  QAction* everyMonitor = menu_.addAction(QStringLiteral("すべての画面で遊ぶ"));
  everyMonitor->setCheckable(true);
  everyMonitor->setChecked(platform_.everyMonitor());
  QObject::connect(everyMonitor, &QAction::triggered, [this](bool on) {
    hooks_.wake();
    platform_.setEveryMonitor(on);
    form_.screenChanged();
    if (!hooks_.keepEveryMonitor(on)) platform_.reportProblem("設定を保存できませんでした。");
  });
  QAction* atLogin = menu_.addAction(QStringLiteral("ログイン時に起動"));
  atLogin->setCheckable(true);
  QObject::connect(atLogin, &QAction::triggered, [this, atLogin](bool on) {
    if (on && !autostart_.writable())
      platform_.reportProblem("データフォルダ「" + folder_ +
                              "」は改行などを含むので、ログイン時に起動する設定に書けません。");
    else if (!autostart_.setEnabled(on))
      platform_.reportProblem(on ? "ログイン時に起動する設定を書き込めませんでした。"
                                 : "ログイン時に起動する設定を消せませんでした。");
    atLogin->setChecked(autostart_.enabled());
  });
  // The GNOME hint again, for as long as the extension is missing.
  QAction* extensionHint = menu_.addAction(QStringLiteral("GNOME Shell 拡張機能について"));
  extensionHint->setVisible(false);
  QObject::connect(extensionHint, &QAction::triggered, [this] { tellExtensionHint(); });
  menu_.addSeparator();
  QObject::connect(menu_.addAction(QStringLiteral("保存して終了")), &QAction::triggered, [this] {
    hooks_.wake();
    form_.requestQuit();
  });
  // The menu shows each item as it is when it opens.
  QObject::connect(&menu_, &QMenu::aboutToShow, [=, this] {
    openList->setEnabled(!form_.panelRequestsWait());
    showInfo->setEnabled(!form_.panelRequestsWait());
    atLogin->setChecked(autostart_.enabled());
    extensionHint->setVisible(platform_.lacksShellExtension());
  });
}

void Tray::check() {
  if (icon_) {
    if (!platform_.icon().isNull() && icon_->icon().cacheKey() != platform_.icon().cacheKey())
      icon_->setIcon(platform_.icon());
    return;
  }
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
  icon_ = std::make_unique<QSystemTrayIcon>();
  icon_->setIcon(platform_.icon().isNull() ? fallbackIcon() : platform_.icon());
  shownCount_ = form_.state().petCount;
  icon_->setToolTip(tooltip(shownCount_));
  icon_->setContextMenu(&menu_);
  QObject::connect(icon_.get(), &QSystemTrayIcon::activated,
                   [this](QSystemTrayIcon::ActivationReason r) {
                     if (r == QSystemTrayIcon::Trigger && !form_.panelRequestsWait())
                       requestPanel(kSlotListRequest);
                   });
  icon_->show();
  // The double-click on a pet stays the way to the slot list (the platform
  // takes it while no tray is said to be shown): a way that no tray can
  // take away.
}

void Tray::update() {
  if (icon_ && form_.state().petCount != shownCount_) {
    shownCount_ = form_.state().petCount;
    icon_->setToolTip(tooltip(shownCount_));
  }
}

void Tray::notice(std::string_view t, bool problem) {
  const QString text = QString::fromUtf8(t.data(), qsizetype(t.size()));
  if (icon_) {
    icon_->showMessage(QStringLiteral("もこぽん"), text,
                       problem ? QSystemTrayIcon::Warning : QSystemTrayIcon::Information,
                       problem ? 30000 : 10000);
    return;
  }
  // Without a tray, the evolution on the desktop says the news all.
  if (!problem) return;
  // A small window that does not stop the pets. (Not kept on top: a second
  // topmost window above the overlay stays unpainted on X; it opens clear of
  // the panels instead.)
  auto* box =
      new QMessageBox(QMessageBox::Warning, QStringLiteral("もこぽん"), text, QMessageBox::Ok);
  box->setAttribute(Qt::WA_DeleteOnClose);
  // A message box is modal unless told otherwise: it would block every click
  // on the panels and pets until it is closed.
  box->setModal(false);
  // Above the middle, where the splash and the panels open.
  box->adjustSize();
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  box->move(screen.center().x() - box->width() / 2, screen.top() + screen.height() / 10);
  box->show();
}

void Tray::tellExtensionHint() {
  platform_.reportProblem(kExtensionHint);
}

}  // namespace pet::qt
