/*
 * Tests how an action manifest becomes animation clips. One group feeds JSON held in memory to the
 * conversion and selection functions; the other writes a manifest and PNG frames into a temporary
 * project and drives an AssetRegistry over them. There a request goes from an action to its spec,
 * by direction to an asset, by height to a frame size, and on to loaded frames with a frame time.
 * The registry reads the manifest while it is constructed, so a test has to write the file first.
 * Failure texts are compared in full through failure_of.
 */
#include "animation/asset_registry.h"

#include <array>
#include <fstream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include "core/json_file.h"

namespace nuobobo::animation {
namespace {

using core::Json;

// Returns the text of the std::exception that the call throws. The fixed text for a call that
// returns normally equals no expected message, so a missing throw shows up as a mismatch.
std::string failure_of(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no failure";
}

// ---- manifest conversion (no files) ----

Json entries(const char* actions_json) {
  return Json{{"actions", Json::parse(actions_json)}};
}

// Apart from the anchor, the expected values are spelled out instead of being left to ActionSpec's
// own defaults, so a changed default in the struct cannot hide a change in what the reader fills
// in.
TEST(ReadActionSpecs, DefaultsForAnEntryWithOnlyAnAsset) {
  const ActionSpecs specs = read_action_specs(entries(R"({"HAPPY": {"asset": "happy"}})"), "m");
  ASSERT_EQ(specs.size(), 1U);
  const ActionSpec& s = specs.at(PetAction::HAPPY);
  ActionSpec expected;
  expected.action = PetAction::HAPPY;
  expected.asset_id = "happy";
  expected.loop = false;
  expected.duration_ms = std::nullopt;
  expected.priority = 0;
  expected.interruptible = true;
  expected.return_state = PetAction::IDLE;
  expected.anchor = Anchor{};
  expected.effect = "breath";
  expected.quality = "placeholder";
  expected.requires_real_frames = false;
  expected.enter = std::nullopt;
  expected.exit = std::nullopt;
  EXPECT_EQ(s, expected);
}

// Flags go by truthiness, here 1, 0 and "yes". A priority may be a numeric string, and its
// fraction is cut off. An anchor, motion or transition of an unexpected type falls back to the
// default instead of failing the manifest.
TEST(ReadActionSpecs, ConvertsEachFieldByItsRule) {
  const ActionSpecs specs = read_action_specs(entries(R"({
    "idle": {"id": "IDLE", "asset": "x", "loop": 1, "duration_ms": 1500.0, "priority": "3",
             "interruptible": 0, "return_state": "SLEEPING", "anchor": "none",
             "procedural_motion": null, "quality": "final", "requires_real_frames": "yes",
             "transition": {"enter": {"asset": "in_left", "duration_ms": 0},
                            "exit": {"duration_ms": 200}}},
    "BLINK": {"asset": 7, "duration_ms": 240, "priority": 2.9,
              "anchor": {"type": "seat", "x": 0.25}, "procedural_motion": {"type": "bounce"},
              "transition": {"enter": {"asset": "in", "duration_ms": 120, "effect": ""},
                             "exit": {"asset": "out", "duration_ms": 90, "effect": "spin"}}},
    "GLANCE": {"asset": "g", "priority": -2.9, "procedural_motion": {},
               "transition": ["not", "an", "object"]},
    "TALKING": "not an entry",
    "first": {"id": "EATING", "asset": "old"},
    "second": {"id": "EATING", "asset": "new"}
  })"), "m");

  // Six entries give four specs: TALKING is skipped because its value is not an object, and
  // "first" and "second" both name EATING.
  ASSERT_EQ(specs.size(), 4U);
  // The key "idle" is no valid action by itself; the entry's "id" takes precedence over its key.
  const ActionSpec& idle = specs.at(PetAction::IDLE);
  EXPECT_TRUE(idle.loop);
  EXPECT_FALSE(idle.duration_ms);  // a number with a fraction is no duration
  EXPECT_EQ(idle.priority, 3);
  EXPECT_FALSE(idle.interruptible);
  EXPECT_EQ(idle.return_state, PetAction::SLEEPING);
  EXPECT_EQ(idle.anchor, Anchor{});
  EXPECT_EQ(idle.effect, "breath");
  EXPECT_EQ(idle.quality, "final");
  EXPECT_TRUE(idle.requires_real_frames);
  EXPECT_FALSE(idle.enter);  // zero duration
  EXPECT_FALSE(idle.exit);   // no asset

  const ActionSpec& blink = specs.at(PetAction::BLINK);
  // A number given as the asset is turned into its text.
  EXPECT_EQ(blink.asset_id, "7");
  EXPECT_EQ(blink.duration_ms, 240);
  EXPECT_EQ(blink.priority, 2);
  // Defaults fill an anchor field by field: type and x come from the manifest, and only the absent
  // y becomes 0.985.
  EXPECT_EQ(blink.anchor, (Anchor{.kind = "seat", .x = 0.25, .y = 0.985}));
  EXPECT_EQ(blink.effect, "bounce");
  EXPECT_EQ(blink.enter, (ClipSegmentSpec{.asset_id = "in", .duration_ms = 120, .effect = {}}));
  EXPECT_EQ(blink.exit, (ClipSegmentSpec{.asset_id = "out", .duration_ms = 90, .effect = "spin"}));

  // -2.9 gives -2 and not -3, because the fraction is dropped toward zero rather than rounded
  // down.
  EXPECT_EQ(specs.at(PetAction::GLANCE).priority, -2);
  EXPECT_EQ(specs.at(PetAction::GLANCE).effect, "breath");
  EXPECT_FALSE(specs.at(PetAction::GLANCE).enter);
  EXPECT_EQ(specs.at(PetAction::EATING).asset_id, "new");  // the later entry wins
}

// Names that are no PetAction raise std::invalid_argument, while a missing or unusable field or a
// wrong overall shape raises std::runtime_error. Neither type derives from the other, so the two
// checks in the loop cannot stand in for each other.
TEST(ReadActionSpecs, RejectsMalformedManifests) {
  struct Case {
    const char* manifest;
    bool invalid_value;  // std::invalid_argument rather than std::runtime_error
    const char* message;
  };
  const std::array cases = {
      Case{R"({"actions": {"idle": {"asset": "x"}}})", true, "'idle' is not a valid PetAction"},
      Case{R"({"actions": {"IDLE": {"asset": "x", "return_state": "NAP"}}})", true,
           "'NAP' is not a valid PetAction"},
      Case{R"({"actions": {"IDLE": {"loop": true}}})", false, "动作清单中 IDLE 缺少 \"asset\""},
      Case{R"({"actions": {"IDLE": {"asset": "x", "priority": "high"}}})", false,
           "动作清单中 IDLE 的 \"priority\" 无效"},
      Case{R"({"actions": {"IDLE": {"asset": "x", "anchor": {"y": "low"}}}})", false,
           "动作清单中 IDLE 的 \"y\" 无效"},
      Case{R"({"actions": ["IDLE"]})", false, "无法读取动作清单：m.json"},
      Case{R"([1, 2])", false, "无法读取动作清单：m.json"},
  };
  for (const Case& c : cases) {
    const Json manifest = Json::parse(c.manifest);
    if (c.invalid_value) {
      EXPECT_THROW(read_action_specs(manifest, "m.json"), std::invalid_argument) << c.manifest;
    } else {
      EXPECT_THROW(read_action_specs(manifest, "m.json"), std::runtime_error) << c.manifest;
    }
    // EXPECT_THROW looks only at the type, so the call is made a second time to compare the
    // message.
    EXPECT_EQ(failure_of([&] { read_action_specs(manifest, "m.json"); }), c.message);
  }
  // An object without "actions" is no error; it yields no specs.
  EXPECT_TRUE(read_action_specs(Json::object(), "m.json").empty());
}

// In the first case 187 is 51 away from 238 and 306 is 68 away, so 187 is chosen. In the second,
// 200 and 276 are both 38 away and the smaller one is taken, although it comes later in the text.
TEST(ChooseFrameSize, NearestHeightWithTheSmallerOnATie) {
  struct Case {
    const char* frames;
    int height;
    int chosen;
  };
  for (const Case c : {Case{R"({"187": [], "306": []})", 238, 187},
                       Case{R"({"276": [], "200": []})", 238, 200},
                       Case{R"({"238": [], "large": []})", 1000, 238},
                       Case{R"({"187": [], "238": [], "306": []})", 300, 306},
                       Case{R"({"99999999999999999999": [], "50": []})", 100000, 50}}) {
    // Keys that give no usable number are passed over: "large" is a word, and the twenty-digit key
    // does not fit even a 64-bit integer, so 50 is chosen for height 100000.
    const Json assets = {{"a", {{"frames", Json::parse(c.frames)}}}};
    EXPECT_EQ(choose_frame_size(assets, "a", c.height), c.chosen) << c.frames << " " << c.height;
  }
}

// Two failures are kept apart: the asset is absent or not an object, or it is there but offers no
// usable size. A negative key such as "-5" does not count as a size, and an assets value that is
// an array reads as holding no asset.
TEST(ChooseFrameSize, MissingArtworkFails) {
  const Json assets = Json::parse(
      R"({"list": [1], "words": {"frames": {"large": [], "-5": [], "": []}}, "bare": {}})");
  EXPECT_EQ(failure_of([&] { choose_frame_size(assets, "gone", 238); }), "动作清单缺少素材：gone");
  EXPECT_EQ(failure_of([&] { choose_frame_size(assets, "list", 238); }), "动作清单缺少素材：list");
  EXPECT_EQ(failure_of([&] { choose_frame_size(assets, "words", 238); }), "素材 words 没有尺寸帧");
  EXPECT_EQ(failure_of([&] { choose_frame_size(assets, "bare", 238); }), "素材 bare 没有尺寸帧");
  EXPECT_EQ(failure_of([&] { choose_frame_size(Json::array(), "a", 238); }), "动作清单缺少素材：a");
}

// Idle takes its artwork from the direction alone and ignores the asset in its spec. Thinking does
// the same, with a back view only for "up". Walking uses its own asset for "left" and for an
// unknown direction, and other artwork for the remaining three; an action such as HAPPY keeps its
// own asset.
TEST(ArtworkByDirection, BodyAndSegmentRules) {
  struct Case {
    PetAction action;
    const char* direction;
    const char* asset;
  };
  for (const Case c : {Case{PetAction::IDLE, "up", "idle_back"},
                       Case{PetAction::IDLE, "right", "idle_front"},
                       Case{PetAction::IDLE, "left", "idle_front"},
                       Case{PetAction::THINKING, "up", "idle_back"},
                       Case{PetAction::THINKING, "left", "idle_think"},
                       Case{PetAction::THINKING, "down", "idle_think"},
                       Case{PetAction::WALKING, "left", "own"},
                       Case{PetAction::WALKING, "sideways", "own"},
                       Case{PetAction::WALKING, "right", "walk_side_right"},
                       Case{PetAction::WALKING, "down", "idle_front"},
                       Case{PetAction::WALKING, "up", "idle_back"},
                       Case{PetAction::HAPPY, "up", "own"},
                       Case{PetAction::HAPPY, "right", "own"}}) {
    ActionSpec spec;
    spec.action = c.action;
    spec.asset_id = "own";
    EXPECT_EQ(body_asset_for(spec, c.direction), c.asset) << to_string(c.action) << " " << c.direction;
  }
  // For segments only a trailing "_left" is swapped, and only when facing right. In "hop_left_2"
  // the word is not at the end, so the name stays as it is.
  EXPECT_EQ(segment_asset_for("hop_left", "right"), "hop_right");
  for (const char* direction : {"left", "up", "down"}) {
    EXPECT_EQ(segment_asset_for("hop_left", direction), "hop_left");
  }
  EXPECT_EQ(segment_asset_for("hop_left_2", "right"), "hop_left_2");
  EXPECT_EQ(segment_asset_for("_left", "right"), "_right");
}

// ---- the registry on disk ----

class AssetRegistryOnDisk : public ::testing::Test {
 protected:
  // The four images differ in width, so a pixmap tells which file it came from: width 3 can only
  // be a187_1. No manifest is written here; a test supplies its own bytes.
  void SetUp() override {
    ASSERT_TRUE(root_.isValid());
    QDir(root_.path()).mkpath(QStringLiteral("assets/manifests"));
    QDir(root_.path()).mkpath(QStringLiteral("frames"));
    image("a187_0", 2, 187);
    image("a187_1", 3, 187);
    image("a306_0", 4, 306);
    image("small", 1, 238);
  }

