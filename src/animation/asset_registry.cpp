/*
 * Loads an action manifest once and turns it into animation clips. The constructor parses the JSON
 * and builds the table of action descriptions, so an entry without an asset or with an unknown
 * action name fails at load, while artwork is checked when a clip first needs it. A clip request
 * picks the asset for the direction, then the nearest drawn size, and takes its frame records from
 * a map that later clips share. The helpers pass around pointers into the parsed manifest, which
 * must stay unchanged while they are in use.
 */
#include "animation/asset_registry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <system_error>

#include <QDir>
#include <QImageReader>
#include <QString>

#include "core/text.h"

namespace nuobobo::animation {

namespace {

using core::Json;

// Reported by clip_for when the chosen size has an empty frame list.
constexpr int NO_FRAMES_FRAME_MS = 120;
// Lower bound for a body frame, applied after the duration is divided by the frame count, so the
// frames of a short action can together outlast its duration_ms.
constexpr int MIN_BODY_FRAME_MS = 70;
constexpr int WALKING_FRAME_MS = 120;
// Pace of an action other than walking that has no usable duration_ms.
constexpr int OPEN_ENDED_FRAME_MS = 180;
// Lower bound for enter and exit frames, below that of the body: four frames in 240 ms keep their
// 60 ms here, where a body clip would raise them to 70.
constexpr int MIN_SEGMENT_FRAME_MS = 55;

// Goes through u8string because string() may use another narrow encoding on Windows; the char8_t
// units are copied one by one into plain chars, so the result is UTF-8 on every platform.
std::string path_text(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

QString path_qstring(const std::filesystem::path& path) {
  return core::from_utf8(path_text(path));
}

// A string as itself, anything else in its JSON text form.
std::string text_form(const Json& value) {
  if (value.is_string()) {
    return value.get<std::string>();
  }
  // The replace handler substitutes invalid UTF-8 inside a nested value, where the default handler
  // would throw. A number such as 42 becomes "42" here.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Gives nullptr both for a missing key and for a value that is no object. A key holding JSON null
// still yields a pointer, so callers that treat null as absent must test for it. The pointer
// refers into the given object and lives no longer than that.
const Json* member(const Json& object, const char* key) {
  if (!object.is_object()) {
    return nullptr;
  }
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// A text field: absent or null gives the default, anything else its text form.
std::string text_or(const Json& object, const char* key, std::string fallback) {
  const Json* value = member(object, key);
  if (value == nullptr || value->is_null()) {
    return fallback;
  }
  return text_form(*value);
}

// A JSON integer that fits an int; nullopt for anything else.
std::optional<int> json_int(const Json* value) {
  if (value == nullptr || !value->is_number_integer()) {
    return std::nullopt;
  }
  // Unsigned values are tested first and read as 64-bit unsigned: is_number_integer is true for
  // them too, and one above the int64 range would change its value if read as signed.
  if (value->is_number_unsigned()) {
    const auto number = value->get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
      return std::nullopt;
    }
    return static_cast<int>(number);
  }
  const auto number = value->get<std::int64_t>();
  if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) {
    return std::nullopt;
  }
  return static_cast<int>(number);
}

// Clamps before the cast, because converting a floating value outside the int range is undefined
// behaviour.
int clamp_to_int(long double number) {
  constexpr auto low = static_cast<long double>(std::numeric_limits<int>::min());
  constexpr auto high = static_cast<long double>(std::numeric_limits<int>::max());
  return static_cast<int>(std::clamp(number, low, high));
}

[[noreturn]] void invalid_value(const std::string& entry, const char* key) {
  throw std::runtime_error("动作清单中 " + entry + " 的 \"" + key + "\" 无效");
}

// Numbers truncate toward zero; a text holding an integer (surrounding blanks
// allowed) is accepted. Values beyond the int range saturate.
int priority_of(const Json& entry, const std::string& name) {
  // Only an absent key gives 0. A null, a boolean, an array or an object falls through each type
  // test to the failure at the end.
  const Json* value = member(entry, "priority");
  if (value == nullptr) {
    return 0;
  }
  if (value->is_number_unsigned()) {
    return clamp_to_int(static_cast<long double>(value->get<std::uint64_t>()));
  }
  if (value->is_number_integer()) {
    return clamp_to_int(static_cast<long double>(value->get<std::int64_t>()));
  }
  if (value->is_number_float()) {
    return clamp_to_int(std::trunc(static_cast<long double>(value->get<double>())));
  }
  if (value->is_string()) {
    std::string_view text = value->get_ref<const std::string&>();
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' ||
                                           c == '\f' || c == '\v'; };
    while (!text.empty() && blank(text.front())) {
      text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
      text.remove_suffix(1);
    }
    bool negative = false;
    // The sign is taken off by hand, since from_chars rejects a leading plus. Just one is removed,
    // so "+-5" then fails the digit test, as does a lone "-" that leaves nothing behind.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
      negative = text.front() == '-';
      text.remove_prefix(1);
    }
    if (!text.empty() && std::all_of(text.begin(), text.end(),
                                      [](char c) { return c >= '0' && c <= '9'; })) {
      long long number = 0;
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
      // Too many digits even for long long: the sign alone decides which end of the int range is
      // returned. A text such as "3000000000" still fits long long and is clamped just below
      // instead.
      if (error == std::errc::result_out_of_range) {
        return negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
      }
      if (error == std::errc() && end == text.data() + text.size()) {
        return clamp_to_int(static_cast<long double>(negative ? -number : number));
      }
    }
  }
  invalid_value(name, "priority");
}

// An absent coordinate takes the fallback, but a present one must be a number, so null throws here
// although text_or accepts it for the anchor type. The value is passed on without a range check.
double coordinate_of(const Json& anchor, const char* key, double fallback,
                     const std::string& name) {
  const Json* value = member(anchor, key);
  if (value == nullptr) {
    return fallback;
  }
  if (!value->is_number()) {
    invalid_value(name, key);
  }
  return value->get<double>();
}

// An anchor that is missing or no object counts as an empty one, which makes all three fields take
// their defaults. The empty object is static so that the reference bound to it stays valid.
Anchor anchor_of(const Json& entry, const std::string& name) {
  const Json* value = member(entry, "anchor");
  static const Json empty = Json::object();
  const Json& anchor = (value != nullptr && value->is_object()) ? *value : empty;
  return Anchor{
      .kind = text_or(anchor, "type", "ground"),
      .x = coordinate_of(anchor, "x", 0.5, name),
      .y = coordinate_of(anchor, "y", 0.985, name),
  };
}

// Falls back to "breath", a kind that pose_for knows, when the motion is absent, is no object or
// has no truthy type. Another type is passed on unchecked; pose_for answers an unknown kind with
// the neutral pose.
std::string effect_of(const Json& entry) {
  const Json* motion = member(entry, "procedural_motion");
  if (motion == nullptr || !motion->is_object()) {
    return "breath";
  }
  const Json* type = member(*motion, "type");
  if (type == nullptr || !core::json_truthy(*type)) {
    return "breath";
  }
  return text_form(*type);
}

// A segment is optional, so an unusable one is dropped quietly instead of failing the load: it
// needs a truthy asset and a positive integer duration. The duration check means segment_clip
// receives only positive durations.
std::optional<ClipSegmentSpec> segment_of(const Json& transition, const char* key) {
  const Json* segment = member(transition, key);
  if (segment == nullptr || !segment->is_object()) {
    return std::nullopt;
  }
  const Json* asset = member(*segment, "asset");
  if (asset == nullptr || !core::json_truthy(*asset)) {
    return std::nullopt;
  }
  const std::optional<int> duration = json_int(member(*segment, "duration_ms"));
  if (!duration || *duration <= 0) {
    return std::nullopt;
  }
  ClipSegmentSpec spec{.asset_id = text_form(*asset), .duration_ms = *duration, .effect = {}};
  // Left unset when absent or falsy, which lets segment_clip fall back to the effect of the action
  // itself.
  const Json* effect = member(*segment, "effect");
  if (effect != nullptr && core::json_truthy(*effect)) {
    spec.effect = text_form(*effect);
  }
  return spec;
}

// Converts one manifest entry. The key under "actions" names the entry in failure messages and
// also serves as the action when no "id" is given; an "id" overrides it, so key and action may
// differ.
ActionSpec spec_of_entry(const std::string& name, const Json& entry) {
  const Json* id = member(entry, "id");
  const PetAction action = coerce(id == nullptr ? name : text_form(*id));

  const Json* asset = member(entry, "asset");
  if (asset == nullptr) {
    throw std::runtime_error("动作清单中 " + name + " 缺少 \"asset\"");
  }
  const Json* loop = member(entry, "loop");
  const Json* interruptible = member(entry, "interruptible");
  const Json* real_frames = member(entry, "requires_real_frames");
  const Json* transition = member(entry, "transition");

  ActionSpec spec;
  spec.action = action;
  spec.asset_id = text_form(*asset);
  spec.loop = loop != nullptr && core::json_truthy(*loop);
  // A fractional, textual or out-of-range duration counts as none, and clip_for then uses a fixed
  // pace.
  spec.duration_ms = json_int(member(entry, "duration_ms"));
  spec.priority = priority_of(entry, name);
  // The default is true here, unlike the flags around it, so an absent key must be told apart from
  // a false one.
  spec.interruptible = interruptible == nullptr || core::json_truthy(*interruptible);
  spec.return_state = coerce(text_or(entry, "return_state", "IDLE"));
  spec.anchor = anchor_of(entry, name);
  spec.effect = effect_of(entry);
  spec.quality = text_or(entry, "quality", "placeholder");
  spec.requires_real_frames = real_frames != nullptr && core::json_truthy(*real_frames);
  if (transition != nullptr && transition->is_object()) {
    spec.enter = segment_of(*transition, "enter");
    spec.exit = segment_of(*transition, "exit");
  }
  return spec;
}

// The size keys made of digits, ascending, each with the first key naming it.
std::map<int, const Json*> sized_frame_lists(const Json& frames) {
  std::map<int, const Json*> sizes;
  if (!frames.is_object()) {
    return sizes;
  }
  for (const auto& [key, list] : frames.items()) {
    if (key.empty() || !std::all_of(key.begin(), key.end(),
                                    [](char c) { return c >= '0' && c <= '9'; })) {
      continue;
    }
    int size = 0;
    // Parsing ignores leading zeros, so the keys "96" and "096" both mean size 96; emplace keeps
    // the list met first and ignores the second.
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), size);
    if (error != std::errc() || end != key.data() + key.size()) {
      continue;  // too large to be a drawn height
    }
    sizes.emplace(size, &list);
  }
  return sizes;
}

