/*
 * Exercises the guard that lets one holder of a channel name be primary while later starts hand it
 * an activation request. Several tests build more than one SingleInstance on the same name in one
 * process: acquire() settles the roles, then the event loop, run by qWaitFor, carries the requests
 * to the handler. A killed primary and simultaneous starts need real processes, so those tests
 * launch the helper program and judge it by its printed lines and exit code.
 */
#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QtCore/qtestsupport_core.h>

#include "app/single_instance.h"

using nuobobo::app::SingleInstance;

namespace {

// Compared byte for byte with what() of the thrown error, so a change to the user-facing wording
// has to be made here too.
const char* const CHANNEL_FAILURE = "无法创建桌宠的单实例通信通道。";

class SingleInstanceTest : public ::testing::Test {
 protected:
  // Qt allows one application object per process, so an existing one is reused. The argument count
  // and array are static because QCoreApplication keeps references to them for its whole life.
  static void SetUpTestSuite() {
    if (QCoreApplication::instance() == nullptr) {
      static int argc = 1;
      static char arg0[] = "nuobobo_single_instance_tests";
      static char* argv[] = {arg0, nullptr};
      static QCoreApplication app(argc, argv);
    }
  }

  // A channel name of this test alone, so parallel test runs never meet.
  static QString unique_name() {
    // The process id separates parallel runs and the test name separates tests within a run.
    // Repeated calls inside one test give the same name, which is how its guards find each other.
    return QStringLiteral("nuobobo-test-%1-%2")
        .arg(::getpid())
        .arg(QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  }

  // The caller owns the returned process, and it may not be running yet. With start_at left at 0
  // the third argument is omitted and the helper tries to acquire without sleeping.
  static QProcess* start_helper(const QString& name, int activations, qint64 start_at = 0) {
    auto* process = new QProcess;
    QStringList args{name, QString::number(activations)};
    if (start_at > 0) {
      args << QString::number(start_at);
    }
    process->start(QStringLiteral(SINGLE_INSTANCE_HELPER), args);
    return process;
  }
};

}  // namespace

TEST_F(SingleInstanceTest, ServerNameIsAHashOfTheLogonName) {
  struct Case {
    const char* user;
    const char* name;
  };
  // The expected names are fixed literals: if the hash changed, a new build and an already running
  // older one would use different channels and both become primary. The second user checks a name
  // outside ASCII.
  const std::array cases{
      Case{"alice", "nuobobo-pet-2bd806c97f0e00af"},
      Case{"糯波波", "nuobobo-pet-35391fdb60201716"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SingleInstance::server_name_for_user(QString::fromUtf8(c.user)), QString::fromUtf8(c.name));
  }
  EXPECT_NE(SingleInstance::server_name_for_user(QStringLiteral("bob")),
            SingleInstance::server_name_for_user(QStringLiteral("alice")));
  EXPECT_FALSE(SingleInstance::current_user_name().isEmpty());
  EXPECT_EQ(SingleInstance::default_server_name(),
            SingleInstance::server_name_for_user(SingleInstance::current_user_name()));
  EXPECT_EQ(SingleInstance().server_name(), SingleInstance::default_server_name());
}

TEST_F(SingleInstanceTest, SecondStartActivatesTheFirstOnce) {
  SingleInstance first(unique_name());
  ASSERT_TRUE(first.acquire());
  EXPECT_TRUE(first.is_primary());
  int activations = 0;
  first.set_activation_handler([&] { ++activations; });
  EXPECT_EQ(activations, 0);

  SingleInstance second(unique_name());
  EXPECT_FALSE(second.acquire());
  EXPECT_FALSE(second.is_primary());
  // Both guards live in this thread, so qWaitFor has to run the event loop for the first one to
  // notice the connection.
  EXPECT_TRUE(QTest::qWaitFor([&] { return activations == 1; }));
  second.close();  // a secondary's close leaves the primary's channel alone
  EXPECT_TRUE(QFileInfo::exists(first.server_address()));

  SingleInstance third(unique_name());
  EXPECT_FALSE(third.acquire());
  EXPECT_TRUE(QTest::qWaitFor([&] { return activations == 2; }));
}

TEST_F(SingleInstanceTest, RequestsBeforeTheHandlerRunItOnceWhenItIsSet) {
  SingleInstance primary(unique_name());
  ASSERT_TRUE(primary.acquire());
  for (int i = 0; i < 3; ++i) {
    // The temporary guard is destroyed at the end of this statement, so its request has to count
    // even though the sender is already gone.
    EXPECT_FALSE(SingleInstance(unique_name()).acquire());
  }
  // The requests must have been received before the handler is set; otherwise they would reach it
  // one by one later instead of being pending.
  ASSERT_TRUE(QTest::qWaitFor([&] { return primary.activation_requests() == 3; }));

  int activations = 0;
  primary.set_activation_handler([&] { ++activations; });
  // Three pending requests collapse into one call, made inside set_activation_handler itself,
  // since no event loop runs in between.
  EXPECT_EQ(activations, 1);
  primary.set_activation_handler([&] { ++activations; });
  EXPECT_EQ(activations, 1);  // the pending request was used up
}

TEST_F(SingleInstanceTest, AnyConnectionCountsAsOneRequest) {
  SingleInstance primary(unique_name());
  ASSERT_TRUE(primary.acquire());
  int activations = 0;
  primary.set_activation_handler([&] { ++activations; });

  // One client sends nothing and the other sends arbitrary text; the expected count of 2 shows
  // that the content plays no part.
  for (const QByteArray& payload : {QByteArray(), QByteArrayLiteral("show yourself, please\n")}) {
    QLocalSocket socket;
    socket.connectToServer(primary.server_address());
    ASSERT_TRUE(socket.waitForConnected(1000));
    socket.write(payload);
    socket.flush();
    socket.disconnectFromServer();
  }
  EXPECT_TRUE(QTest::qWaitFor([&] { return activations == 2; }));
}

TEST_F(SingleInstanceTest, ChannelLivesInAPrivateDirectory) {
  // A shared, world-writable runtime directory is not used.
  const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
  // The variable is changed only around the constructor and restored before acquire(), so the test
  // depends on the directory being chosen at construction.
  qputenv("XDG_RUNTIME_DIR", "/tmp");
  SingleInstance guard(unique_name());
  // A null QByteArray means the variable was unset, which differs from set but empty, so it is
  // removed rather than written back.
  if (saved.isNull()) {
    qunsetenv("XDG_RUNTIME_DIR");
  } else {
    qputenv("XDG_RUNTIME_DIR", saved);
  }
  ASSERT_TRUE(guard.acquire());

  const QFileInfo socket(guard.server_address());
  EXPECT_TRUE(socket.exists());
  EXPECT_NE(socket.absolutePath(), QStringLiteral("/tmp"));
  struct stat dir {};
  ASSERT_EQ(::stat(QFile::encodeName(socket.absolutePath()).constData(), &dir), 0);
  // The mask drops the file type and keeps the permission bits: full access for the owner, none
  // for group or others.
  EXPECT_EQ(dir.st_mode & 0777, 0700u);
  EXPECT_EQ(dir.st_uid, ::geteuid());
}

TEST_F(SingleInstanceTest, NameIsFreeAgainAfterClose) {
  auto first = std::make_unique<SingleInstance>(unique_name());
  ASSERT_TRUE(first->acquire());
  const QString address = first->server_address();
  first->close();
  EXPECT_FALSE(first->is_primary());
  EXPECT_FALSE(QFileInfo::exists(address));

  SingleInstance next(unique_name());
  EXPECT_TRUE(next.acquire());
  first.reset();  // destroying the closed guard does not disturb the new primary
  // Both guards share this address, so a destructor that removed the socket file unconditionally
  // would fail here.
  EXPECT_TRUE(QFileInfo::exists(address));
  EXPECT_FALSE(SingleInstance(unique_name()).acquire());
}

TEST_F(SingleInstanceTest, UnusableChannelFailsWithTheUserMessage) {
  // Too long for a local socket path; too long even for a file name.
  for (const int extra : {150, 300}) {
    SCOPED_TRACE(extra);
    // On Linux a socket path holds at most 108 bytes, which 150 extra characters exceed; 300 also
    // pass the usual 255-byte limit for one file name.
    SingleInstance guard(unique_name() + QString(extra, QLatin1Char('x')));
    try {
      guard.acquire();
      ADD_FAILURE() << "acquire succeeded";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), CHANNEL_FAILURE);
    }
    EXPECT_FALSE(guard.is_primary());
  }
}

