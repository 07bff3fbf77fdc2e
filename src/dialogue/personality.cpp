/*
 * Maps a string to a known personality id, falling back to "standard" without reporting it.
 */
#include "dialogue/personality.h"

namespace nuobobo::dialogue {

QString normalize_personality(QStringView personality) {
  for (const auto& p : PERSONALITIES) {
    if (p.id == personality) {
      return p.id.toString();
    }
  }
  return QStringLiteral("standard");
}

}  // namespace nuobobo::dialogue