// Treats an asset whose value is no object like a missing one, so callers can look up its fields
// directly.
const Json& asset_entry(const Json& assets, std::string_view asset_id) {
  const Json* entry = assets.is_object() ? member(assets, std::string(asset_id).c_str()) : nullptr;
  if (entry == nullptr || !entry->is_object()) {
    throw std::runtime_error("动作清单缺少素材：" + std::string(asset_id));
  }
  return *entry;
}

// Returns the size together with its frame list, so the caller need not search for the key again.
// The list pointer refers into assets.
std::pair<int, const Json*> choose_size(const Json& assets, std::string_view asset_id,
                                        int height) {
  const Json& entry = asset_entry(assets, asset_id);
  const Json* frames = member(entry, "frames");
  const auto sizes = frames == nullptr ? std::map<int, const Json*>{} : sized_frame_lists(*frames);
  if (sizes.empty()) {
    throw std::runtime_error("素材 " + std::string(asset_id) + " 没有尺寸帧");
  }
  // Ascending order, so the first of equal distances is the smaller size.
  auto best = sizes.begin();
  // Widened to long long because subtracting a negative height from a large size could overflow an
  // int.
  auto distance = [height](int size) {
    return std::abs(static_cast<long long>(size) - static_cast<long long>(height));
  };
  for (auto it = sizes.begin(); it != sizes.end(); ++it) {
    // The strict comparison keeps the earlier size on a tie: with sizes 128 and 192 and height 160
    // both lie 32 away, and 128 stays chosen.
    if (distance(it->first) < distance(best->first)) {
      best = it;
    }
  }
  return {best->first, best->second};
}

}  // namespace

