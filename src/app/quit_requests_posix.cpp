/*
 * Carries POSIX signals into the Qt event loop through a pipe. The signal handler writes one byte,
 * the notifier wakes drain(), and drain() turns each byte into a request() on the object's thread.
 * The pipe ends and the saved actions are file-wide because a signal handler receives no object
 * pointer, so `installed` admits one active object at a time.
 */
#include "app/quit_requests.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>

#include "app/logging.h"

namespace nuobobo::app {

namespace {

constexpr std::array<int, 3> QUIT_SIGNALS{SIGTERM, SIGINT, SIGHUP};

// The pipe's write end, read by the signal handler.
std::atomic<int> signal_pipe_write{-1};
int signal_pipe_read = -1;
std::array<struct sigaction, QUIT_SIGNALS.size()> previous_actions{};
std::atomic_bool installed{false};

// Async-signal-safe: one write() of one byte, errno preserved. A full pipe
// drops the byte; enough requests are already waiting then.
extern "C" void on_quit_signal(int signal_number) {
  const int saved = errno;
  const int fd = signal_pipe_write.load();
  if (fd >= 0) {
    const auto byte = static_cast<unsigned char>(signal_number);
    [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
  }
  errno = saved;
}

QString signal_name(int signal_number) {
  switch (signal_number) {
    case SIGTERM:
      return QStringLiteral("SIGTERM");
    case SIGINT:
      return QStringLiteral("SIGINT");
    case SIGHUP:
      return QStringLiteral("SIGHUP");
    default:
      return QStringLiteral("signal %1").arg(signal_number);
  }
}

}  // namespace

QuitRequests::QuitRequests(QObject* parent) : QObject(parent) {
  // A second object stays inert: listening_ remains false, so its destructor leaves the first
  // one's handlers and pipe alone.
  if (installed.exchange(true)) {
    qCWarning(lcApp, "Quit signals are already handled by another object");
    return;
  }
  std::array<int, 2> fds{-1, -1};
  // Non-blocking on both ends: a full pipe must not stall the signal handler, and drain() relies
  // on a failing read to notice that the pipe is empty.
  if (::pipe2(fds.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
    qCWarning(lcApp, "No pipe for quit signals: %s", std::strerror(errno));
    installed = false;
    return;
  }
  signal_pipe_read = fds[0];
  signal_pipe_write = fds[1];
  notifier_ = new QSocketNotifier(static_cast<qintptr>(signal_pipe_read), QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &QuitRequests::drain);

  struct sigaction action {};
  action.sa_handler = on_quit_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  // Installed last, when the pipe and the notifier are ready to take a signal.
  for (std::size_t i = 0; i < QUIT_SIGNALS.size(); ++i) {
    ::sigaction(QUIT_SIGNALS[i], &action, &previous_actions[i]);
  }
  listening_ = true;
}

QuitRequests::~QuitRequests() {
  if (!listening_) {
    return;
  }
  // The old actions return before the pipe closes, so later signals no longer head for a closed
  // descriptor.
  for (std::size_t i = 0; i < QUIT_SIGNALS.size(); ++i) {
    ::sigaction(QUIT_SIGNALS[i], &previous_actions[i], nullptr);
  }
  delete notifier_;
  notifier_ = nullptr;
  ::close(signal_pipe_write.exchange(-1));
  ::close(signal_pipe_read);
  signal_pipe_read = -1;
  installed = false;
}

void QuitRequests::drain() {
  std::array<unsigned char, 64> bytes{};
  for (;;) {
    const ssize_t n = ::read(signal_pipe_read, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) {
      continue;
    }
    // An empty pipe gives -1 with EAGAIN, the normal way out of the loop.
    if (n <= 0) {
      return;
    }
    for (ssize_t i = 0; i < n; ++i) {
      request(signal_name(bytes[static_cast<std::size_t>(i)]));
    }
  }
}

}  // namespace nuobobo::app
