/*
 * Lets one process per user become the primary and has later ones signal it over a local socket.
 * acquire() first tries to reach a listening primary, then competes for the lock, and listens only
 * while holding it. On the primary, handle_connections() turns each connection into a handler
 * call, or into a pending flag until a handler is set. The name derived from the user determines
 * both the socket address and the lock path, so all starts must arrive at the same name to meet.
 */
#include "app/single_instance.h"

#include <stdexcept>
#include <utility>

#include <QByteArray>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>
#endif

namespace nuobobo::app {

namespace {

constexpr char CHANNEL_FAILURE[] = "无法创建桌宠的单实例通信通道。";
constexpr int CONNECT_TIMEOUT_MS = 250;
constexpr int WRITE_TIMEOUT_MS = 250;
// How long a start keeps trying to reach a primary that holds the lock but is
// not listening yet (it is between taking the lock and listen()).
constexpr int HANDOVER_WAIT_MS = 3000;
constexpr unsigned long RETRY_PAUSE_MS = 10;

[[noreturn]] void fail() { throw std::runtime_error(CHANNEL_FAILURE); }

#ifndef _WIN32
// A directory the current user owns and nobody else can enter.
bool is_private_directory(const QByteArray& path) {
  // lstat looks at the entry itself, so a symbolic link fails the directory test. The mask 077
  // covers all group and other bits: mode 0700 passes, 0750 does not.
  struct stat info {};
  if (::lstat(path.constData(), &info) != 0) {
    return false;
  }
  return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

QString private_runtime_directory() {
  const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
  if (!xdg.isEmpty() && xdg.startsWith('/') && is_private_directory(xdg)) {
    return QString::fromLocal8Bit(xdg);
  }
  const QString fallback =
      QDir::tempPath() + QStringLiteral("/nuobobo-") + QString::number(::geteuid());
  const QByteArray encoded = QFile::encodeName(fallback);
  // An existing directory is accepted at this step because an earlier start may have made it; the
  // check that follows decides whether its owner and mode fit.
  if (::mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST) {
    fail();
  }
  if (!is_private_directory(encoded)) {
    fail();
  }
  return fallback;
}
#endif

}  // namespace

QString SingleInstance::server_name_for_user(const QString& logon_name) {
  // 16 hex digits keep 64 bits of the digest, and hashing leaves only characters that are valid in
  // file and pipe names, whatever the logon name contains.
  const QByteArray digest =
      QCryptographicHash::hash(logon_name.toUtf8(), QCryptographicHash::Sha256).toHex();
  return QStringLiteral("nuobobo-pet-") + QString::fromLatin1(digest.left(16));
}

QString SingleInstance::current_user_name() {
#ifdef _WIN32
  wchar_t buffer[257];
  DWORD size = 257;
  if (GetUserNameW(buffer, &size) && size > 0) {
    // GetUserNameW counts the terminating null in size, hence the minus one.
    return QString::fromWCharArray(buffer, static_cast<qsizetype>(size - 1));
  }
  return qEnvironmentVariable("USERNAME");
#else
  long length = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf may return -1 for "no fixed limit"; 16384 bytes are used then.
  std::vector<char> buffer(length > 0 ? static_cast<std::size_t>(length) : 16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_name && found->pw_name[0] != '\0') {
    return QString::fromLocal8Bit(found->pw_name);
  }
  // No passwd entry (e.g. a container user): the uid is still one per user.
  return QString::number(::geteuid());
#endif
}

QString SingleInstance::default_server_name() { return server_name_for_user(current_user_name()); }

SingleInstance::SingleInstance(const QString& server_name, QObject* parent)
    : QObject(parent),
      name_(server_name.isEmpty() ? default_server_name() : server_name),
      server_(new QLocalServer(this)) {
#ifdef _WIN32
  address_ = name_;
  lock_path_ = QDir::tempPath() + QLatin1Char('/') + name_ + QStringLiteral(".lock");
#else
  const QString dir = private_runtime_directory();
  address_ = dir + QLatin1Char('/') + name_;
  lock_path_ = address_ + QStringLiteral(".lock");
#endif
  // Must be set before listen(), as the access rights are applied when the socket is created.
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::handle_connections);
}

SingleInstance::~SingleInstance() { close(); }

bool SingleInstance::is_primary() const { return server_->isListening(); }

bool SingleInstance::acquire() {
  if (is_primary()) {
    return true;
  }
  // The common case of a second start ends here without touching the lock.
  if (notify_primary()) {
    return false;
  }
  const QDeadlineTimer deadline(HANDOVER_WAIT_MS);
  for (;;) {
    const Lock lock = try_lock();
    if (lock == Lock::TAKEN) {
      // Holding the lock, any socket left at the address belongs to a process
      // that ended without closing it.
      QLocalServer::removeServer(address_);
      // If listening fails, the lock is given back so that it does not block other starts, and the
      // code below tries once more to reach a primary before giving up.
      if (server_->listen(address_)) {
        return true;
      }
      unlock();
    }
    // Another process holds the lock: it listens already or is about to.
    if (notify_primary()) {
      return false;
    }
    // Only BUSY is worth waiting for. TAKEN here means that listen() failed, and UNAVAILABLE that
    // the lock file could not be used; both end at once. With BUSY the loop runs until 3000 ms
    // have passed, pausing 10 ms between rounds.
    if (lock != Lock::BUSY || deadline.hasExpired()) {
      fail();
    }
    QThread::msleep(RETRY_PAUSE_MS);
  }
}

// Being connected already counts as success: the primary acts on the connection and discards the
// text, so the outcome of the write is not checked.
bool SingleInstance::notify_primary() {
  QLocalSocket socket;
  socket.connectToServer(address_);
  if (!socket.waitForConnected(CONNECT_TIMEOUT_MS)) {
    return false;
  }
  socket.write("activate", 8);
  socket.flush();
  socket.waitForBytesWritten(WRITE_TIMEOUT_MS);
  socket.disconnectFromServer();
  return true;
}

#ifdef _WIN32
SingleInstance::Lock SingleInstance::try_lock() {
  if (!lock_) {
    lock_ = std::make_unique<QLockFile>(lock_path_);
    lock_->setStaleLockTime(0);  // stale only when its owner has died
  }
  // A timeout of 0 returns at once; the waiting is left to the loop in acquire().
  if (lock_->tryLock(0)) {
    return Lock::TAKEN;
  }
  return lock_->error() == QLockFile::LockFailedError ? Lock::BUSY : Lock::UNAVAILABLE;
}

void SingleInstance::unlock() {
  if (lock_) {
    lock_->unlock();
  }
}
#else
SingleInstance::Lock SingleInstance::try_lock() {
  // flock belongs to the open file, so opening the path a second time in this process would
  // collide with its own lock and report BUSY.
  if (lock_fd_ >= 0) {
    return Lock::TAKEN;
  }
  const QByteArray path = QFile::encodeName(lock_path_);
  // O_CLOEXEC keeps the descriptor out of programs started from here; an inherited copy would hold
  // the lock after this process had ended.
  const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    return Lock::UNAVAILABLE;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Read before close(), which may change errno.
    const bool busy = errno == EWOULDBLOCK;
    ::close(fd);
    return busy ? Lock::BUSY : Lock::UNAVAILABLE;
  }
  lock_fd_ = fd;
  return Lock::TAKEN;
}

