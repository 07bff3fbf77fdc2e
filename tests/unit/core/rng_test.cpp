/*
 * Checks that equal seeds give equal draws in [0, 1), then pins random() to one value to check the
 * draws derived from it.
 */
#include <gtest/gtest.h>

#include "core/rng.h"

using nuobobo::core::Rng;

TEST(Rng, SeededSequencesRepeatAndStayInRange) {
  Rng a(42);
  Rng b(42);
  for (int i = 0; i < 1000; ++i) {
    const double x = a.random();
    EXPECT_EQ(x, b.random());
    EXPECT_GE(x, 0.0);
    EXPECT_LT(x, 1.0);
  }
}

namespace {
class FixedRng final : public Rng {
 public:
  explicit FixedRng(double v) : Rng(1), v_(v) {}
  double random() override { return v_; }
 private:
  double v_;
};
}  // namespace

TEST(Rng, DerivedDrawsUseOneRandomEach) {
  FixedRng low(0.25);
  // 2 + 0.25 * (6 - 2) = 3; likewise index(4) gives 0.25 * 4 = 1.
  EXPECT_DOUBLE_EQ(low.uniform(2.0, 6.0), 3.0);
  EXPECT_TRUE(low.coin());
  EXPECT_EQ(low.index(4), 1u);
  FixedRng high(0.9999999999);
  EXPECT_FALSE(high.coin());
  EXPECT_EQ(high.index(3), 2u);
}