// A manifest without "actions" is valid and gives an empty table. Entries that are no objects are
// skipped, but an exception from a bad object entry ends the whole read.
ActionSpecs read_action_specs(const Json& manifest, std::string_view source) {
  if (!manifest.is_object()) {
    throw std::runtime_error("无法读取动作清单：" + std::string(source));
  }
  ActionSpecs specs;
  const Json* actions = member(manifest, "actions");
  if (actions == nullptr) {
    return specs;
  }
  if (!actions->is_object()) {
    throw std::runtime_error("无法读取动作清单：" + std::string(source));
  }
  for (const auto& [name, entry] : actions->items()) {
    if (!entry.is_object()) {
      continue;
    }
    ActionSpec spec = spec_of_entry(name, entry);
    // When two entries name the same action, the one visited later replaces the earlier. The key
    // refers to a field of the spec being moved, which works because an enum keeps its value after
    // a move.
    specs.insert_or_assign(spec.action, std::move(spec));
  }
  return specs;
}

// Makes the same choice as frames_for, so callers learn which drawn size a clip would use without
// loading its frames.
int choose_frame_size(const Json& assets, std::string_view asset_id, int height) {
  return choose_size(assets, asset_id, height).first;
}

// Idle and thinking use fixed artwork and ignore the asset of the spec. Walking uses that asset
// for "left" and for an unrecognised direction, since the other three have artwork of their own.
std::string body_asset_for(const ActionSpec& spec, std::string_view direction) {
  switch (spec.action) {
    case PetAction::IDLE:
      return direction == "up" ? "idle_back" : "idle_front";
    case PetAction::THINKING:
      return direction == "up" ? "idle_back" : "idle_think";
    case PetAction::WALKING:
      if (direction == "up") {
        return "idle_back";
      }
      if (direction == "down") {
        return "idle_front";
      }
      if (direction == "right") {
        return "walk_side_right";
      }
      return spec.asset_id;
    default:
      return spec.asset_id;
  }
}

