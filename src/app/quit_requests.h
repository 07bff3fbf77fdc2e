#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QString>

class QSocketNotifier;

namespace nuobobo::app {

// Turns the system's requests to end the program into calls of one handler on
// the GUI thread, from the event loop: on POSIX systems SIGTERM (logout,
// shutdown, `kill`), SIGINT (Ctrl+C) and SIGHUP (the terminal closed); on
// Windows the end of the session (QGuiApplication::commitDataRequest, called
// directly so that the handler finishes before the session goes on). The
// signal handler itself only writes the signal's number into a pipe; a socket
// notifier reads it on the GUI thread. A request that arrives before a handler
// is set reaches the handler from the event loop once it is set.
//
// One object per process; it restores the previous signal dispositions when
// destroyed.
class QuitRequests final : public QObject {
  Q_OBJECT

 public:
  using Handler = std::function<void(const QString& reason)>;

  // Needs the application object. Installs the signal handlers at once.
  explicit QuitRequests(QObject* parent = nullptr);
  ~QuitRequests() override;

  QuitRequests(const QuitRequests&) = delete;
  QuitRequests& operator=(const QuitRequests&) = delete;

  void set_handler(Handler handler);

  // False where requests cannot be received (the signal pipe could not be made).
  bool listening() const { return listening_; }

 private:
  void request(const QString& reason);
  void drain();

  Handler handler_;
  std::optional<QString> pending_;
  bool listening_ = false;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace nuobobo::app
