/*
 * Checks how the behavior engine turns a batch of context events into at most one spoken reaction.
 * react() gets a snapshot, its events and a personality; silent contexts and event types drop out,
 * the rest are tried by priority, and the first whose cooldown is open and which has a line wins.
 * Firing closes a global cooldown for any key and a longer one for its own "type:category" key.
 * Time comes only from the events, so the tests move the clock by choosing the numbers they pass.
 */
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "behavior/behavior_engine.h"

using nuobobo::awareness::ContextSnapshot;
using nuobobo::behavior::BehaviorEngine;
using nuobobo::behavior::ContextEvent;
using nuobobo::behavior::Cooldown;
using nuobobo::behavior::EventType;

namespace {

// Answers every event type it has a line for and counts the requests.
class FakeLines final : public nuobobo::behavior::EventLineSource {
 public:
  // Counts before the lookup, so a request without a line counts too. An empty result tells the
  // engine to go on to the next event.
  std::optional<QString> pick_for_event(EventType type, const QString&, const QString&) override {
    ++requests;
    const auto it = lines.find(type);
    if (it == lines.end()) {
      return std::nullopt;
    }
    return it->second;
  }
  // Open to the tests, which erase entries to play a missing line. The entries for entering an app
  // and for fullscreen changes make sure that silence on those events comes from the engine and
  // not from a missing line.
  std::map<EventType, QString> lines = {
      {EventType::USER_RETURN, QStringLiteral("back")}, {EventType::LATE_NIGHT, QStringLiteral("night")},
      {EventType::USER_IDLE, QStringLiteral("idle")},   {EventType::APP_STAY, QStringLiteral("stay")},
      {EventType::APP_ENTER, QStringLiteral("enter")},  {EventType::FULLSCREEN_ENTER, QStringLiteral("fs")},
      {EventType::FULLSCREEN_EXIT, QStringLiteral("fs")},
  };
  int requests = 0;
};

ContextSnapshot snapshot(const char* category, bool is_private = false) {
  ContextSnapshot s;
  s.process_name = QStringLiteral("app.exe");
  s.category = QString::fromUtf8(category);
  s.is_private = is_private;
  return s;
}

std::vector<ContextEvent> events(const ContextSnapshot& s, std::initializer_list<EventType> types, double at) {
  std::vector<ContextEvent> out;
  for (EventType t : types) {
    out.push_back(ContextEvent{t, s, at});
  }
  return out;
}

const QString PERSONALITY = QStringLiteral("standard");

}  // namespace

TEST(BehaviorEngine, HighestPriorityFirstAndTheNextWhenItsKeyCools) {
  FakeLines lines;
  BehaviorEngine engine(lines, Cooldown(150, 900));
  const auto coding = snapshot("coding");
  // APP_STAY is listed first but USER_RETURN wins, so the order of the list does not decide.
  auto first = engine.react(coding, events(coding, {EventType::APP_STAY, EventType::USER_RETURN}, 0.0), PERSONALITY);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->event_type, EventType::USER_RETURN);
  EXPECT_EQ(first->text, QStringLiteral("back"));
  EXPECT_EQ(first->category, QStringLiteral("coding"));
  EXPECT_FALSE(first->inner);

  // Global cooldown: nothing for 150 s, whatever the key.
  EXPECT_FALSE(engine.react(coding, events(coding, {EventType::LATE_NIGHT}, 149.9), PERSONALITY));
  // USER_RETURN:coding still cools down (900 s); APP_STAY:coding may speak.
  auto second = engine.react(coding, events(coding, {EventType::APP_STAY, EventType::USER_RETURN}, 150.0), PERSONALITY);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->event_type, EventType::APP_STAY);
}

TEST(BehaviorEngine, PerContextCooldownIsPerCategory) {
  FakeLines lines;
  BehaviorEngine engine(lines, Cooldown(150, 900));
  const auto coding = snapshot("coding");
  const auto video = snapshot("video");
  EXPECT_TRUE(engine.react(coding, events(coding, {EventType::APP_STAY}, 0.0), PERSONALITY));
  // At 600 s the global 150 s are long over, so only the 900 s of APP_STAY:coding can refuse this.
  // The video key has no record and may speak at the same moment.
  EXPECT_FALSE(engine.react(coding, events(coding, {EventType::APP_STAY}, 600.0), PERSONALITY));
  EXPECT_TRUE(engine.react(video, events(video, {EventType::APP_STAY}, 600.0), PERSONALITY));
  // Passes only if the refused try at 600 s left no record; otherwise just 300 of the 900 s would
  // have gone by.
  EXPECT_TRUE(engine.react(coding, events(coding, {EventType::APP_STAY}, 900.0), PERSONALITY));
}

