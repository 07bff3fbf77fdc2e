/*
 * Works out how strongly a speech bubble shows at a given moment and splits its text into lines
 * that fit. The fade follows from the two stored times, so no state has to be advanced between
 * frames. Line breaking works on code points, fills a line greedily by measured width, then moves
 * the break back for words and punctuation.
 */
#include "gui/bubble.h"

#include <algorithm>

#include <QFontMetrics>
#include <QStringView>

namespace nuobobo::gui {

bool Bubble::visible(double now) const { return !text.isEmpty() && now < until; }

double Bubble::opacity_at(double now) const {
  if (!visible(now)) {
    return 0.0;
  }
  if (appeared_at <= 0.0) {
    return 1.0;
  }
  // With appeared_at 10 and until 14, a now of 10.065 gives a fade-in of 0.5 and 13.9 gives a
  // fade-out of 0.5. Taking the smaller one means a bubble shorter than both ramps together starts
  // to fade out before it was fully opaque.
  const double fade_in = std::clamp((now - appeared_at) / FADE_IN_SECONDS, 0.0, 1.0);
  const double fade_out = std::clamp((until - now) / FADE_OUT_SECONDS, 0.0, 1.0);
  return std::min(fade_in, fade_out);
}

namespace {

// Marks that belong to the character before them.
bool is_closing(const QString& ch) {
  static const QString CLOSING = QString::fromUtf8("，。、；：？！）」』】》〉〕〗”’…～·,.;:?!)]}%~");
  return ch.size() == 1 && CLOSING.contains(ch.front());
}

// Marks that belong to the character after them.
bool is_opening(const QString& ch) {
  static const QString OPENING = QString::fromUtf8("（「『【《〈〔〖“‘([{");
  return ch.size() == 1 && OPENING.contains(ch.front());
}

bool is_space(const QString& ch) { return ch.size() == 1 && ch.front().isSpace(); }

// Letters and digits of Latin text (ASCII and Latin-1/Extended letters).
bool is_latin_word(const QString& ch) {
  if (ch.size() != 1) {
    return false;
  }
  const QChar c = ch.front();
  return c.unicode() < 0x250 && (c.isLetterOrNumber() || c == u'\'' || c == u'-');
}

QString joined(const QStringList& points, qsizetype from, qsizetype to) {
  QString out;
  for (qsizetype i = from; i < to; ++i) {
    out += points[i];
  }
  return out;
}

QString trimmed_right(QString s) {
  while (!s.isEmpty() && s.back().isSpace()) {
    s.chop(1);
  }
  return s;
}

}  // namespace

QStringList break_bubble_lines(const QString& text, const QFontMetrics& metrics, int limit) {
  constexpr int MAX_LINES = 2;
  QStringList points;
  // Splitting by code point keeps a surrogate pair, such as an emoji, in one piece. Such a piece
  // has size 2, so the size checks in the helpers above rule it out.
  for (const char32_t code_point : QStringView(text).toUcs4()) {
    points.append(QString::fromUcs4(&code_point, 1));
  }
  const qsizetype n = points.size();
  QStringList lines;
  qsizetype start = 0;
  while (lines.size() < MAX_LINES) {
    while (start < n && is_space(points[start])) {
      ++start;
    }
    if (start >= n) {
      break;
    }
    // As many characters as fit, and at least one.
    qsizetype end = start + 1;
    while (end < n && metrics.horizontalAdvance(joined(points, start, end + 1)) <= limit) {
      ++end;
    }
    if (end < n) {
      qsizetype at = end;
      if (is_latin_word(points[at - 1]) && is_latin_word(points[at])) {
        for (qsizetype s = at - 1; s > start && s >= at - LATIN_BREAK_REACH; --s) {
          if (is_space(points[s])) {
            at = s + 1;
            break;
          }
        }
      }
      // Keep closing marks with the character before them and opening marks
      // with the character after them.
      qsizetype moved = at;
      // Steps back over marks but leaves at least one character on the line. If the search ends at
      // a forbidden break too, the position found before it stays.
      while (moved - 1 > start && (is_closing(points[moved]) || is_opening(points[moved - 1]))) {
        --moved;
      }
      if (!is_closing(points[moved]) && !is_opening(points[moved - 1])) {
        at = moved;
      }
      end = at;
    }
    lines.append(trimmed_right(joined(points, start, end)));
    start = end;
  }
  // Trailing spaces alone do not count as leftover text, so they bring no ellipsis.
  bool left_over = false;
  for (qsizetype i = start; i < n; ++i) {
    left_over = left_over || !is_space(points[i]);
  }
  if (left_over && !lines.isEmpty()) {
    const QString ellipsis = QString::fromUtf8("…");
    QStringList last;
    for (const char32_t code_point : QStringView(lines.back()).toUcs4()) {
      last.append(QString::fromUcs4(&code_point, 1));
    }
    // With a very small limit this can empty the line, which then shows the ellipsis alone.
    while (!last.isEmpty() &&
           (metrics.horizontalAdvance(last.join(QString()) + ellipsis) > limit || is_space(last.back()) ||
            is_opening(last.back()))) {
      last.removeLast();
    }
    lines.back() = last.join(QString()) + ellipsis;
  }
  return lines;
}

}  // namespace nuobobo::gui
