/*
 * Drives the animation player with hand-made clips and simulated time, so no image files or real
 * clocks are involved. A program is a looping body with optional enter and exit segments; play()
 * chooses where to start, tick() moves time on and carries what is left over into the next
 * segment, and snapshot() reports the layers to draw. The tests follow that path through segment
 * changes, replaced requests, frame choice and blending, and end with the crossfade curve on its
 * own.
 */
#include "animation/player.h"

#include <gtest/gtest.h>

namespace nuobobo::animation {
namespace {

// Builds frames around null pixmaps, since the player tests compare frames and never draw them.
// The path made from prefix and index tells one set of artwork from another.
std::vector<ClipFramePtr> frames(const std::string& prefix, int count) {
  std::vector<ClipFramePtr> list;
  for (int i = 0; i < count; ++i) {
    list.push_back(animation::in_memory_frame(QString::fromStdString(prefix + "/" + std::to_string(i) + ".png"), QPixmap()));
  }
  return list;
}

// By default a clip loops over 4 frames of 100 ms, a cycle of 0.4 s. The effect name is derived
// from the asset, so a test can tell from a snapshot which clip supplied it.
AnimationClip clip(PetAction action, const std::string& asset, AnimationPhase phase = AnimationPhase::BODY,
                   std::optional<int> duration_ms = std::nullopt, int count = 4, int frame_ms = 100,
                   bool loop = true) {
  return AnimationClip{.action = action,
                       .asset_id = asset,
                       .frames = frames(asset, count),
                       .loop = loop,
                       .duration_ms = duration_ms,
                       .frame_duration_ms = frame_ms,
                       .anchor = {},
                       .effect = asset + "_fx",
                       .quality = "placeholder",
                       .requires_real_frames = false,
                       .mirrored = false,
                       .phase = phase};
}

// A segment exists only when its length is given. Its 3 frames of 55 ms cover 165 ms and do not
// loop, while its duration decides when it ends: a 300 ms enter segment outlasts its frames. The
// _in and _out suffixes let shown_asset() tell the segments from the body.
AnimationProgram program(PetAction action, const std::string& asset, std::optional<int> enter_ms,
                         std::optional<int> exit_ms) {
  AnimationProgram p{.action = action, .body = clip(action, asset), .enter = {}, .exit = {}};
  if (enter_ms) {
    p.enter = clip(action, asset + "_in", AnimationPhase::ENTER, enter_ms, 3, 55, false);
  }
  if (exit_ms) {
    p.exit = clip(action, asset + "_out", AnimationPhase::EXIT, exit_ms, 3, 55, false);
  }
  return p;
}

// Returns an empty string when the player shows no layer.
std::string shown_asset(const AnimationPlayer& player) {
  const auto shot = player.snapshot();
  return shot.current ? shot.current->asset_id : std::string();
}

TEST(AnimationPlayer, EmptySnapshotHasDefaults) {
  AnimationPlayer player;
  const PlayerSnapshot shot = player.snapshot();
  EXPECT_EQ(shot, PlayerSnapshot{});
  EXPECT_FALSE(shot.current);
  EXPECT_EQ(shot.effect, "breath");
  EXPECT_EQ(shot.quality, "placeholder");
  EXPECT_EQ(shot.phase, AnimationPhase::BODY);
  EXPECT_DOUBLE_EQ(shot.current_opacity, 1.0);
  EXPECT_FALSE(player.clip());
}

TEST(AnimationPlayer, SameProgramTwiceKeepsRunning) {
  AnimationPlayer player;
  const AnimationProgram idle = program(PetAction::IDLE, "idle_front", 300, std::nullopt);
  EXPECT_TRUE(player.play(idle));
  player.tick(0.5);
  // The program is built afresh, so play() has to recognise equal content. It returns false and
  // leaves the clock alone: 0.5 s less the 0.3 s enter segment is 0.2 s into the body.
  EXPECT_FALSE(player.play(program(PetAction::IDLE, "idle_front", 300, std::nullopt)));
  EXPECT_NEAR(player.elapsed_seconds(), 0.2, 1e-9);
  EXPECT_EQ(player.phase(), AnimationPhase::BODY);
}

TEST(AnimationPlayer, EnterSegmentHandsLeftoverTimeToTheBody) {
  AnimationPlayer player;
  player.play(program(PetAction::HAPPY, "happy", 300, std::nullopt));
  EXPECT_EQ(player.phase(), AnimationPhase::ENTER);
  EXPECT_EQ(shown_asset(player), "happy_in");
  player.tick(0.5);
  EXPECT_EQ(player.phase(), AnimationPhase::BODY);
  EXPECT_EQ(shown_asset(player), "happy");
  EXPECT_NEAR(player.elapsed_seconds(), 0.2, 1e-9);
  EXPECT_EQ(player.snapshot().effect, "happy_fx");
}

TEST(AnimationPlayer, SameActionWithOtherBodySkipsTheEnterSegment) {
  AnimationPlayer player;
  player.play(program(PetAction::HAPPY, "happy", 300, 200));
  player.tick(0.4);
  AnimationProgram bigger = program(PetAction::HAPPY, "happy", 300, 200);
  // The asset id stays the same and only the frames differ, as when the same clip is drawn at
  // another size. That is enough for play() to accept it, but as the action is unchanged neither
  // the exit nor the enter segment runs.
  bigger.body.frames = frames("happy_306", 4);
  EXPECT_TRUE(player.play(bigger));
  EXPECT_EQ(player.phase(), AnimationPhase::BODY);
  EXPECT_DOUBLE_EQ(player.elapsed_seconds(), 0.0);
  EXPECT_EQ(player.snapshot().current->frame, bigger.body.frames[0]);
}

TEST(AnimationPlayer, ExitSegmentRunsOnceAndTheNewestRequestFollowsIt) {
  AnimationPlayer player;
  player.play(program(PetAction::HAPPY, "happy", std::nullopt, 200));
  player.tick(1.0);

  EXPECT_TRUE(player.play(program(PetAction::TALKING, "talk", std::nullopt, std::nullopt)));
  EXPECT_EQ(player.phase(), AnimationPhase::EXIT);
  EXPECT_EQ(shown_asset(player), "happy_out");
  player.tick(0.1);

  // The exit of HAPPY is still running, so this request only replaces TALKING as the one to
  // follow. It must not restart the exit, or frequent requests could hold the player there.
  EXPECT_TRUE(player.play(program(PetAction::THINKING, "think", 300, std::nullopt)));
  EXPECT_EQ(player.phase(), AnimationPhase::EXIT);
  EXPECT_NEAR(player.elapsed_seconds(), 0.1, 1e-9);  // not restarted

  // The exit has now had 0.1 + 0.15 = 0.25 s of its 0.2 s, and the remaining 0.05 s goes to the
  // enter segment of THINKING.
  player.tick(0.15);
  EXPECT_EQ(player.phase(), AnimationPhase::ENTER);
  EXPECT_EQ(player.clip()->action, PetAction::THINKING);
  EXPECT_NEAR(player.elapsed_seconds(), 0.05, 1e-9);
  // 0.05 + 0.3 = 0.35 s passes the 0.3 s enter segment and leaves 0.05 s for the body.
  player.tick(0.3);
  EXPECT_EQ(shown_asset(player), "think");
  EXPECT_NEAR(player.elapsed_seconds(), 0.05, 1e-9);
}

TEST(AnimationPlayer, RequestForTheActionBeingLeftCancelsItsExit) {
  AnimationPlayer player;
  player.play(program(PetAction::HAPPY, "happy", 300, 200));
  player.tick(1.0);
  player.play(program(PetAction::TALKING, "talk", std::nullopt, std::nullopt));
  player.tick(0.05);
  // HAPPY has an enter segment, yet the player goes straight back to the body, because the action
  // had not been fully left.
  EXPECT_TRUE(player.play(program(PetAction::HAPPY, "happy", 300, 200)));
  EXPECT_EQ(player.phase(), AnimationPhase::BODY);
  EXPECT_EQ(shown_asset(player), "happy");
  player.tick(1.0);  // the dropped TALKING never starts
  EXPECT_EQ(player.clip()->action, PetAction::HAPPY);
}

TEST(AnimationPlayer, ImmediatePlaySkipsTheExitSegment) {
  AnimationPlayer player;
  player.play(program(PetAction::HAPPY, "happy", std::nullopt, 200));
  player.tick(1.0);
  // The last argument asks for an immediate change, so the 200 ms exit of HAPPY is passed over.
  // The enter segment of the new program still plays.
  EXPECT_TRUE(player.play(program(PetAction::FALLING, "fall", 100, std::nullopt), true, true));
  EXPECT_EQ(player.phase(), AnimationPhase::ENTER);
  EXPECT_EQ(shown_asset(player), "fall_in");
}

TEST(AnimationPlayer, BlendsOnlyFramesOfTheSameArtwork) {
  AnimationPlayer player;
  player.play(clip(PetAction::IDLE, "idle_front"));
  player.tick(0.25);
  const ClipFramePtr outgoing = player.snapshot().current->frame;

  // Same artwork, same anchor and mirror flag: blend over 0.09 s.
  AnimationClip blink = clip(PetAction::BLINK, "idle_front");
  player.play(blink);
  // Half of the 0.09 s blend. Smoothstep also gives 0.5 at its midpoint, so both layers have equal
  // weight.
  player.tick(0.045);
  PlayerSnapshot shot = player.snapshot();
  ASSERT_TRUE(shot.previous);
  EXPECT_EQ(shot.previous->frame, outgoing);
  EXPECT_EQ(shot.previous->action, PetAction::IDLE);
  EXPECT_NEAR(shot.current_opacity, 0.5, 1e-9);
  EXPECT_NEAR(shot.previous_opacity, 0.5, 1e-9);
  // 0.095 s in total is past the end of the blend, so the outgoing layer is dropped.
  player.tick(0.05);
  shot = player.snapshot();
  EXPECT_FALSE(shot.previous);
  EXPECT_DOUBLE_EQ(shot.current_opacity, 1.0);
  EXPECT_DOUBLE_EQ(shot.previous_opacity, 0.0);

  // Other artwork, another anchor, or no wish for a blend: a cut.
  AnimationClip seated = clip(PetAction::EATING, "idle_front");
  seated.anchor.kind = "seat";
  // The cases run on one player, each following the one before. GLANCE uses the same artwork and
  // anchor as HAPPY, so only the false wish prevents its blend.
  for (const auto& [next, wish] : {std::pair{seated, true},
                                   std::pair{clip(PetAction::HAPPY, "happy"), true},
                                   std::pair{clip(PetAction::GLANCE, "happy"), false}}) {
    player.play(next, wish);
    EXPECT_FALSE(player.snapshot().previous) << next.asset_id;
    EXPECT_DOUBLE_EQ(player.snapshot().current_opacity, 1.0);
  }
}

TEST(AnimationPlayer, PicksFramesByElapsedTime) {
  struct Case {
    bool loop;
    double at;
    int index;
  };
  // With 100 ms frames, 0.45 s is step 4 and 0.65 s is step 6; a loop of 4 frames wraps these to 0
  // and 2. Without looping the index stops at the last frame, 3, however late it is.
  for (const Case c : {Case{false, 0.0, 0}, Case{false, 0.35, 3}, Case{false, 10.0, 3},
                       Case{true, 0.35, 3}, Case{true, 0.45, 0}, Case{true, 0.65, 2}}) {
    AnimationPlayer player;
    const AnimationClip body = clip(PetAction::HAPPY, "happy", AnimationPhase::BODY, 400, 4, 100, c.loop);
    player.play(body);
    player.tick(c.at);
    EXPECT_EQ(player.snapshot().current->frame, body.frames[static_cast<std::size_t>(c.index)])
        << "loop " << c.loop << " at " << c.at;
  }
}

TEST(AnimationPlayer, ClipWithoutFramesGivesNoLayer) {
  AnimationPlayer player;
  // Both the frame count and the frame duration are zero, so choosing a frame must not divide by
  // either. The effect and the clock carry on without a layer.
  player.play(clip(PetAction::SLEEPING, "sleep", AnimationPhase::BODY, std::nullopt, 0, 0));
  player.tick(0.3);
  const PlayerSnapshot shot = player.snapshot();
  EXPECT_FALSE(shot.current);
  EXPECT_EQ(shot.effect, "sleep_fx");
  EXPECT_NEAR(shot.elapsed_seconds, 0.3, 1e-9);
}

TEST(AnimationPlayer, NegativeOrZeroDeltaChangesNothing) {
  AnimationPlayer player;
  player.play(program(PetAction::HAPPY, "happy", 300, std::nullopt));
  player.tick(0.1);
  const PlayerSnapshot before = player.snapshot();
  // Neither a zero nor a negative step may move the clock, or the enter segment could run
  // backwards.
  player.tick(0.0);
  player.tick(-5.0);
  EXPECT_EQ(player.snapshot(), before);
}

TEST(AnimationPlayer, BodyClipIsNeverEndedByTimeWhateverItsLabel) {
  // A bare clip labelled as a segment still plays as a body: the tick ends.
  AnimationPlayer player;
  // A duration of 0 would end a real enter segment at once, and an ENTER label must not make that
  // happen to a body.
  player.play(clip(PetAction::HAPPY, "happy", AnimationPhase::ENTER, 0));
  player.tick(0.1);
  EXPECT_NEAR(player.elapsed_seconds(), 0.1, 1e-9);
  EXPECT_EQ(player.snapshot().phase, AnimationPhase::ENTER);
}

TEST(Crossfade, SmoothstepProgressAndClearing) {
  Crossfade fade;
  EXPECT_DOUBLE_EQ(fade.progress(), 1.0);  // inactive
  fade.start();
  EXPECT_DOUBLE_EQ(fade.progress(), 0.0);
  fade.tick(-1.0);
  EXPECT_DOUBLE_EQ(fade.elapsed_seconds, 0.0);
  fade.tick(0.0225);
  // r is 0.0225 / 0.09, and smoothstep gives r * r * (3 - 2r) = 0.0625 * 2.5 = 0.15625.
  EXPECT_NEAR(fade.progress(), 0.15625, 1e-12);  // r = 0.25
  // The sum of 0.0925 s is past the end: the fade turns inactive and its clock is held at the
  // duration.
  fade.tick(0.07);
  EXPECT_FALSE(fade.active);
  EXPECT_DOUBLE_EQ(fade.elapsed_seconds, fade.duration_seconds);
  EXPECT_DOUBLE_EQ(fade.progress(), 1.0);

  // A fade of zero length counts as finished even while active, so progress() needs no division by
  // its duration.
  Crossfade instant{.duration_seconds = 0.0, .elapsed_seconds = 0.0, .active = true};
  EXPECT_DOUBLE_EQ(instant.progress(), 1.0);
}

}  // namespace
}  // namespace nuobobo::animation
