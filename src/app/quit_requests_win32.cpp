#include "app/quit_requests.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSessionManager>

namespace nuobobo::app {

QuitRequests::QuitRequests(QObject* parent) : QObject(parent) {
  auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (gui == nullptr) {
    return;
  }
  // Windows asks every program before it ends the session; the handler's
  // work is done before the answer.
  connect(
      gui, &QGuiApplication::commitDataRequest, this,
      [this](QSessionManager&) { request(QStringLiteral("the end of the Windows session")); },
      Qt::DirectConnection);
  listening_ = true;
}

QuitRequests::~QuitRequests() = default;

}  // namespace nuobobo::app