  // ASSERT_TRUE needs a function returning void, and a failure leaves only this helper, not the
  // test that called it.
  void image(const char* name, int width, int height) {
    QImage img(width, height, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    ASSERT_TRUE(img.save(frame_path(name)));
  }

  // Relative frame paths in the manifest start at the project root, the parent of assets, which is
  // why the images lie beside that directory and not inside it.
  QString frame_path(const char* name) const {
    return root_.filePath(QStringLiteral("frames/%1.png").arg(QString::fromUtf8(name)));
  }
  std::string resolved(const char* name) const { return frame_path(name).toStdString(); }
  std::filesystem::path assets_dir() const {
    return std::filesystem::path(root_.path().toStdString()) / "assets";
  }
  std::filesystem::path manifest_file() const { return assets_dir() / "manifests" / "actions.json"; }

  void write_manifest(const std::string& bytes) const {
    std::ofstream(manifest_file(), std::ios::binary) << bytes;
  }

  // A small manifest: every body and segment asset the tests ask for.
  static Json manifest() {
    // One picture is repeated on purpose: the frame time depends on the number of entries, as in
    // 1000 / 8 = 125 for HAPPY, not on what they show.
    const Json small = Json::array({"frames/small.png"});
    Json eight = Json::array();
    Json five = Json::array();
    for (int i = 0; i < 8; ++i) {
      eight.push_back("frames/small.png");
      if (i < 5) {
        five.push_back("frames/small.png");
      }
    }
    // Some entries exist to fail or to sit at an edge: "empty" has a size without frames, "broken"
    // lists a good file before a missing one, "nosize" has no numeric size, "notobject" is a
    // string, and "nowhere" is not among the assets. "unused" is not listed either, which does no
    // harm because idle artwork is picked by direction.
    return Json{
        {"actions",
         {{"IDLE", {{"asset", "unused"}, {"loop", true}}},
          {"THINKING", {{"asset", "happy"}}},
          {"WALKING", {{"asset", "walk_left"}, {"loop", true}}},
          {"HAPPY",
           {{"asset", "happy"},
            {"duration_ms", 1000},
            {"procedural_motion", {{"type", "bounce"}}},
            {"anchor", {{"type", "seat"}}},
            {"quality", "final"},
            {"transition",
             {{"enter", {{"asset", "wave_left"}, {"duration_ms", 200}}},
              {"exit", {{"asset", "empty"}, {"duration_ms", 200}, {"effect", "spin"}}}}}}},
          {"EATING", {{"asset", "happy"}, {"duration_ms", 300}}},
          {"SLEEPING", {{"asset", "empty"}, {"loop", true}}},
          {"ANGRY", {{"asset", "broken"}}},
          {"DIZZY", {{"asset", "nosize"}}},
          {"GLANCE", {{"asset", "notobject"}}},
          {"BLINK", {{"asset", "nowhere"}}}}},
        {"assets",
         {{"idle_front",
           {{"frames",
             {{"187", {"frames/a187_0.png", "frames/a187_1.png"}}, {"306", {"frames/a306_0.png"}}}}}},
          {"idle_back", {{"frames", {{"238", small}}}}},
          {"idle_think", {{"frames", {{"238", small}}}}},
          {"walk_side_right", {{"frames", {{"238", small}}}}},
          {"walk_left", {{"frames", {{"238", small}}}}},
          {"happy", {{"frames", {{"238", eight}}}}},
          {"wave_left", {{"frames", {{"238", five}}}}},
          {"wave_right", {{"frames", {{"238", small}}}}},
          {"empty", {{"frames", {{"238", Json::array()}}}}},
          {"broken", {{"frames", {{"238", {"frames/small.png", "frames/missing.png"}}}}}},
          {"nosize", {{"frames", {{"large", small}}}}},
          {"notobject", "frames/small.png"}}}};
  }

  // GoogleTest builds a new fixture for each test, so no test sees the manifest or images of
  // another.
  QTemporaryDir root_;
};

TEST_F(AssetRegistryOnDisk, ReadsTheManifestOnce) {
  write_manifest(core::dump_json(manifest()));
  AssetRegistry registry(assets_dir());
  EXPECT_EQ(registry.project_root(), std::filesystem::path(root_.path().toStdString()));
  EXPECT_EQ(registry.manifest_path(), manifest_file());
  EXPECT_EQ(registry.specs().size(), 10U);
  EXPECT_EQ(registry.manifest(), manifest());

  // Appending an empty path leaves a trailing slash. For such a path parent_path() alone would
  // give the assets directory itself, so this checks that the root still comes out one level
  // higher.
  AssetRegistry trailing_slash(assets_dir() / "");
  EXPECT_EQ(trailing_slash.project_root(), registry.project_root());
}

TEST_F(AssetRegistryOnDisk, BodyClipTimingAndArtwork) {
  write_manifest(core::dump_json(manifest()));
  AssetRegistry registry(assets_dir());
  struct Case {
    PetAction action;
    const char* direction;
    const char* asset;
    std::size_t frames;
    int frame_ms;
  };
  // With a duration the time is shared among the frames: HAPPY gets 1000 / 8 = 125, while EATING's
  // 300 / 8 is below 38 and is raised to 70. Without one the action decides: 120 for walking and
  // sleeping, 180 for thinking. A clip without frames is still a valid result.
  for (const Case c : {Case{PetAction::HAPPY, "right", "happy", 8, 125},
                       Case{PetAction::EATING, "left", "happy", 8, 70},
                       Case{PetAction::WALKING, "left", "walk_left", 1, 120},
                       Case{PetAction::WALKING, "right", "walk_side_right", 1, 120},
                       Case{PetAction::THINKING, "left", "idle_think", 1, 180},
                       Case{PetAction::THINKING, "up", "idle_back", 1, 180},
                       Case{PetAction::SLEEPING, "down", "empty", 0, 120}}) {
    const AnimationClip clip = registry.clip_for(c.action, 238, c.direction);
    EXPECT_EQ(clip.asset_id, c.asset) << to_string(c.action) << " " << c.direction;
    EXPECT_EQ(clip.frames.size(), c.frames) << to_string(c.action);
    EXPECT_EQ(clip.frame_duration_ms, c.frame_ms) << to_string(c.action);
    EXPECT_EQ(clip.phase, AnimationPhase::BODY);
    EXPECT_FALSE(clip.mirrored);
  }
  // An action can also be requested by its name, which goes through the same lookup.
  const AnimationClip happy = registry.clip_for("HAPPY", 238, "left");
  EXPECT_EQ(happy.duration_ms, 1000);
  EXPECT_EQ(happy.effect, "bounce");
  EXPECT_EQ(happy.anchor.kind, "seat");
  EXPECT_EQ(happy.quality, "final");
  EXPECT_EQ(happy.frames[0]->source, frame_path("small"));
  EXPECT_EQ(happy.frames[0]->pixmap().height(), 238);
}

// The direction reaches the segments as well as the body. A segment takes the action's anchor, and
// also its effect unless it names one, so the enter segment bounces while the exit segment spins.
TEST_F(AssetRegistryOnDisk, ProgramSegmentsFollowTheDirection) {
  write_manifest(core::dump_json(manifest()));
  AssetRegistry registry(assets_dir());

  const AnimationProgram left = registry.program_for(PetAction::HAPPY, 238, "left");
  EXPECT_EQ(left.action, PetAction::HAPPY);
  EXPECT_EQ(left.body, registry.clip_for(PetAction::HAPPY, 238, "left"));
  ASSERT_TRUE(left.enter && left.exit);
  EXPECT_EQ(left.enter->asset_id, "wave_left");
  EXPECT_EQ(left.enter->phase, AnimationPhase::ENTER);
  EXPECT_EQ(left.enter->frame_duration_ms, 55);  // 200 / 5 raised to 55
  EXPECT_EQ(left.enter->effect, "bounce");       // the action's own
  EXPECT_EQ(left.enter->anchor.kind, "seat");
  EXPECT_FALSE(left.enter->loop);
  EXPECT_EQ(left.exit->asset_id, "empty");
  EXPECT_EQ(left.exit->phase, AnimationPhase::EXIT);
  EXPECT_EQ(left.exit->frame_duration_ms, 200);  // no frames count as one
  EXPECT_EQ(left.exit->effect, "spin");
  EXPECT_EQ(left.exit->duration_ms, 200);

  // Facing right turns "wave_left" into "wave_right", which must therefore exist as an asset of
  // its own; the frames are not mirrored.
  EXPECT_EQ(registry.program_for("HAPPY", 238, "right").enter->asset_id, "wave_right");
  const AnimationProgram plain = registry.program_for(PetAction::IDLE, 238, "down");
  EXPECT_FALSE(plain.enter);
  EXPECT_FALSE(plain.exit);
}

TEST_F(AssetRegistryOnDisk, FramesAreLoadedOncePerAssetAndSize) {
  write_manifest(core::dump_json(manifest()));
  AssetRegistry registry(assets_dir());
  // idle_front comes in 187 and 306. Height 238 is 51 and 68 away from them, 200 is 13 and 106
  // away, and 300 is 113 and 6 away, so the first two requests share one size.
  const AnimationClip first = registry.clip_for(PetAction::IDLE, 238, "left");   // → 187
  const AnimationClip second = registry.clip_for(PetAction::IDLE, 200, "down");  // → 187
  const AnimationClip large = registry.clip_for(PetAction::IDLE, 300, "right");  // → 306
  ASSERT_EQ(first.frames.size(), 2U);
  EXPECT_EQ(first.frames, second.frames);  // the very same records
  EXPECT_EQ(first.frames[1]->source, frame_path("a187_1"));
  EXPECT_EQ(first.frames[1]->pixmap().width(), 3);
  ASSERT_EQ(large.frames.size(), 1U);
  EXPECT_EQ(large.frames[0]->pixmap().height(), 306);
  EXPECT_EQ(first.identity(), second.identity());
  // Both clips show idle_front for the same action, so the different frame files are what sets
  // their identities apart.
  EXPECT_NE(first.identity(), large.identity());
}

TEST_F(AssetRegistryOnDisk, ClipRequestFailures) {
  write_manifest(core::dump_json(manifest()));
  AssetRegistry registry(assets_dir());
  // The load fails on the second frame, after small.png was found. The message carries the
  // resolved path, not the relative one from the manifest.
  EXPECT_EQ(failure_of([&] { registry.clip_for(PetAction::ANGRY, 238, "left"); }),
            "无法加载动作帧：" + resolved("missing"));
  EXPECT_EQ(failure_of([&] { registry.clip_for(PetAction::DIZZY, 238, "left"); }),
            "素材 nosize 没有尺寸帧");
  // An asset that is present but is a string is reported like one that is absent.
  EXPECT_EQ(failure_of([&] { registry.clip_for(PetAction::GLANCE, 238, "left"); }),
            "动作清单缺少素材：notobject");
  EXPECT_EQ(failure_of([&] { registry.program_for(PetAction::BLINK, 238, "left"); }),
            "动作清单缺少素材：nowhere");
  // FALLING is a real action that this manifest leaves out, so its lookup fails. "falling" is no
  // action name at all and fails while it is being converted.
  EXPECT_THROW(registry.clip_for(PetAction::FALLING, 238, "left"), std::out_of_range);
  EXPECT_THROW(registry.clip_for("falling", 238, "left"), std::invalid_argument);

  // A failed load leaves nothing half-cached: once the file exists it loads.
  image("missing", 5, 238);
  EXPECT_EQ(registry.clip_for(PetAction::ANGRY, 238, "left").frames.size(), 2U);
}

TEST_F(AssetRegistryOnDisk, AbsoluteFramePathsAreUsedAsGiven) {
  QTemporaryDir elsewhere;
  const QString outside = elsewhere.filePath(QStringLiteral("far.png"));
  QImage img(2, 2, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  ASSERT_TRUE(img.save(outside));
  Json m = manifest();
  // This replaces both sizes of idle_front, leaving the file outside the project as the only
  // candidate.
  m["assets"]["idle_front"]["frames"] = {{"238", {outside.toStdString()}}};
  write_manifest(core::dump_json(m));
  AssetRegistry registry(assets_dir());
  EXPECT_EQ(registry.clip_for(PetAction::IDLE, 238, "left").frames.at(0)->source, outside);
}

// Construction accepts assets of the wrong type, and the fault surfaces with the first clip.
// Actions of the wrong type, in the next test, already end construction.
TEST_F(AssetRegistryOnDisk, AssetsThatAreNotAnObjectFailTheFirstClip) {
  Json m = manifest();
  m["assets"] = Json::array();
  write_manifest(core::dump_json(m));
  AssetRegistry registry(assets_dir());
  EXPECT_EQ(failure_of([&] { registry.clip_for(PetAction::IDLE, 238, "left"); }),
            "动作清单缺少素材：idle_front");
}

TEST_F(AssetRegistryOnDisk, UnreadableManifestsEndConstruction) {
  const std::string expected = "无法读取动作清单：" + manifest_file().string();
  EXPECT_EQ(failure_of([&] { AssetRegistry registry(assets_dir()); }), expected);  // missing
  // The cases are a byte order mark before an object, text that breaks off, an array at the top
  // level, and actions given as a number. All of them give the same message as a missing file.
  for (const std::string& bytes : {std::string("\xEF\xBB\xBF{}"), std::string("{\"actions\": "),
                                  std::string("[]"), std::string("{\"actions\": 3}")}) {
    write_manifest(bytes);
    EXPECT_EQ(failure_of([&] { AssetRegistry registry(assets_dir()); }), expected) << bytes;
  }
}

}  // namespace
}  // namespace nuobobo::animation
