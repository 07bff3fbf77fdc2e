/*
 * Loads the tray picture from disk and joins a tray icon to a menu whose entries run callbacks
 * handed in by the caller. The constructor checks those callbacks, then builds icon, menu and
 * signal connections, so later clicks go straight to the stored actions. The icon belongs to the
 * owner widget and the menu to PetTray, which is why destruction has to separate them.
 */
#include "gui/tray.h"

#include <stdexcept>
#include <string>

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QPixmap>
#include <QWidget>

namespace nuobobo::gui {
namespace {

QString qt_path(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

void require(const std::function<void()>& action, const char* name) {
  if (!action) {
    throw std::invalid_argument(std::string("PetTray needs the action ") + name);
  }
}

}  // namespace

QIcon tray_icon(const std::filesystem::path& sprite_dir) {
  QIcon icon;
  const QPixmap main(qt_path(sprite_dir / "icon.png"));
  if (!main.isNull()) {
    icon.addPixmap(main);
    return icon;
  }
  const QDir small(qt_path(sprite_dir / "icons"));
  // Sorting is by text, so icon_128.png comes before icon_16.png.
  const QStringList names = small.entryList({QStringLiteral("icon_*.png")}, QDir::Files, QDir::Name);
  for (const QString& name : names) {
    const QPixmap pixmap(small.filePath(name));
    if (!pixmap.isNull()) {
      icon.addPixmap(pixmap);
    }
  }
  return icon;
}

PetTray::PetTray(const QIcon& icon, Actions actions, QWidget* owner)
    : QObject(owner), actions_(std::move(actions)), menu_(std::make_unique<QMenu>()) {
  // Tests the member, since the parameter has been moved from; a throw here comes before any icon
  // is attached to the owner.
  require(actions_.toggle_visible, "toggle_visible");
  require(actions_.open_panel, "open_panel");
  require(actions_.toggle_awareness, "toggle_awareness");
  require(actions_.quit, "quit");
  if (!actions_.activated) {
    throw std::invalid_argument("PetTray needs the action activated");
  }

  icon_ = new QSystemTrayIcon(icon, owner);

  const auto entry = [this](const QString& text, const std::function<void()>& run) {
    QAction* action = menu_->addAction(text);
    // Calling an empty std::function throws std::bad_function_call, so an entry without an action
    // stays unconnected.
    if (run) {
      // Captures a copy, because the reference parameter may not outlive this call.
      connect(action, &QAction::triggered, this, [run] { run(); });
    }
    return action;
  };
  entry(QStringLiteral("显示/隐藏"), actions_.toggle_visible);
  entry(QStringLiteral("打开快速控制"), actions_.open_panel);
  entry(QStringLiteral("暂停/启用环境感知"), actions_.toggle_awareness);
  update_action_ = entry(QStringLiteral("检查更新"), actions_.check_updates);
  menu_->addSeparator();
  entry(QStringLiteral("退出"), actions_.quit);

  // setContextMenu takes no ownership, so menu_ keeps the menu alive.
  icon_->setContextMenu(menu_.get());
  connect(icon_, &QSystemTrayIcon::activated, this,
          [this](QSystemTrayIcon::ActivationReason reason) { actions_.activated(reason); });
}

PetTray::~PetTray() {
  // The icon goes with its owner; the menu it points to must not go first.
  if (icon_ != nullptr) {
    // This body runs before menu_ is destroyed, so the icon lets go of a menu that still exists.
    icon_->setContextMenu(nullptr);
  }
}

void PetTray::show() { icon_->show(); }

void PetTray::hide() { icon_->hide(); }

}  // namespace nuobobo::gui