// Swaps only a trailing "_left", and only when facing right: "walk_start_left" becomes
// "walk_start_right". The result must exist in the manifest, or frames_for throws.
std::string segment_asset_for(std::string_view asset_id, std::string_view direction) {
  constexpr std::string_view LEFT = "_left";
  if (direction == "right" && asset_id.ends_with(LEFT)) {
    return std::string(asset_id.substr(0, asset_id.size() - LEFT.size())) + "_right";
  }
  return std::string(asset_id);
}

AssetRegistry::AssetRegistry(std::filesystem::path assets_dir) : assets_dir_(std::move(assets_dir)) {
  std::filesystem::path dir = assets_dir_;
  // A path ending in a separator has an empty filename, and its parent_path merely drops the
  // separator. Without this step "/app/assets/" would give "/app/assets" as project root instead
  // of "/app".
  if (!dir.has_filename() && dir.has_parent_path()) {
    dir = dir.parent_path();  // "…/assets/" names the same folder as "…/assets"
  }
  project_root_ = dir.parent_path();
  manifest_path_ = assets_dir_ / "manifests" / "actions.json";

  const std::optional<std::string> bytes = core::read_file_bytes(manifest_path_);
  // An unreadable file, invalid JSON and a root that is no object all end in the same failure
  // below.
  std::optional<Json> parsed = bytes ? core::parse_json(*bytes) : std::nullopt;
  if (!parsed || !parsed->is_object()) {
    throw std::runtime_error("无法读取动作清单：" + path_text(manifest_path_));
  }
  manifest_ = std::move(*parsed);
  specs_ = read_action_specs(manifest_, path_text(manifest_path_));
}

// The reference points into specs_, which is filled in the constructor and not changed afterwards,
// so it remains valid during a clip request.
const ActionSpec& AssetRegistry::spec_of(PetAction action) const {
  const auto it = specs_.find(action);
  if (it == specs_.end()) {
    throw std::out_of_range("no description for action " + std::string(to_string(action)));
  }
  return it->second;
}

// Returns the frame records of the drawn size nearest to height, building them on first use. The
// reference survives later insertions, because map nodes do not move and nothing here erases them.
const std::vector<ClipFramePtr>& AssetRegistry::frames_for(const std::string& asset_id,
                                                           int height) {
  static const Json no_assets = Json::object();
  const Json* assets = member(manifest_, "assets");
  const auto [size, list] = choose_size(assets == nullptr ? no_assets : *assets, asset_id, height);
  // Keyed by the chosen size, not the requested height, so all heights that select the same size
  // share one set of records.
  const auto key = std::make_pair(asset_id, size);
  if (const auto it = frame_records_.find(key); it != frame_records_.end()) {
    return it->second;
  }
  std::vector<ClipFramePtr> frames;
  // A value that is no array is stored as an empty list, and the clip then has no frames.
  if (list->is_array()) {
    frames.reserve(list->size());
    const QDir root(path_qstring(project_root_));
    for (const Json& item : *list) {
      const QString path = root.filePath(core::from_utf8(text_form(item)));
      // The header tells whether the frame is an image Qt can read and its
      // size; the pixels are decoded when the frame is shown.
      QImageReader reader(path);
      const QSize frame_size = reader.canRead() ? reader.size() : QSize();
      if (!frame_size.isValid() || frame_size.isEmpty()) {
        // Throwing here leaves the map untouched, so a later request checks the files again
        // instead of finding a partial list.
        throw std::runtime_error("无法加载动作帧：" + core::to_utf8(path));
      }
      frames.push_back(std::make_shared<const ClipFrame>(ClipFrame{path, frame_size, frame_cache_}));
    }
  }
  return frame_records_.emplace(key, std::move(frames)).first->second;
}

