/*
 * Loading turns the stored JSON object into a PetState and ages it by the time that passed since
 * it was written; saving stamps the state and writes it out. The two halves meet in last_saved_at:
 * save sets it and the next load measures from it. The store itself holds just the path and the
 * clock, so the caller owns the state between calls.
 */
#include "pet/state_store.h"

#include <algorithm>
#include <utility>

#include <QLoggingCategory>
#include <QString>

#include "core/clock.h"

namespace nuobobo::pet {

namespace {

Q_LOGGING_CATEGORY(lcStateStore, "nuobobo.pet", QtInfoMsg)

const char* why_unused(core::ObjectFile found) {
  switch (found) {
    case core::ObjectFile::ABSENT:
      return "missing";
    case core::ObjectFile::REFUSED:
      return "unreadable";
    case core::ObjectFile::EMPTY:
    case core::ObjectFile::FILLED:
      break;
  }
  return "empty";
}

QString file_name(const std::filesystem::path& path) { return QString::fromStdString(path.filename().string()); }

}  // namespace

PetStateStore::PetStateStore(std::filesystem::path path, std::function<double()> wall_clock)
    : path_(std::move(path)), wall_clock_(wall_clock ? std::move(wall_clock) : core::wall_seconds) {}

PetState PetStateStore::load() const {
  core::ObjectRead main = core::read_object_file(path_);
  // Moves out the object alone; main.found is still needed below to name the reason in the log.
  core::Json mapping = std::move(main.object);
  if (mapping.empty()) {
    mapping = core::read_json_object(core::sibling(path_, ".bak"));
    if (!mapping.empty()) {
      qCInfo(lcStateStore, "Life state restored from the backup: %s is %s", qUtf8Printable(file_name(path_)),
             why_unused(main.found));
    } else if (main.found == core::ObjectFile::REFUSED) {
      qCInfo(lcStateStore, "Life state file %s is unreadable and no backup is usable: defaults in use",
             qUtf8Printable(file_name(path_)));
    }
  }
  if (mapping.empty()) {
    return PetState{};
  }
  PetState state = PetState::from_mapping(mapping);
  // Without this test a state that was never saved would count all the time since 1970 as elapsed
  // and take a full day of drift. With a stamp of 1000 and a clock at 1600, it drifts 600 seconds.
  if (state.last_saved_at != 0.0) {
    // A clock that went backwards (a save "in the future") drifts nothing.
    state.advance(std::max(0.0, wall_clock_() - state.last_saved_at));
  }
  return state;
}

void PetStateStore::save(PetState& state) const {
  // The stamp must come before to_mapping() so that the file carries it.
  state.last_saved_at = wall_clock_();
  const core::WriteOutcome outcome =
      core::write_json_atomic(path_, state.to_mapping(), {.backup = true, .keep_unreadable = true});
  if (outcome.kept_aside) {
    qCInfo(lcStateStore, "Unreadable life state file kept aside as %s",
           qUtf8Printable(file_name(*outcome.kept_aside)));
  }
}

}  // namespace nuobobo::pet
