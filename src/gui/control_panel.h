#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

#include "animation/action.h"

class QCheckBox;
class QLabel;
class QToolButton;

namespace nuobobo::gui {

// What the panel reports, one operation per control. Every one is required:
// constructing a panel with an empty callback throws std::invalid_argument.
struct PanelCallbacks {
  std::function<void(const QString& mode)> on_mode;  // "wander", "follow", "still"
  std::function<void(double size)> on_size;          // 0.55, 0.7, 0.9
  std::function<void()> on_feed;
  std::function<void()> on_say;
  std::function<void()> on_snap;
  std::function<void(bool enabled)> on_awareness;
  std::function<void(bool enabled)> on_read_window_title;
  std::function<void(bool enabled)> on_idle_detection;
  std::function<void(bool enabled)> on_topmost;
  std::function<void(bool enabled)> on_fullscreen_hide;
  std::function<void(bool enabled)> on_passthrough;
  std::function<void(bool enabled)> on_autostart;
  std::function<void(const QString& level)> on_activity_level;  // "calm", "balanced", "lively"
  std::function<void(double speed)> on_walk_speed;              // 64.0, 82.0, 104.0
  std::function<void(bool enabled)> on_reduced_motion;
  std::function<void(bool enabled)> on_hover_pause;
  std::function<void(bool enabled)> on_desktop_surfaces;
  std::function<void(const QString& action)> on_action;  // a PetAction value string
  std::function<void()> on_hide;
  std::function<void()> on_privacy;
  std::function<void()> on_quit;
};

// The values the pet window pushes into the panel with `sync`.
struct PanelValues {
  QString mode;  // "wander", "follow" or "still"; anything else leaves the row
  double size = 0.0;
  bool awareness = false;
  bool read_window_title = false;
  bool idle_detection = false;
  bool topmost = false;
  bool fullscreen_hide = false;
  bool passthrough = false;
  bool autostart = false;
  QString activity_level;  // "calm", "balanced" or "lively"; anything else leaves the row
  double walk_speed = 0.0;
  bool reduced_motion = false;
  bool hover_pause = false;
  bool desktop_surfaces = false;
  QString state_name;

  bool operator==(const PanelValues&) const = default;
};

// The pet's compact control surface: a frameless, translucent tool window
// that opens beside the pet or at a point and stays open until it is hidden.
// Quick controls come first; the rest sits behind "更多设置". The panel keeps
// no settings: user actions go out through the callbacks, current values come
// in through `sync`, which fires no callback.
class PetControlPanel final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int PANEL_WIDTH = 258;

  explicit PetControlPanel(PanelCallbacks callbacks, QWidget* parent = nullptr);

  // Shows the controls' current values without calling any callback. A mode
  // or activity level that is none of the row's values leaves that row as it
  // was; size and walking speed select the nearest value (ties to the first).
  void sync(const PanelValues& values);

  // Opens beside the pet window's frame rectangle (screen coordinates) and
  // remembers it as the anchor.
  void popup_near_pet(const QRect& pet_frame);
  // Opens 12 px right and 12 px below a screen point, without an anchor.
  void popup_at(QPoint point);

  // Sizes the panel to its content at its fixed width, then places it beside
  // the anchor again, or without one keeps it inside its screen's area.
  void fit();

  bool expanded() const { return expanded_; }
  std::optional<QRect> anchor() const { return anchor_; }

 private:
  template <typename Value>
  struct Choice {
    QString text;
    Value value;
  };
  template <typename Value>
  using ChoiceButtons = std::vector<std::pair<Value, QToolButton*>>;

  QWidget* build_header();
  QWidget* build_quick_row();
  QWidget* build_footer();
  QWidget* build_advanced_section();
  QWidget* build_toggle_grid();
  QWidget* build_tools_row();

  QToolButton* quick_button(const QString& text, std::function<void()> on_click, QWidget* row);
  template <typename Value>
  QWidget* choice_row(const QString& name, const std::vector<Choice<Value>>& choices,
                      ChoiceButtons<Value>& buttons,
                      const std::function<void(const Value&)>& on_choice);

  void preview(animation::PetAction action);
  void toggle_expanded();
  void fit_to_content();
  void keep_in_place();

  PanelCallbacks callbacks_;

  ChoiceButtons<QString> mode_buttons_;
  ChoiceButtons<double> size_buttons_;
  ChoiceButtons<QString> activity_buttons_;
  ChoiceButtons<double> speed_buttons_;

  QCheckBox* awareness_ = nullptr;
  QCheckBox* read_window_title_ = nullptr;
  QCheckBox* idle_detection_ = nullptr;
  QCheckBox* topmost_ = nullptr;
  QCheckBox* fullscreen_hide_ = nullptr;
  QCheckBox* passthrough_ = nullptr;
  QCheckBox* autostart_ = nullptr;
  QCheckBox* reduced_motion_ = nullptr;
  QCheckBox* hover_pause_ = nullptr;
  QCheckBox* desktop_surfaces_ = nullptr;

  QLabel* state_label_ = nullptr;
  QToolButton* more_button_ = nullptr;
  QWidget* advanced_ = nullptr;

  bool expanded_ = false;
  std::optional<QRect> anchor_;
};

}  // namespace nuobobo::gui
