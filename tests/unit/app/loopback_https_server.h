#pragma once

#include <map>

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslServer>
#include <QString>

class QSslSocket;

namespace nuobobo::testing {

// The throwaway certificate of the loopback server (tests/data/tls): valid
// for 127.0.0.1, 127.0.0.2 and 127.0.0.3 and trusted by nothing but tests.
QSslCertificate loopback_certificate();

// One canned answer of the loopback server.
struct CannedResponse final {
  enum class End {
    COMPLETE,  // status line, headers, the whole body, then close
    CUT,       // announce the whole body, send `sent_bytes` of it, close
    HANG,      // announce the whole body, send `sent_bytes` of it, stay silent
    SILENT,    // read the request and never answer
  };
  int status = 200;
  QList<std::pair<QByteArray, QByteArray>> headers;
  QByteArray body;
  End end = End::COMPLETE;
  qsizetype sent_bytes = 0;

  static CannedResponse json(QByteArray body, int status = 200);
  static CannedResponse bytes(QByteArray body);
  static CannedResponse redirect(const QString& location, int status = 302);
};

struct SeenRequest final {
  QByteArray method;
  QByteArray path;
  std::map<QByteArray, QByteArray> headers;  // names in lower case
};

// A small HTTP/1.1 server over TLS on one loopback address, serving canned
// responses by path on the thread that owns it (moveToThread moves the
// listening server and its connections along). Unknown paths answer 404.
class LoopbackHttpsServer final : public QObject {
  Q_OBJECT

 public:
  explicit LoopbackHttpsServer(const QHostAddress& address = QHostAddress(QStringLiteral("127.0.0.1")),
                               QObject* parent = nullptr);

  // "https://<address>:<port>"
  QString origin() const;
  void route(const QByteArray& path, CannedResponse response);

  const QList<SeenRequest>& requests() const { return requests_; }
  // TCP connections accepted, TLS or not.
  int connections() const { return connections_; }

 private:
  void accept_connections();
  void serve(QSslSocket* socket);

  QSslServer server_{this};
  QString host_;
  std::map<QByteArray, CannedResponse> routes_;
  QList<SeenRequest> requests_;
  int connections_ = 0;
};

}  // namespace nuobobo::testing
