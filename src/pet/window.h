#pragma once

#include <optional>

#include <QWidget>

#include "app/paths.h"
#include "app/recovery.h"
#include "core/json_file.h"

class QCloseEvent;

namespace nuobobo::settings {
class ConfigManager;
}

namespace nuobobo::pet {

// The transparent, frameless, always-on-top tool window the pet lives in.
// Start-up builds exactly one, after the settings and crash recovery are
// ready; the window keeps the settings store it is given (owned by start-up)
// and is shown at the end of construction.
class PetWindow final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int BUBBLE_HEIGHT = 66;
  static constexpr int MARGIN = 4;
  static constexpr int BASE_SPRITE_HEIGHT = 340;

  // A missing recovery status means a clean start.
  PetWindow(app::AppPaths paths, settings::ConfigManager& config,
            std::optional<app::RecoveryStatus> recovery_status = std::nullopt);
  ~PetWindow() override;

  const app::AppPaths& paths() const { return paths_; }
  settings::ConfigManager& config() const { return config_; }
  const app::RecoveryStatus& recovery_status() const { return recovery_status_; }
  int current_height() const { return current_height_; }

  // The single-instance activation: shown, raised and activated, also when
  // hidden or minimised.
  void activate_from_shortcut();

  // Stands the pet on the bottom of the work area of the screen it is on,
  // with x kept inside that screen.
  void snap_into_screen();

  // Writes the window position into the settings and saves them once.
  void save_snapshot();

  // Saves and quits the application.
  void quit_app();

  // Display height for a size multiplier, rounded to whole pixels.
  static int _height_for_size(double multiplier);
  // The size level (0.55, 0.7 or 0.9) a stored value stands for; 0.7 for
  // anything that is not a number within 0.01 of a level.
  static double _normalized_size(const core::Json& value);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void _resize_window();
  void _restore_position();

  app::AppPaths paths_;
  settings::ConfigManager& config_;
  app::RecoveryStatus recovery_status_;
  int current_height_ = 0;
  bool _hidden_by_fullscreen = false;
  bool quitting_ = false;
};

}  // namespace nuobobo::pet
