#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <QString>

namespace nuobobo::animation {

// The 18 poses, in catalogue order (the window walks them in this order).
enum class PetAction {
  IDLE,
  BLINK,
  GLANCE,
  THINKING,
  WALKING,
  HAPPY,
  HEAD_PAT,
  TALKING,
  ANGRY,
  POKE_REACT,
  TAIL_REACT,
  EATING,
  SWEEPING,
  SLEEPING,
  DRAGGING,
  FALLING,
  LANDING,
  DIZZY,
};

inline constexpr std::array<PetAction, 18> ALL_PET_ACTIONS = {
    PetAction::IDLE,       PetAction::BLINK,      PetAction::GLANCE,   PetAction::THINKING,
    PetAction::WALKING,    PetAction::HAPPY,      PetAction::HEAD_PAT, PetAction::TALKING,
    PetAction::ANGRY,      PetAction::POKE_REACT, PetAction::TAIL_REACT, PetAction::EATING,
    PetAction::SWEEPING,   PetAction::SLEEPING,   PetAction::DRAGGING, PetAction::FALLING,
    PetAction::LANDING,    PetAction::DIZZY,
};

// The upper-case value string, e.g. "HEAD_PAT".
std::string_view to_string(PetAction action);
QString to_qstring(PetAction action);
// The lower-case activity name, e.g. "head_pat".
std::string to_lower_name(PetAction action);

// Exact, case-sensitive match against the value strings; nullopt when none.
std::optional<PetAction> pet_action_from(std::string_view value);

// coerce: a member is returned unchanged; any other value is matched by its
// text form. No match throws std::invalid_argument.
PetAction coerce(PetAction action);
PetAction coerce(std::string_view value);
PetAction coerce(const char* value);
PetAction coerce(const QString& value);
PetAction coerce(long long number);

struct Anchor final {
  std::string kind = "ground";
  double x = 0.5;
  double y = 0.985;
  bool operator==(const Anchor&) const = default;
};

enum class AnimationPhase { ENTER, BODY, EXIT };
std::string_view to_string(AnimationPhase phase);  // "enter" / "body" / "exit"

struct ClipSegmentSpec final {
  std::string asset_id;
  int duration_ms = 0;
  std::optional<std::string> effect;
  bool operator==(const ClipSegmentSpec&) const = default;
};

struct ActionSpec final {
  PetAction action = PetAction::IDLE;
  std::string asset_id;
  bool loop = false;
  std::optional<int> duration_ms;
  int priority = 0;
  bool interruptible = true;
  PetAction return_state = PetAction::IDLE;
  Anchor anchor;
  std::string effect;
  std::string quality;
  bool requires_real_frames = false;
  std::optional<ClipSegmentSpec> enter;
  std::optional<ClipSegmentSpec> exit;
  bool operator==(const ActionSpec&) const = default;
};

// The table of action descriptions, one per described action.
using ActionSpecs = std::map<PetAction, ActionSpec>;

}  // namespace nuobobo::animation
