/*
 * Tests the value types behind a clip: conversion of names to PetAction, the anchor defaults, and
 * the identity that tells whether two clips show the same thing. No files are read, since frames
 * are made in memory from a path and an empty pixmap.
 */
#include "animation/clip.h"

#include <array>
#include <stdexcept>

#include <gtest/gtest.h>

namespace nuobobo::animation {
namespace {

TEST(PetActionCoerce, MatchesValueStringsExactly) {
  EXPECT_EQ(coerce("IDLE"), PetAction::IDLE);
  EXPECT_EQ(coerce(PetAction::DIZZY), PetAction::DIZZY);
  EXPECT_EQ(coerce(QStringLiteral("HEAD_PAT")), PetAction::HEAD_PAT);
  // The round trip ties to_string and coerce together, so a new action has to be known to both.
  for (const PetAction action : ALL_PET_ACTIONS) {
    EXPECT_EQ(coerce(to_string(action)), action);
  }
  for (const char* bad : {"idle", " IDLE", "IDLE ", "NAP", ""}) {
    EXPECT_THROW(coerce(bad), std::invalid_argument) << bad;
  }
  EXPECT_THROW(coerce(5LL), std::invalid_argument);
  EXPECT_EQ(to_lower_name(PetAction::POKE_REACT), "poke_react");
}

TEST(AnchorRecord, DefaultsAndEquality) {
  const Anchor anchor;
  EXPECT_EQ(anchor.kind, "ground");
  EXPECT_DOUBLE_EQ(anchor.x, 0.5);
  EXPECT_DOUBLE_EQ(anchor.y, 0.985);
  EXPECT_NE(anchor, (Anchor{.kind = "seat", .x = 0.5, .y = 0.985}));
}

// The null pixmap is enough because identity goes by the source path. Even a null QPixmap needs a
// running Qt application.
ClipFramePtr frame(const char* source) {
  return animation::in_memory_frame(QString::fromUtf8(source), QPixmap());
}

TEST(AnimationClipIdentity, IgnoresTimingAndLabelsButNotFrameSources) {
  const AnimationClip base{.action = PetAction::HAPPY,
                           .asset_id = "happy",
                           .frames = {frame("a/1.png"), frame("a/2.png")},
                           .loop = true,
                           .duration_ms = 800,
                           .frame_duration_ms = 100,
                           .anchor = {},
                           .effect = "bounce",
                           .quality = "placeholder",
                           .requires_real_frames = false};
  EXPECT_FALSE(base.mirrored);
  EXPECT_EQ(base.phase, AnimationPhase::BODY);

  // Changes only what identity must ignore, and all at once, so one field that starts to count
  // breaks the equality.
  AnimationClip retimed = base;
  retimed.loop = false;
  retimed.duration_ms.reset();
  retimed.frame_duration_ms = 55;
  retimed.quality = "final";
  retimed.requires_real_frames = true;
  retimed.frames = {frame("a/1.png"), frame("a/2.png")};  // same paths, new records
  EXPECT_EQ(retimed.identity(), base.identity());

  AnimationClip resized = base;
  // The asset id stays "happy"; only the paths differ, as they do between two sizes of one asset.
  resized.frames = {frame("b/1.png"), frame("b/2.png")};
  EXPECT_NE(resized.identity(), base.identity());

  AnimationClip mirrored = base;
  mirrored.mirrored = true;
  EXPECT_NE(mirrored.identity(), base.identity());
}

}  // namespace
}  // namespace nuobobo::animation
