/*
 * Builds the pet's window from the settings, places it on a screen and writes its position back
 * when the program ends. The constructor fixes the size first, since both the default position and
 * the snap to the screen's bottom depend on it. Shortcut activation brings the window back to the
 * front, and closing it goes through the same quit path as quit_app.
 */
#include "pet/window.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <string>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include "settings/config.h"

namespace nuobobo::pet {

namespace {

constexpr std::array<double, 3> SIZE_LEVELS{0.55, 0.7, 0.9};
constexpr double DEFAULT_SIZE = 0.7;

// Reads a number leniently: true counts as 1, and text may have white space around it. "0.7 "
// gives 0.7, while "0.7x" and text without a number give nothing.
std::optional<double> as_number(const core::Json& value) {
  if (value.is_boolean()) {
    return value.get<bool>() ? 1.0 : 0.0;
  }
  if (value.is_number()) {
    return value.get<double>();
  }
  if (value.is_string()) {
    const std::string text = value.get<std::string>();
    const char* begin = text.c_str();
    char* end = nullptr;
    const double parsed = std::strtod(begin, &end);
    if (end == begin) {
      return std::nullopt;
    }
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') {
      ++end;
    }
    if (*end != '\0') {
      return std::nullopt;
    }
    return parsed;
  }
  return std::nullopt;
}

bool is_whole_number(const core::Json& value) { return value.is_number_integer(); }

}  // namespace

PetWindow::PetWindow(app::AppPaths paths, settings::ConfigManager& config,
                     std::optional<app::RecoveryStatus> recovery_status)
    : QWidget(nullptr),
      paths_(std::move(paths)),
      config_(config),
      recovery_status_(recovery_status.value_or(app::RecoveryStatus{})) {
  // Flags are set before show(), because changing them on a visible window hides it.
  Qt::WindowFlags flags = Qt::FramelessWindowHint | Qt::Tool;
  if (config_.get("topmost", true) == core::Json(true)) {
    flags |= Qt::WindowStaysOnTopHint;
  }
  setWindowFlags(flags);
  setAttribute(Qt::WA_TranslucentBackground);
  setWindowTitle(QStringLiteral("糯波波桌宠"));

  current_height_ = _height_for_size(_normalized_size(config_.get("size", DEFAULT_SIZE)));
  _resize_window();

  _restore_position();
  show();
  // Runs after the position is restored and replaces its y, so a saved y serves mainly to pick the
  // screen.
  snap_into_screen();
}

PetWindow::~PetWindow() = default;

int PetWindow::_height_for_size(double multiplier) {
  // Rounding keeps a product that lands just below a whole number from losing a pixel; the levels
  // give 187, 238 and 306.
  return static_cast<int>(std::nearbyint(BASE_SPRITE_HEIGHT * multiplier));
}

double PetWindow::_normalized_size(const core::Json& value) {
  const std::optional<double> number = as_number(value);
  if (!number) {
    return DEFAULT_SIZE;
  }
  for (const double level : SIZE_LEVELS) {
    // The tolerance absorbs small rounding differences in stored values: 0.695 becomes 0.7, while
    // 0.72 falls through to the default. A NaN matches no level either.
    if (std::abs(*number - level) <= 0.01) {
      return level;
    }
  }
  return DEFAULT_SIZE;
}

void PetWindow::_resize_window() {
  // Without sprite frames the width is the body's height; the height already
  // leaves room for the bubble and the margins.
  const int horizontal_margin = static_cast<int>(current_height_ * 0.062) + 6;
  // At height 238 the side margin is 14 + 6 = 20, which makes the window 278 wide and 238 + 66 + 8
  // + 10 = 322 high.
  setFixedSize(current_height_ + 2 * horizontal_margin, current_height_ + BUBBLE_HEIGHT + 2 * MARGIN + 10);
}

void PetWindow::_restore_position() {
  const core::Json x = config_.get("x");
  const core::Json y = config_.get("y");
  // Both coordinates must be integers; if one is missing or fractional, the pair is dropped for
  // the default corner.
  if (is_whole_number(x) && is_whole_number(y)) {
    const auto to_int = [](const core::Json& value) {
      // Unsigned values get their own branch, because one above the signed 64-bit range would turn
      // negative in the other. Both branches limit the value to what int holds before the cast.
      if (value.is_number_unsigned()) {
        return static_cast<int>(std::min<std::uint64_t>(value.get<std::uint64_t>(), INT_MAX));
      }
      return static_cast<int>(std::clamp<std::int64_t>(value.get<std::int64_t>(), INT_MIN, INT_MAX));
    };
    move(to_int(x), to_int(y));
    return;
  }
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    return;
  }
  const QRect area = screen->availableGeometry();
  // QRect::right() is the last pixel inside, hence the + 1. On an area 1920 wide starting at 0, a
  // window 278 wide goes to x = 1562 and leaves 80 pixels free.
  move(area.right() - width() + 1 - 80, area.bottom() - height() + 1 - 60);
}

void PetWindow::snap_into_screen() {
  const QScreen* screen = QGuiApplication::screenAt(frameGeometry().center());
  // The centre can lie outside every screen, for instance after a monitor was unplugged.
  if (screen == nullptr) {
    screen = this->screen();
  }
  if (screen == nullptr) {
    screen = QGuiApplication::primaryScreen();
  }
  if (screen == nullptr) {
    return;
  }
  const QRect area = screen->availableGeometry();
  // A window wider than the area would put the upper limit below the lower one, which std::clamp
  // does not allow; it then sits at the left edge.
  const int max_x = std::max(area.left(), area.right() - width() + 1);
  move(std::clamp(x(), area.left(), max_x), area.bottom() - height() + 1);
}

void PetWindow::activate_from_shortcut() {
  _hidden_by_fullscreen = false;
  if (isMinimized()) {
    // Clears just the minimised bit and keeps the other states; show() alone would leave the
    // window minimised.
    setWindowState(windowState() & ~Qt::WindowMinimized);
  }
  show();
  raise();
  activateWindow();
}

void PetWindow::save_snapshot() {
  config_.set("x", x(), false);
  config_.set("y", y(), false);
  config_.save();
}

void PetWindow::quit_app() {
  if (quitting_) {
    return;
  }
  quitting_ = true;
  save_snapshot();
  // Quitting closes every window, this one included; that close is part of
  // this quit, not a second one.
  QCoreApplication::quit();
}

void PetWindow::closeEvent(QCloseEvent* event) {
  quit_app();
  event->accept();
}

}  // namespace nuobobo::pet