AnimationClip AssetRegistry::clip_for(PetAction action, int height, std::string_view direction) {
  const ActionSpec& spec = spec_of(action);
  std::string asset_id = body_asset_for(spec, direction);
  const std::vector<ClipFramePtr>& frames = frames_for(asset_id, height);

  int frame_ms = NO_FRAMES_FRAME_MS;
  if (!frames.empty()) {
    // Integer division gives the pace: 1000 ms over 8 frames is 125 ms each, while 400 ms over 8
    // gives 50, which is raised to 70. The clip still reports duration_ms as 400, though its
    // frames then take 560. A zero or negative duration also ends at 70.
    if (spec.duration_ms) {
      const auto per_frame = static_cast<long long>(*spec.duration_ms) /
                             static_cast<long long>(frames.size());
      frame_ms = static_cast<int>(std::max<long long>(MIN_BODY_FRAME_MS, per_frame));
    } else {
      frame_ms = spec.action == PetAction::WALKING ? WALKING_FRAME_MS : OPEN_ENDED_FRAME_MS;
    }
  }
  return AnimationClip{
      .action = spec.action,
      .asset_id = std::move(asset_id),
      .frames = frames,
      .loop = spec.loop,
      .duration_ms = spec.duration_ms,
      .frame_duration_ms = frame_ms,
      .anchor = spec.anchor,
      .effect = spec.effect,
      .quality = spec.quality,
      .requires_real_frames = spec.requires_real_frames,
      .mirrored = false,
      .phase = AnimationPhase::BODY,
  };
}

AnimationClip AssetRegistry::clip_for(std::string_view action, int height,
                                      std::string_view direction) {
  return clip_for(coerce(action), height, direction);
}

// Builds an enter or exit clip. It plays once, brings its own duration and perhaps its own effect,
// and takes anchor, quality and the real-frames flag from the action.
AnimationClip AssetRegistry::segment_clip(const ActionSpec& spec, const ClipSegmentSpec& segment,
                                          AnimationPhase phase, int height,
                                          std::string_view direction) {
  std::string asset_id = segment_asset_for(segment.asset_id, direction);
  const std::vector<ClipFramePtr>& frames = frames_for(asset_id, height);
  // Counting at least one frame avoids a division by zero for an empty list; the whole duration
  // then becomes the frame time.
  const auto count = static_cast<long long>(std::max<std::size_t>(1, frames.size()));
  const auto per_frame = static_cast<long long>(segment.duration_ms) / count;
  return AnimationClip{
      .action = spec.action,
      .asset_id = std::move(asset_id),
      .frames = frames,
      .loop = false,
      .duration_ms = segment.duration_ms,
      .frame_duration_ms = static_cast<int>(std::max<long long>(MIN_SEGMENT_FRAME_MS, per_frame)),
      .anchor = spec.anchor,
      .effect = segment.effect.value_or(spec.effect),
      .quality = spec.quality,
      .requires_real_frames = spec.requires_real_frames,
      .mirrored = false,
      .phase = phase,
  };
}

// Every part must load: missing artwork in an enter or exit segment throws and fails the whole
// program, even when the body is fine.
AnimationProgram AssetRegistry::program_for(PetAction action, int height,
                                            std::string_view direction) {
  const ActionSpec& spec = spec_of(action);
  AnimationProgram program{.action = spec.action,
                           .body = clip_for(action, height, direction),
                           .enter = std::nullopt,
                           .exit = std::nullopt};
  if (spec.enter) {
    program.enter = segment_clip(spec, *spec.enter, AnimationPhase::ENTER, height, direction);
  }
  if (spec.exit) {
    program.exit = segment_clip(spec, *spec.exit, AnimationPhase::EXIT, height, direction);
  }
  return program;
}

// An unknown name throws std::invalid_argument from coerce before the action table is consulted.
AnimationProgram AssetRegistry::program_for(std::string_view action, int height,
                                            std::string_view direction) {
  return program_for(coerce(action), height, direction);
}

}  // namespace nuobobo::animation
