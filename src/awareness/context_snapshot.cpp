/*
 * Builds the comparison form of a snapshot, dropping a private title so that its changes never
 * make a new context.
 */
#include "awareness/context_snapshot.h"

#include "core/text.h"

namespace nuobobo::awareness {

ContextIdentity ContextSnapshot::identity() const {
  return ContextIdentity{
      .process_name = core::comparison_key(process_name),
      .window_title = is_private ? QString() : core::comparison_key(window_title),
      .pid = pid,
  };
}

}  // namespace nuobobo::awareness
