// Clicks only where the pet is painted, and click-through, with real clicks
// (xdotool) over a real X client that reports the presses it gets.
#include <array>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QRasterWindow>

#include <gtest/gtest.h>

#include "platform/x11.h"
#include "unit/platform/x11_display.h"

namespace nuobobo::platform {
namespace {

using testing::XClient;
using testing::wait_until;
using testing::xdotool;

constexpr int PET_X = 250;
constexpr int PET_Y = 250;
constexpr int PET_SIZE = 200;

// A frameless window on top, painted like the pet: an opaque disc with
// transparent corners. Counts the presses it receives.
class PetLikeWindow final : public QRasterWindow {
 public:
  PetLikeWindow() : image_(PET_SIZE, PET_SIZE, QImage::Format_ARGB32_Premultiplied) {
    image_.fill(Qt::transparent);
    QPainter painter(&image_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(240, 200, 120));
    painter.drawEllipse(QPoint(PET_SIZE / 2, PET_SIZE / 2), 80, 80);
    setFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    setTitle(QStringLiteral("pet-like window"));
    setGeometry(PET_X, PET_Y, PET_SIZE, PET_SIZE);
  }

  // The painted pixels, as the pet window hands them to the seam.
  std::vector<ScreenRect> painted() const {
    const std::span<const std::uint32_t> pixels(reinterpret_cast<const std::uint32_t*>(image_.constBits()),
                                                static_cast<std::size_t>(PET_SIZE * PET_SIZE));
    return painted_rects(pixels, PET_SIZE, PET_SIZE);
  }
  WindowHandle handle() const { return static_cast<WindowHandle>(winId()); }
  int presses() const { return presses_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), height()), QColor(20, 20, 20));
    painter.drawImage(0, 0, image_);
  }
  void mousePressEvent(QMouseEvent* event) override {
    ++presses_;
    event->accept();
  }

 private:
  QImage image_;
  int presses_ = 0;
};

class X11Input : public ::testing::Test {
 protected:
  void SetUp() override {
    x_ = testing::application_connection();
    ASSERT_NE(x_, nullptr);
    input_ = x11_window_input(x_);
    ASSERT_NE(input_, nullptr);
    // The window beneath: undecorated, so its area is exactly where asked.
    below_ = XClient::test_window(x_, {QStringLiteral("--clicks"), QStringLiteral("--undecorated"),
                                       QStringLiteral("--geometry"), QStringLiteral("500x500+100+100")});
    ASSERT_NE(below_->window(), 0u);
    pet_.show();
    ASSERT_TRUE(wait_until([&] {
      return pet_.isExposed() && x_->frame_rect(static_cast<xcb_window_t>(pet_.winId())) ==
                                     X11Rect{PET_X, PET_Y, PET_X + PET_SIZE, PET_Y + PET_SIZE};
    }));
  }

  // Clicks at (x, y) and tells who got the press: the pet-like window, the
  // window beneath, or (after a while) neither.
  enum class Receiver { PET, BELOW, NONE };
  Receiver click(int x, int y) {
    const int pet_before = pet_.presses();
    const auto below_before = below_->lines_starting(QStringLiteral("press ")).size();
    EXPECT_TRUE(testing::click_at(x, y));
    Receiver receiver = Receiver::NONE;
    wait_until(
        [&] {
          if (pet_.presses() > pet_before) {
            receiver = Receiver::PET;
          } else if (below_->lines_starting(QStringLiteral("press ")).size() > below_before) {
            receiver = Receiver::BELOW;
          }
          return receiver != Receiver::NONE;
        },
        std::chrono::seconds(5));
    return receiver;
  }

  std::shared_ptr<X11Connection> x_;
  std::shared_ptr<WindowInput> input_;
  std::unique_ptr<XClient> below_;
  PetLikeWindow pet_;
};

constexpr int CENTRE_X = PET_X + PET_SIZE / 2;
constexpr int CENTRE_Y = PET_Y + PET_SIZE / 2;
constexpr int CORNER_X = PET_X + 6;
constexpr int CORNER_Y = PET_Y + 6;

TEST_F(X11Input, WithoutARegionTheWholeWindowTakesClicks) {
  EXPECT_EQ(click(CORNER_X, CORNER_Y), Receiver::PET);
  EXPECT_EQ(click(CENTRE_X, CENTRE_Y), Receiver::PET);
}

TEST_F(X11Input, ClickOnATransparentPixelReachesTheWindowBeneath) {
  ASSERT_TRUE(input_->set_input_region(pet_.handle(), pet_.painted()));
  EXPECT_EQ(click(CORNER_X, CORNER_Y), Receiver::BELOW);
  EXPECT_EQ(click(CENTRE_X, CENTRE_Y), Receiver::PET);
}

TEST_F(X11Input, ClickThroughPassesEveryClickAndOffAgainThePetTakesThem) {
  ASSERT_TRUE(input_->set_input_region(pet_.handle(), pet_.painted()));
  const WId native = pet_.winId();
  ASSERT_TRUE(input_->can_click_through());

  ASSERT_TRUE(input_->set_click_through(pet_.handle(), true));
  EXPECT_EQ(click(CENTRE_X, CENTRE_Y), Receiver::BELOW);
  // A new region while click-through is on does not take clicks again.
  const std::array whole = {ScreenRect{0, 0, PET_SIZE, PET_SIZE}};
  ASSERT_TRUE(input_->set_input_region(pet_.handle(), whole));
  EXPECT_EQ(click(CENTRE_X, CENTRE_Y), Receiver::BELOW);

  ASSERT_TRUE(input_->set_click_through(pet_.handle(), false));
  EXPECT_EQ(click(CENTRE_X, CENTRE_Y), Receiver::PET);
  // Switched live: the same native window, still shown.
  EXPECT_EQ(pet_.winId(), native);
  EXPECT_TRUE(pet_.isVisible());
  EXPECT_FALSE(pet_.flags().testFlag(Qt::WindowTransparentForInput));
}

TEST_F(X11Input, AfterClickThroughTheRegionHoldsAgain) {
  ASSERT_TRUE(input_->set_input_region(pet_.handle(), pet_.painted()));
  ASSERT_TRUE(input_->set_click_through(pet_.handle(), true));
  ASSERT_TRUE(input_->set_click_through(pet_.handle(), false));
  EXPECT_EQ(click(CORNER_X, CORNER_Y), Receiver::BELOW);
  EXPECT_EQ(click(CENTRE_X, CENTRE_Y), Receiver::PET);
}

TEST_F(X11Input, LeftButtonStateComesFromTheServer) {
  // Pressed over the window beneath, the press never reaches this program,
  // yet the server tells the button is down.
  ASSERT_TRUE(input_->set_input_region(pet_.handle(), pet_.painted()));
  ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(CORNER_X), QString::number(CORNER_Y)}));
  EXPECT_EQ(input_->left_button_down(), std::optional<bool>(false));
  ASSERT_TRUE(xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
  EXPECT_EQ(input_->left_button_down(), std::optional<bool>(true));
  ASSERT_TRUE(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
  EXPECT_EQ(input_->left_button_down(), std::optional<bool>(false));
}

}  // namespace
}  // namespace nuobobo::platform
