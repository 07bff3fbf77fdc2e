#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "animation/clip.h"
#include "core/json_file.h"

namespace nuobobo::animation {

// Turns the "actions" table of a parsed manifest into action descriptions.
// `source` names the manifest in the failure message. Throws
// std::runtime_error for a malformed table or entry and std::invalid_argument
// for an "id" or "return_state" that names no action.
ActionSpecs read_action_specs(const core::Json& manifest, std::string_view source);

// The drawn height of an asset (from the manifest's "assets" value) that lies
// nearest to `height`; the smaller one on a tie. Throws std::runtime_error
// when the asset is missing or has no size made of digits.
int choose_frame_size(const core::Json& assets, std::string_view asset_id, int height);

// The artwork of an action's body clip for a facing direction.
std::string body_asset_for(const ActionSpec& spec, std::string_view direction);
// The artwork of a segment for a facing direction ("_left" → "_right").
std::string segment_asset_for(std::string_view asset_id, std::string_view direction);

// Reads the action manifest "manifests/actions.json" of the assets directory
// once and builds clips and programs from it on request. Frame paths resolve
// against the parent of the assets directory. A frame's file is checked and
// its size read from its header on first use; its pixels are decoded when it
// is shown, into a cache bounded in bytes. Frame records are shared by every
// clip of the same asset and size for the life of the registry. Needs a
// QGuiApplication (frames are QPixmaps).
class AssetRegistry final {
 public:
  // Throws std::runtime_error ("无法读取动作清单：<path>" and the entry
  // failures of read_action_specs) and std::invalid_argument.
  explicit AssetRegistry(std::filesystem::path assets_dir);

  const std::filesystem::path& assets_dir() const { return assets_dir_; }
  const std::filesystem::path& project_root() const { return project_root_; }
  const std::filesystem::path& manifest_path() const { return manifest_path_; }
  const core::Json& manifest() const { return manifest_; }
  const ActionSpecs& specs() const { return specs_; }

  // The body clip of an action for a display height and a facing direction
  // ("left", "right", "up" or "down"). An action without a description throws
  // std::out_of_range; missing artwork and unreadable frames throw
  // std::runtime_error.
  AnimationClip clip_for(PetAction action, int height, std::string_view direction);
  AnimationClip clip_for(std::string_view action, int height, std::string_view direction);

  // The body clip plus the enter and exit clips of the action's segments.
  AnimationProgram program_for(PetAction action, int height, std::string_view direction);
  AnimationProgram program_for(std::string_view action, int height, std::string_view direction);

  // The decoded frames, shared with every frame record of this registry.
  FrameCache& frame_cache() const { return *frame_cache_; }

 private:
  const ActionSpec& spec_of(PetAction action) const;
  const std::vector<ClipFramePtr>& frames_for(const std::string& asset_id, int height);
  AnimationClip segment_clip(const ActionSpec& spec, const ClipSegmentSpec& segment,
                             AnimationPhase phase, int height, std::string_view direction);

  std::filesystem::path assets_dir_;
  std::filesystem::path project_root_;
  std::filesystem::path manifest_path_;
  core::Json manifest_;
  ActionSpecs specs_;
  std::map<std::pair<std::string, int>, std::vector<ClipFramePtr>> frame_records_;
  std::shared_ptr<FrameCache> frame_cache_ = std::make_shared<FrameCache>();
};

}  // namespace nuobobo::animation