TEST_F(SingleInstanceTest, StaleChannelOfAKilledPrimaryIsTakenOver) {
  // A thousand expected activations keep the helper waiting, so it is still alive when it is
  // killed.
  std::unique_ptr<QProcess> crashed(start_helper(unique_name(), 1000));
  ASSERT_TRUE(crashed->waitForReadyRead(10000));
  // The printed line proves that the helper holds the channel; killing it earlier could leave no
  // stale socket to take over.
  ASSERT_EQ(crashed->readLine().trimmed(), "primary");
  crashed->kill();  // SIGKILL: no chance to close anything
  ASSERT_TRUE(crashed->waitForFinished(10000));

  SingleInstance next(unique_name());
  ASSERT_TRUE(QFileInfo::exists(next.server_address()));  // the dead primary's socket is still there
  EXPECT_TRUE(next.acquire());
  int activations = 0;
  next.set_activation_handler([&] { ++activations; });
  EXPECT_FALSE(SingleInstance(unique_name()).acquire());
  EXPECT_TRUE(QTest::qWaitFor([&] { return activations == 1; }));
}

TEST_F(SingleInstanceTest, TwentySimultaneousStartsLeaveExactlyOnePrimary) {
  constexpr int STARTS = 20;
  constexpr int ROUNDS = 3;
  for (int round = 0; round < ROUNDS; ++round) {
    SCOPED_TRACE(round);
    const QString name = unique_name() + QString::number(round);
    // Every helper sleeps until the same moment, after its own start-up cost.
    const qint64 start_at = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count() +
                            1500;
    std::vector<std::unique_ptr<QProcess>> starts;
    for (int i = 0; i < STARTS; ++i) {
      // Any of the 20 may win, so each is told to expect 19 requests, the number of losers.
      starts.emplace_back(start_helper(name, STARTS - 1, start_at));
    }
    int primaries = 0;
    int secondaries = 0;
    QByteArray primary_output;
    for (auto& process : starts) {
      ASSERT_TRUE(process->waitForFinished(30000));
      const QByteArray output = process->readAllStandardOutput();
      EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
      // A primary that misses a request exits with 3 after its timeout, so a lost activation shows
      // up here as well as in the output.
      EXPECT_EQ(process->exitCode(), 0) << output.constData();
      if (output.startsWith("primary")) {
        ++primaries;
        primary_output = output;
      } else if (output.trimmed() == "secondary") {
        ++secondaries;
      }
    }
    EXPECT_EQ(primaries, 1);
    EXPECT_EQ(secondaries, STARTS - 1);
    // The primary ends by itself only after it was reached by every other start.
    EXPECT_TRUE(primary_output.contains("activated " + QByteArray::number(STARTS - 1)))
        << primary_output.constData();
  }
}
