#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include <QIcon>
#include <QObject>
#include <QSystemTrayIcon>

class QAction;
class QMenu;
class QWidget;

namespace nuobobo::gui {

// The tray icon: "icon.png" in the sprites folder; when that cannot be read,
// the small sizes beside it ("icons/icon_<size>.png"); empty when there is
// neither.
QIcon tray_icon(const std::filesystem::path& sprite_dir);

// The pet's icon in the notification area and its menu, in this order:
// "显示/隐藏", "打开快速控制", "暂停/启用环境感知", "检查更新", a separator,
// "退出". A right click on the icon opens the menu; the icon has no tooltip.
// Where the desktop has no notification area the icon is never seen, and the
// pet's own right-click panel is the way to its controls.
class PetTray final : public QObject {
  Q_OBJECT

 public:
  // What the entries do. An empty `check_updates` leaves "检查更新" doing
  // nothing; every other one is required (std::invalid_argument).
  struct Actions {
    std::function<void()> toggle_visible;
    std::function<void()> open_panel;
    std::function<void()> toggle_awareness;
    std::function<void()> check_updates;
    std::function<void()> quit;
    // A click on the icon, with its reason.
    std::function<void(QSystemTrayIcon::ActivationReason)> activated;
  };

  // The icon's parent is `owner` (the pet window); nothing is shown yet.
  PetTray(const QIcon& icon, Actions actions, QWidget* owner);
  ~PetTray() override;

  void show();
  void hide();

  QSystemTrayIcon& icon() const { return *icon_; }
  QMenu& menu() const { return *menu_; }
  // The update entry, which the update flow relabels.
  QAction* update_action() const { return update_action_; }

 private:
  Actions actions_;
  std::unique_ptr<QMenu> menu_;
  QSystemTrayIcon* icon_ = nullptr;
  QAction* update_action_ = nullptr;
};

}  // namespace nuobobo::gui
