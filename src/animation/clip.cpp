/*
 * Converts actions and phases to and from text, compares clips and wraps in-memory pixmaps as
 * frames. Action names live in one table indexed by the enum value: to_string reads it forwards,
 * pet_action_from searches it backwards, and the converting coerce overloads end in that search.
 * Clips have two notions of sameness, a full comparison and a reduced identity key.
 */
#include "animation/clip.h"

#include <limits>

#include <stdexcept>

namespace nuobobo::animation {

namespace {

// Must keep the order of PetAction, because the position is the enum value in both directions. A
// missing string would leave an empty view at the end without a compile error.
constexpr std::array<std::string_view, 18> VALUE_STRINGS = {
    "IDLE",       "BLINK",      "GLANCE", "THINKING", "WALKING",  "HAPPY",
    "HEAD_PAT",   "TALKING",    "ANGRY",  "POKE_REACT", "TAIL_REACT", "EATING",
    "SWEEPING",   "SLEEPING",   "DRAGGING", "FALLING", "LANDING", "DIZZY",
};

}  // namespace

std::string_view to_string(PetAction action) {
  // at() throws std::out_of_range for a value cast from outside the enum.
  return VALUE_STRINGS.at(static_cast<std::size_t>(action));
}

QString to_qstring(PetAction action) {
  const auto value = to_string(action);
  return QString::fromLatin1(value.data(), static_cast<qsizetype>(value.size()));
}

std::string to_lower_name(PetAction action) {
  std::string name(to_string(action));
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return name;
}

std::optional<PetAction> pet_action_from(std::string_view value) {
  for (std::size_t i = 0; i < VALUE_STRINGS.size(); ++i) {
    if (VALUE_STRINGS[i] == value) {
      return static_cast<PetAction>(i);
    }
  }
  return std::nullopt;
}

PetAction coerce(PetAction action) {
  return action;
}

PetAction coerce(std::string_view value) {
  if (const auto action = pet_action_from(value)) {
    return *action;
  }
  throw std::invalid_argument("'" + std::string(value) + "' is not a valid PetAction");
}

// The pointer must be non-null and zero-terminated, since string_view measures its length.
PetAction coerce(const char* value) {
  return coerce(std::string_view(value));
}

PetAction coerce(const QString& value) {
  // The byte array is a named local because the view passed on only borrows its bytes.
  const QByteArray utf8 = value.toUtf8();
  return coerce(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

// The number is compared as decimal text, not used as an index: 3 becomes "3", matches no name and
// throws.
PetAction coerce(long long number) {
  return coerce(std::to_string(number));
}

std::string_view to_string(AnimationPhase phase) {
  switch (phase) {
    case AnimationPhase::ENTER:
      return "enter";
    case AnimationPhase::BODY:
      return "body";
    case AnimationPhase::EXIT:
      return "exit";
  }
  return "body";
}

// Leaves out loop, timing, quality and the real-frames flag, so clips that differ only in pace
// share an identity. A null frame contributes an empty source, which keeps the positions aligned.
ClipIdentity AnimationClip::identity() const {
  ClipIdentity key;
  key.action = action;
  key.asset_id = asset_id;
  key.sources.reserve(frames.size());
  for (const auto& frame : frames) {
    key.sources.push_back(frame ? frame->source : QString());
  }
  key.mirrored = mirrored;
  key.anchor = anchor;
  key.effect = effect;
  key.phase = phase;
  return key;
}

bool AnimationClip::operator==(const AnimationClip& other) const {
  // Checked first so that the index below is valid in both vectors.
  if (frames.size() != other.frames.size()) {
    return false;
  }
  for (std::size_t i = 0; i < frames.size(); ++i) {
    // Equal pointers settle shared records at once and also cover two null frames; otherwise
    // source and size are compared.
    const bool same = frames[i] == other.frames[i] ||
                      (frames[i] && other.frames[i] && *frames[i] == *other.frames[i]);
    if (!same) {
      return false;
    }
  }
  return action == other.action && asset_id == other.asset_id && loop == other.loop &&
         duration_ms == other.duration_ms && frame_duration_ms == other.frame_duration_ms &&
         anchor == other.anchor && effect == other.effect && quality == other.quality &&
         requires_real_frames == other.requires_real_frames && mirrored == other.mirrored &&
         phase == other.phase;
}

ClipFramePtr in_memory_frame(QString source, QPixmap pixmap) {
  auto cache = std::make_shared<FrameCache>(std::numeric_limits<std::size_t>::max(),
                                            std::numeric_limits<std::size_t>::max());
  // Stored under the same source that ClipFrame::pixmap() asks for later, and before source and
  // cache are moved into the record.
  cache->put(source, pixmap);
  const QSize size = pixmap.size();
  return std::make_shared<const ClipFrame>(ClipFrame{std::move(source), size, std::move(cache)});
}

}  // namespace nuobobo::animation
