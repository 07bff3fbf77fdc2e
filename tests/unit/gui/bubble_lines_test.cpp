// Line breaking of the speech bubble: marks stay with their neighbours, Latin
// words are not split where a space is near, a cut second line ends in "…"
// inside the width.
#include <QFont>
#include <QFontMetrics>
#include <QStringList>
#include <array>

#include <gtest/gtest.h>

#include "gui/bubble.h"
#include "gui/renderer.h"

namespace nuobobo::gui {
namespace {

const QString ELLIPSIS = QString::fromUtf8("…");
const QString CLOSING = QString::fromUtf8("，。、；：？！）」』】》…～,.;:?!)");
const QString OPENING = QString::fromUtf8("（「『【《“‘([");

QFontMetrics bubble_metrics() { return QFontMetrics(PetRenderer(66, 4).bubble_font()); }

struct Case {
  const char* name;
  const char* text;
  // The width limit: the advance of this text (a prefix that would cut the
  // line at the wrong place if the rules did not apply).
  const char* limit_of;
  // The expected lines; empty rows are unused.
  std::array<const char*, 2> lines;
};

const std::array<Case, 9> CASES = {{
    {"fits on one line", "你好呀", "你好呀你好呀", {"你好呀", nullptr}},
    {"a comma never starts the second line", "今天好开心，我们出去玩", "今天好开心",
     {"今天好开", "心，我们…"}},
    {"a full stop never starts the second line", "我在这里。你呢", "我在这里", {"我在这", "里。你呢"}},
    {"an opening bracket never ends the first line", "我想说（悄悄）", "我想说（", {"我想说", "（悄悄）"}},
    {"two closing marks travel together", "真的吗？！好耶好耶", "真的吗？", {"真的", "吗？！…"}},
    {"a Latin word breaks at the nearby space", "see you tomorrow", "see you tomo", {"see you", "tomorrow"}},
    {"Chinese then an English word", "一起写 code 吧", "一起写 co", {"一起写", "code 吧"}},
    {"a cut second line ends in an ellipsis", "一二三四五六七八九十", "一二三四",
     {"一二三四", "五六七…"}},
    {"the ellipsis follows the last whole word", "我们去 hello world again", "我们去 hel",
     {"我们去", "hello…"}},
}};

// What every breaking must keep, whatever the font.
void expect_well_formed(const QStringList& lines, const QFontMetrics& metrics, int limit) {
  ASSERT_LE(lines.size(), 2);
  for (const QString& line : lines) {
    SCOPED_TRACE(line.toStdString());
    ASSERT_FALSE(line.isEmpty());
    EXPECT_LE(metrics.horizontalAdvance(line), limit);
    EXPECT_FALSE(CLOSING.contains(line.front()) && line != ELLIPSIS) << "starts with a closing mark";
    const QString body = line.endsWith(ELLIPSIS) ? line.chopped(1) : line;
    EXPECT_TRUE(body.isEmpty() || !OPENING.contains(body.back())) << "ends with an opening mark";
    EXPECT_FALSE(line.front().isSpace() || line.back().isSpace());
  }
}

TEST(BubbleLines, BreakAtTheRightPlace) {
  const QFontMetrics metrics = bubble_metrics();
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.name);
    const int limit = metrics.horizontalAdvance(QString::fromUtf8(c.limit_of));
    const QStringList lines = break_bubble_lines(QString::fromUtf8(c.text), metrics, limit);
    QStringList expected;
    for (const char* line : c.lines) {
      if (line != nullptr) {
        expected.append(QString::fromUtf8(line));
      }
    }
    EXPECT_EQ(lines, expected);
    expect_well_formed(lines, metrics, limit);
  }
}

TEST(BubbleLines, EveryWidthKeepsTheRules) {
  // Lines as the pet speaks them, at every width from one character up.
  const QFontMetrics metrics = bubble_metrics();
  const std::array<const char*, 5> texts = {
      "你好呀～今天也要开心哦！（小声）你是最棒的。",
      "“糯波波”说：别熬夜，好吗？",
      "新版本 v1.2.3 已经准备好啦，要看看吗？",
      "GitHub 上的 pull request 都合并了吗？",
      "（今天吃什么呢，好纠结）",
  };
  for (const char* raw : texts) {
    const QString text = QString::fromUtf8(raw);
    for (int limit = metrics.horizontalAdvance(QString::fromUtf8("一一")); limit <= 260; limit += 3) {
      SCOPED_TRACE(std::string(raw) + " @" + std::to_string(limit));
      const QStringList lines = break_bubble_lines(text, metrics, limit);
      expect_well_formed(lines, metrics, limit);
      // The lines show the text from its start, in order; only a cut line
      // ends in the ellipsis, and only an uncut text is shown whole.
      ASSERT_FALSE(lines.isEmpty());
      const bool cut = lines.back().endsWith(ELLIPSIS);
      QString shown = lines.join(QString());
      if (cut) {
        shown.chop(1);
      }
      QString compact = text;
      compact.remove(QChar(u' '));
      shown.remove(QChar(u' '));
      EXPECT_TRUE(compact.startsWith(shown));
      EXPECT_EQ(shown == compact, !cut);
    }
  }
}

TEST(BubbleLines, ACharacterWiderThanTheLimitStillGetsItsLine) {
  const QFontMetrics metrics = bubble_metrics();
  EXPECT_EQ(break_bubble_lines(QString::fromUtf8("一二"), metrics, 1),
            (QStringList{QString::fromUtf8("一"), QString::fromUtf8("二")}));
  EXPECT_EQ(break_bubble_lines(QString::fromUtf8("一二三"), metrics, 1),
            (QStringList{QString::fromUtf8("一"), ELLIPSIS}));
  EXPECT_TRUE(break_bubble_lines(QString(), metrics, 100).isEmpty());
  EXPECT_TRUE(break_bubble_lines(QStringLiteral("   "), metrics, 100).isEmpty());
}

}  // namespace
}  // namespace nuobobo::gui
