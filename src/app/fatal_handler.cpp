/*
 * Carries a run's first failure through report, log, dialog and exit request, in that order, with
 * each step shielded so that its exceptions cannot keep the later ones from happening. The stage
 * tells later failures apart: they are only logged, and repeat the exit request once the dialog
 * has closed. Stage and counter are unlocked, so calls have to come from one thread.
 */
#include "app/fatal_handler.h"

#include <exception>
#include <filesystem>
#include <utility>

#include <QCoreApplication>
#include <QMessageBox>
#include <QThread>

#include "app/logging.h"
#include "app/recovery.h"

namespace nuobobo::app {

namespace {

void show_critical_box(const QString& title, const QString& text) {
  QCoreApplication* app = QCoreApplication::instance();
  // Widgets may be used only on the GUI thread. Returning without a box lets handle_fatal go
  // straight on to the exit request.
  if (app == nullptr || QThread::currentThread() != app->thread()) {
    return;
  }
  QMessageBox::critical(nullptr, title, text);
}

void exit_event_loop(int status) { QCoreApplication::exit(status); }

// Goes through UTF-8 explicitly, so Chinese characters in the path do not depend on the system's
// narrow encoding.
QString to_qstring(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return QString::fromUtf8(reinterpret_cast<const char*>(text.data()), static_cast<qsizetype>(text.size()));
}

}  // namespace

FatalHandler::FatalHandler(CrashRecovery& recovery, ShowDialog show_dialog, ExitLoop exit_loop)
    : recovery_(recovery),
      show_dialog_(show_dialog ? std::move(show_dialog) : ShowDialog(show_critical_box)),
      exit_loop_(exit_loop ? std::move(exit_loop) : ExitLoop(exit_event_loop)) {}

QString FatalHandler::dialog_title() { return QStringLiteral("糯波波需要重新启动"); }

QString FatalHandler::dialog_text(const QString& report_path) {
  return QStringLiteral("糯波波遇到了意外，已经保存恢复信息。\n"
                        "重新打开会恢复上次状态；若连续失败，将自动进入安全模式。\n\n"
                        "诊断记录：") +
         report_path;
}

void FatalHandler::handle_fatal(const Failure& failure) {
  if (stage_ != Stage::IDLE) {
    log_later(failure);
    if (stage_ == Stage::DONE) {
      exit_loop_(1);
    }
    return;
  }
  // Set before any work, because the message box runs its own event loop: a failure from a timer
  // there re-enters this function and must find the stage changed, or it would open a second
  // dialog.
  stage_ = Stage::DIALOG_OPEN;
  QString report;
  try {
    report = to_qstring(recovery_.record_exception(failure));
    qCCritical(lcApp, "Fatal error saved to %s", qUtf8Printable(report));
  } catch (const std::exception& e) {
    // The dialog and the exit still happen; the log keeps what went wrong.
    if (const auto& written = recovery_.last_report()) {
      report = to_qstring(*written);
      qCCritical(lcApp, "Fatal error saved to %s", qUtf8Printable(report));
      qCCritical(lcApp).noquote() << QStringLiteral("Crash marker could not be updated: ") + QString::fromUtf8(e.what());
    } else {
      qCCritical(lcApp).noquote() << QStringLiteral("Fatal error could not be saved: ") + QString::fromUtf8(e.what()) +
                                         QStringLiteral("\n") + QString::fromStdString(failure.text());
    }
  } catch (...) {
    qCCritical(lcApp).noquote() << QStringLiteral("Fatal error could not be saved\n") +
                                       QString::fromStdString(failure.text());
  }
  try {
    // If nothing could be saved, `report` is empty and the text ends after its last label.
    show_dialog_(dialog_title(), dialog_text(report));
  } catch (...) {
    // Whatever the dialog did, the run ends with status 1.
  }
  stage_ = Stage::DONE;
  exit_loop_(1);
}

void FatalHandler::log_later(const Failure& failure) {
  // With a limit of 20, failures 1 to 19 are logged plainly, the 20th carries the closing note,
  // and from the 21st on nothing is written. This keeps a repeating timer failure from flooding
  // the log.
  ++later_;
  if (later_ < MAX_LOGGED_LATER) {
    qCCritical(lcApp).noquote() << QStringLiteral("Further failure after the fatal error: ") +
                                       QString::fromStdString(failure.summary());
  } else if (later_ == MAX_LOGGED_LATER) {
    qCCritical(lcApp).noquote() << QStringLiteral("Further failure after the fatal error: ") +
                                       QString::fromStdString(failure.summary()) +
                                       QStringLiteral(" (later ones are not logged)");
  }
}

}  // namespace nuobobo::app
