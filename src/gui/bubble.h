#pragma once

#include <QString>
#include <QStringList>

#include "core/clock.h"

class QFontMetrics;

namespace nuobobo::gui {

using core::monotonic_seconds;

// One line of speech with its time window. Replaced whole for every new line;
// both times are seconds of the window's monotonic clock.
struct Bubble final {
  QString text;              // as shown; inner lines arrive wrapped in "（" "）"
  double until = 0.0;        // the moment the bubble disappears
  double appeared_at = 0.0;  // 0 or less: shown without fades
  bool inner = false;        // inner-voice line

  static constexpr double FADE_IN_SECONDS = 0.13;
  static constexpr double FADE_OUT_SECONDS = 0.2;

  // Non-empty text and `now` before `until`.
  bool visible(double now = monotonic_seconds()) const;
  // 0 when not visible; 1 without fades; else the smaller of the fade-in and
  // fade-out ramps, each clamped to 0..1.
  double opacity_at(double now = monotonic_seconds()) const;

  bool operator==(const Bubble&) const = default;
};

// Breaks a bubble's text into at most two lines, none wider than `limit`
// pixels in `metrics`: character by character, as suits Chinese, except that
// - a closing mark (，。！？…） and the like) never starts a line and an
//   opening mark (（“《 and the like) never ends one: the break moves back
//   by a character or two, so the mark travels with its neighbour;
// - a Latin word is not split where a space lies within the last
//   LATIN_BREAK_REACH characters of the line: the line breaks at the space;
// - spaces at the start of a line and before a break are dropped;
// - when text is left over, the second line ends in "…", shortened so the
//   mark still fits the width.
// A single character wider than `limit` still gets a line of its own.
QStringList break_bubble_lines(const QString& text, const QFontMetrics& metrics, int limit);

inline constexpr int LATIN_BREAK_REACH = 12;

}  // namespace nuobobo::gui
