/*
 * Checks the helpers for comparing text without regard to case and for counting code points.
 */
#include <gtest/gtest.h>

#include "core/text.h"

using namespace nuobobo::core;

TEST(Text, FullCaseFoldingAndTrim) {
  // Full folding turns ß into "ss"; plain lower-casing would not.
  EXPECT_EQ(comparison_key(u"  Straße\t"), comparison_key(u"STRASSE"));
  EXPECT_EQ(comparison_key(u" Code.EXE "), QStringLiteral("code.exe"));
  EXPECT_EQ(case_folded(u"ΣΑΣ"), case_folded(u"σας"));
  EXPECT_EQ(comparison_key(u""), QString());
}

TEST(Text, CodePointsCountSurrogatePairsOnce) {
  EXPECT_EQ(code_point_count(u"糯波波"), 3);
  // The emoji takes two UTF-16 units.
  EXPECT_EQ(code_point_count(QString::fromUtf8("a😀b")), 3);
  EXPECT_EQ(code_point_count(u""), 0);
}
