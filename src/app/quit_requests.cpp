/*
 * Passes quit reasons to the handler, keeping only the first one that arrives while none is set
 * and delivering it later from the event loop.
 */
#include "app/quit_requests.h"

#include <utility>

#include <QMetaObject>

namespace nuobobo::app {

void QuitRequests::set_handler(Handler handler) {
  handler_ = std::move(handler);
  if (pending_ && handler_) {
    // From the event loop, where a quit takes effect.
    QMetaObject::invokeMethod(
        this,
        [this] {
          // Both are checked again, since either may have changed while the call was queued.
          if (pending_ && handler_) {
            const QString reason = *std::exchange(pending_, std::nullopt);
            handler_(reason);
          }
        },
        Qt::QueuedConnection);
  }
}

void QuitRequests::request(const QString& reason) {
  if (handler_) {
    handler_(reason);
  } else if (!pending_) {
    pending_ = reason;
  }
}

}  // namespace nuobobo::app