void SingleInstance::unlock() {
  // The lock file itself stays: removing it would let two processes lock
  // different files of the same name.
  if (lock_fd_ >= 0) {
    ::close(lock_fd_);
    lock_fd_ = -1;
  }
}
#endif

void SingleInstance::handle_connections() {
  // One signal may stand for several waiting connections, so the queue is emptied.
  while (server_->hasPendingConnections()) {
    QLocalSocket* connection = server_->nextPendingConnection();
    if (connection == nullptr) {
      break;
    }
    connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
    connection->readAll();
    connection->disconnectFromServer();
    // A peer that has already gone may have emitted disconnected before the connect above, so
    // deletion is requested here as well. A repeated deleteLater() does no harm.
    if (connection->state() == QLocalSocket::UnconnectedState) {
      connection->deleteLater();
    }
    ++requests_;
    if (handler_) {
      handler_();
    } else {
      // A flag and not a count: three early requests raise requests_ by 3 but lead to a single
      // handler call later.
      pending_ = true;
    }
  }
}

void SingleInstance::set_activation_handler(std::function<void()> handler) {
  handler_ = std::move(handler);
  if (pending_ && handler_) {
    // Cleared before the call, so a handler that sets a new handler does not run the same request
    // twice.
    pending_ = false;
    handler_();
  }
}

void SingleInstance::close() {
  // The check keeps a process that is not the primary from removing the primary's socket. The lock
  // goes last: released earlier, it would let a new primary start listening, and removeServer()
  // could then delete that one's socket.
  if (server_->isListening()) {
    server_->close();
    QLocalServer::removeServer(address_);
  }
  unlock();
}

}  // namespace nuobobo::app
