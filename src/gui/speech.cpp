/*
 * Turns a line of text into what the bubble shows and for how long, and picks which start-up line
 * is said. An inner line is stripped of its parentheses, timed bare, then wrapped again. The
 * start-up choice maps to a routine key, or to none when the line comes from elsewhere.
 */
#include "gui/speech.h"

#include <algorithm>

#include "core/text.h"

namespace nuobobo::gui {

namespace {

constexpr QStringView OPEN = u"（";
constexpr QStringView CLOSE = u"）";

}  // namespace

QString SpokenLine::unwrapped(const QString& text) {
  // "（）" passes and yields an empty string; of nested pairs only the outer one goes.
  if (text.size() >= OPEN.size() + CLOSE.size() && text.startsWith(OPEN) && text.endsWith(CLOSE)) {
    return text.mid(OPEN.size(), text.size() - OPEN.size() - CLOSE.size());
  }
  return text;
}

double SpokenLine::display_seconds_for(qsizetype characters) {
  const double seconds = BASE_SECONDS + SECONDS_PER_CHARACTER * static_cast<double>(characters);
  // 5 characters give 2.8, raised to 2.9; 10 give 3.7; 20 give 5.5, cut to 5.4.
  return std::min(MAX_DISPLAY_SECONDS, std::max(MIN_DISPLAY_SECONDS, seconds));
}

SpokenLine SpokenLine::of(const QString& text, bool inner) {
  if (!inner) {
    return SpokenLine{.shown = text,
                      .display_seconds = display_seconds_for(core::code_point_count(text)),
                      .inner = false};
  }
  const QString bare = unwrapped(text);
  return SpokenLine{.shown = OPEN.toString() + bare + CLOSE.toString(),
                    .display_seconds = display_seconds_for(core::code_point_count(bare)),
                    .inner = true};
}

StartupLine startup_line_for(const core::RecoveryStatus& status, bool first_session_today) {
  // Order is priority: safe mode after an unclean exit still gives SAFE_MODE.
  if (status.safe_mode) {
    return StartupLine::SAFE_MODE;
  }
  if (status.unclean_exit) {
    return StartupLine::RECOVERED;
  }
  if (first_session_today) {
    return StartupLine::FIRST_TODAY;
  }
  return StartupLine::RELATIONSHIP;
}

std::optional<QString> routine_situation(StartupLine line) {
  switch (line) {
    case StartupLine::SAFE_MODE:
      return QStringLiteral("safe_mode");
    case StartupLine::RECOVERED:
      return QStringLiteral("recovered");
    case StartupLine::FIRST_TODAY:
      return QStringLiteral("first_today");
    case StartupLine::RELATIONSHIP:
      return std::nullopt;
  }
  // Reached only by a value outside the enumerators.
  return std::nullopt;
}

}  // namespace nuobobo::gui
