#pragma once

#include <functional>

#include <QString>
#include <QWidget>

class QPaintEvent;

namespace nuobobo::gui {

// The small row of food buttons that pops up above the pet. Picking a food
// calls the pick callback with its name and leaves the panel open (the pet
// window hides it); the close button hides it.
class FoodPanel final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int PANEL_WIDTH = 336;
  static constexpr int PANEL_HEIGHT = 66;
  static constexpr int GAP_ABOVE = 10;  // between the panel's bottom edge and the anchor

  using PickCallback = std::function<void(const QString& food)>;

  explicit FoodPanel(PickCallback on_pick, QWidget* parent = nullptr);

  // Centres the panel horizontally on x with its bottom edge 10 px above y,
  // shows it and raises it.
  void popup_at(double x, double y);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  PickCallback on_pick_;
};

}  // namespace nuobobo::gui
