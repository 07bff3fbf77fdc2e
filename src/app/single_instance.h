#pragma once

#include <functional>

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;

namespace nuobobo::app {

// Keeps one pet per user. The first process becomes the primary: it holds an
// exclusive per-user lock and listens on a local channel that only the same
// user can reach. Later starts connect, send "activate" and end; the primary
// turns every connection into one call of its activation handler.
//
// Exclusivity comes from the lock, not from the local server: on Unix a
// second listen() would silently take over the socket path. The primary keeps
// the lock from acquire() until close(); the operating system drops it when
// the process dies, so a crashed primary never blocks the next start. On Unix
// the socket and the lock file live in a directory only the user can enter
// ($XDG_RUNTIME_DIR, or a 0700 "nuobobo-<uid>" in the temporary directory).
class SingleInstance final : public QObject {
  Q_OBJECT

 public:
  // An empty name means default_server_name().
  explicit SingleInstance(const QString& server_name = {}, QObject* parent = nullptr);
  ~SingleInstance() override;

  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True when this process is now the primary and listens; false when a
  // running primary was reached and asked to show itself. Throws
  // std::runtime_error("无法创建桌宠的单实例通信通道。") when neither works.
  bool acquire();

  // Stores the handler; a request that arrived before it runs it once now.
  void set_activation_handler(std::function<void()> handler);

  // Stops listening, removes the channel and releases the lock. Does nothing
  // in a process that is not the primary.
  void close();

  const QString& server_name() const { return name_; }
  // Where the channel lives: a socket path on Unix, the pipe name on Windows.
  const QString& server_address() const { return address_; }
  bool is_primary() const;
  // Activation requests handled so far.
  int activation_requests() const { return requests_; }

  // "nuobobo-pet-" and the first 16 hex digits of SHA-256 of the UTF-8 logon
  // name: the same for all processes of a user, different between users.
  static QString server_name_for_user(const QString& logon_name);
  static QString default_server_name();
  static QString current_user_name();

 private:
  enum class Lock { TAKEN, BUSY, UNAVAILABLE };

  bool notify_primary();
  Lock try_lock();
  void unlock();
  void handle_connections();

  QString name_;
  QString address_;
  QString lock_path_;
  QLocalServer* server_;
  std::function<void()> handler_;
  bool pending_ = false;
  int requests_ = 0;
#ifdef _WIN32
  std::unique_ptr<QLockFile> lock_;
#else
  int lock_fd_ = -1;
#endif
};

}  // namespace nuobobo::app