TEST(BehaviorEngine, SilentContextsAndEventsNeverSpeak) {
  FakeLines lines;
  // With zero cooldowns, silence can only come from the context or the event type.
  BehaviorEngine engine(lines, Cooldown(0, 0));
  const auto all = {EventType::USER_RETURN, EventType::LATE_NIGHT, EventType::USER_IDLE, EventType::APP_STAY};
  for (const auto& s : {snapshot("coding", true), snapshot("game"), snapshot("unknown")}) {
    EXPECT_FALSE(engine.react(s, events(s, all, 0.0), PERSONALITY));
  }
  EXPECT_EQ(lines.requests, 0) << "no line is even asked for";
  const auto coding = snapshot("coding");
  EXPECT_FALSE(engine.react(coding,
                            events(coding, {EventType::APP_ENTER, EventType::FULLSCREEN_ENTER,
                                            EventType::FULLSCREEN_EXIT}, 0.0),
                            PERSONALITY));
  EXPECT_EQ(lines.requests, 0);
}

TEST(BehaviorEngine, NoLineRecordsNoCooldownAndTriesTheNextEvent) {
  FakeLines lines;
  // USER_RETURN would win on priority but now has no line, so the engine must fall through to
  // USER_IDLE in the same call.
  lines.lines.erase(EventType::USER_RETURN);
  BehaviorEngine engine(lines, Cooldown(150, 900));
  const auto doc = snapshot("document");
  auto reaction = engine.react(doc, events(doc, {EventType::USER_RETURN, EventType::USER_IDLE}, 10.0), PERSONALITY);
  ASSERT_TRUE(reaction);
  EXPECT_EQ(reaction->event_type, EventType::USER_IDLE);

  lines.lines.clear();
  // A second engine starts with an empty cooldown record, free of the reaction above.
  BehaviorEngine silent(lines, Cooldown(150, 900));
  EXPECT_FALSE(silent.react(doc, events(doc, {EventType::APP_STAY}, 0.0), PERSONALITY));
  // Asked for the same moment as the failed try: a record at 0.0 would close this key for 900 s.
  EXPECT_TRUE(silent.cooldown().can_fire(QStringLiteral("APP_STAY:document"), 0.0));
}

TEST(BehaviorEngine, ZeroCooldownsLetEveryEventWithALineFire) {
  FakeLines lines;
  BehaviorEngine engine(lines, Cooldown(0, 0));
  const auto coding = snapshot("coding");
  for (int i = 0; i < 5; ++i) {
    // The time stays at 1.0 in each round, so zero elapsed seconds must satisfy a cooldown of
    // zero.
    EXPECT_TRUE(engine.react(coding, events(coding, {EventType::APP_STAY}, 1.0), PERSONALITY));
  }
}

TEST(Cooldown, StartsOpenAndUsesTheEventKey) {
  Cooldown cooldown(150, 900);
  // A key without a record is open even at a hugely negative time, which would fail if the last
  // firing started out as 0.
  EXPECT_TRUE(cooldown.can_fire(QStringLiteral("APP_STAY:coding"), -1e12));
  cooldown.record(QStringLiteral("APP_STAY:coding"), 0.0);
  // USER_IDLE:coding was not recorded itself, so only the global 150 s hold it back, and they end
  // exactly at 150. The recorded key is still closed at 899.
  EXPECT_FALSE(cooldown.can_fire(QStringLiteral("USER_IDLE:coding"), 149.0));
  EXPECT_TRUE(cooldown.can_fire(QStringLiteral("USER_IDLE:coding"), 150.0));
  EXPECT_FALSE(cooldown.can_fire(QStringLiteral("APP_STAY:coding"), 899.0));
  EXPECT_EQ(BehaviorEngine::context_key(EventType::APP_STAY, QStringLiteral("coding")),
            QStringLiteral("APP_STAY:coding"));
}
