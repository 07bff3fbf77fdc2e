// How a line is shown: display times from code points, inner voice wrapped in
// full-width parentheses exactly once, and the choice of the start-up line.

#include <array>
#include <filesystem>

#include <gtest/gtest.h>

#include <QString>

#include "core/json_file.h"
#include "core/recovery_status.h"
#include "core/text.h"
#include "gui/speech.h"

namespace nuobobo::gui {
namespace {

TEST(SpokenLine, DisplayTimeGrowsWithTheCharactersBetweenItsBounds) {
  struct Case {
    const char16_t* text;
    bool inner;
    double seconds;
  };
  // The expected times follow 1.9 s plus 0.18 s per character, held between 2.9 and 5.4. Five
  // characters would give 2.8 and are raised to 2.9; six give 2.98; nineteen give 5.32; twenty
  // would give 5.5 and are cut to 5.4. Six fish are twelve UTF-16 units, yet must give the time of
  // six. The last case counts its parentheses, so 8 characters give 3.34.
  constexpr std::array cases{
      Case{u"好", false, 2.9},
      Case{u"你好呀呀呀", false, 2.9},                    // 5
      Case{u"你好呀呀呀呀", false, 2.98},                  // 6
      Case{u"一二三四五六七八九十一二三四五六七八九", false, 5.32},  // 19
      Case{u"一二三四五六七八九十一二三四五六七八九十", false, 5.4},  // 20
      Case{u"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十", false, 5.4},
      // A character outside the basic plane (a surrogate pair) counts once.
      Case{u"🐟🐟🐟🐟🐟🐟", false, 2.98},
      // Inner voice: the parentheses never count, whether given or added.
      Case{u"你好呀呀呀呀", true, 2.98},
      Case{u"（你好呀呀呀呀）", true, 2.98},
      Case{u"（一二三四五六七八九十一二三四五六七八九）", true, 5.32},
      // A spoken line keeps its parentheses as part of what is said.
      Case{u"（你好呀呀呀呀）", false, 3.34},
  };
  for (const Case& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    // The times are sums of decimal fractions that binary doubles cannot hold exactly, hence a
    // tolerance instead of equality.
    EXPECT_NEAR(SpokenLine::of(text, c.inner).display_seconds, c.seconds, 1e-9)
        << text.toStdString() << (c.inner ? " (inner)" : "");
  }
}

TEST(SpokenLine, InnerVoiceIsWrappedExactlyOnce) {
  struct Case {
    const char16_t* text;
    bool inner;
    const char16_t* shown;
  };
  // Only a full-width pair, one at each end, counts as already wrapped. An empty pair qualifies
  // and stays as it is, while ASCII parentheses are ordinary text and get a pair around them.
  // Spoken lines pass through unchanged.
  constexpr std::array cases{
      Case{u"想吃小虾米。", true, u"（想吃小虾米。）"},
      Case{u"（想吃小虾米。）", true, u"（想吃小虾米。）"},
      Case{u"（想吃小虾米。", true, u"（（想吃小虾米。）"},  // half a pair is part of the line
      Case{u"想吃小虾米。）", true, u"（想吃小虾米。））"},
      Case{u"（）", true, u"（）"},
      Case{u"(ascii)", true, u"（(ascii)）"},
      Case{u"想吃小虾米。", false, u"想吃小虾米。"},
      Case{u"（想吃小虾米。）", false, u"（想吃小虾米。）"},
  };
  for (const Case& c : cases) {
    const SpokenLine line = SpokenLine::of(QString::fromUtf16(c.text), c.inner);
    // Compared as UTF-8 strings so that a failure prints readable text.
    EXPECT_EQ(line.shown.toStdString(), QString::fromUtf16(c.shown).toStdString());
    // The flag reports what the caller asked for, not whether parentheses were found in the text.
    EXPECT_EQ(line.inner, c.inner);
  }
}

// Every shipped inner-voice line, as the bubble shows it.
TEST(SpokenLine, ShippedInnerVoiceLinesShowOnePairOfParentheses) {
  const core::Json file = core::read_json_object(std::filesystem::path(NUOBOBO_SOURCE_DIR) /
                                                 "assets/dialogue/inner_voice.json");
  // Stops the test here, because the loop below indexes a const object, which cannot create a
  // missing key.
  ASSERT_TRUE(file.contains("lines"));
  int lines = 0;
  for (const auto& [personality, list] : file["lines"].items()) {
    for (const auto& entry : list) {
      const QString text = QString::fromStdString(entry.get<std::string>());
      const SpokenLine line = SpokenLine::of(text, true);
      EXPECT_TRUE(line.shown.startsWith(u"（") && line.shown.endsWith(u"）")) << line.shown.toStdString();
      // A shipped line may come with or without its own pair; this catches a second one added on
      // top.
      EXPECT_FALSE(line.shown.startsWith(u"（（") || line.shown.endsWith(u"））")) << line.shown.toStdString();
      // Takes off the two parentheses: 8 code points shown leave 6, which must last 2.98 s.
      const qsizetype bare = core::code_point_count(line.shown) - 2;
      EXPECT_DOUBLE_EQ(line.display_seconds, SpokenLine::display_seconds_for(bare)) << line.shown.toStdString();
      ++lines;
    }
  }
  // Guards against an empty or nearly empty list, with which the checks in the loop would pass
  // without testing much.
  EXPECT_GT(lines, 20);
}

TEST(StartupLine, TheFirstCaseThatAppliesIsSaid) {
  struct Case {
    core::RecoveryStatus status;
    bool first_today;
    StartupLine expected;
    std::optional<QString> situation;
  };
  // Cases overlap on purpose to fix the order: safe mode wins over a recovered crash, which wins
  // over the first start of the day. The first row has all three conditions set and must still
  // give SAFE_MODE; the second shows that safe mode needs no crash.
  const std::array cases{
      Case{{.unclean_exit = true, .consecutive_crashes = 2, .safe_mode = true}, true, StartupLine::SAFE_MODE,
           QStringLiteral("safe_mode")},
      Case{{.unclean_exit = false, .consecutive_crashes = 0, .safe_mode = true}, false, StartupLine::SAFE_MODE,
           QStringLiteral("safe_mode")},
      Case{{.unclean_exit = true, .consecutive_crashes = 1, .safe_mode = false}, true, StartupLine::RECOVERED,
           QStringLiteral("recovered")},
      Case{{}, true, StartupLine::FIRST_TODAY, QStringLiteral("first_today")},
      Case{{}, false, StartupLine::RELATIONSHIP, std::nullopt},
  };
  for (const Case& c : cases) {
    const StartupLine line = startup_line_for(c.status, c.first_today);
    EXPECT_EQ(line, c.expected);
    // RELATIONSHIP is the fallback and has no routine situation, so an empty optional is the
    // expected result there.
    EXPECT_EQ(routine_situation(line), c.situation);
  }
}

}  // namespace
}  // namespace nuobobo::gui
