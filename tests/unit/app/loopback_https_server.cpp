/*
 * Serves canned HTTP answers over TLS to clients under test. The constructor loads the certificate
 * and key, then listens. Each finished connection is handed to serve, which gathers bytes until
 * the request header is complete, records the request, looks its path up in the routes and writes
 * the answer. How the answer ends, whether whole, cut short, stalled or never sent, is chosen by
 * the canned response. It is all driven by signals, so the owning thread needs a running event
 * loop.
 */
#include "unit/app/loopback_https_server.h"

#include <memory>
#include <stdexcept>
#include <utility>

#include <QFile>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>

namespace nuobobo::testing {

namespace {

// Throws when the file cannot be opened, so a missing fixture stops the test with its name instead
// of surfacing later as an odd handshake error.
QByteArray read_fixture(const char* name) {
  QFile file(QStringLiteral(NUOBOBO_SOURCE_DIR "/tests/data/tls/") + QString::fromLatin1(name));
  if (!file.open(QIODevice::ReadOnly)) {
    throw std::runtime_error(std::string("missing TLS fixture ") + name);
  }
  return file.readAll();
}

QByteArray status_line(int status) {
  return "HTTP/1.1 " + QByteArray::number(status) + " Canned\r\n";
}

}  // namespace

QSslCertificate loopback_certificate() {
  return QSslCertificate(read_fixture("loopback.crt"), QSsl::Pem);
}

CannedResponse CannedResponse::json(QByteArray body, int status) {
  CannedResponse response;
  response.status = status;
  response.headers = {{"Content-Type", "application/json"}};
  response.body = std::move(body);
  return response;
}

CannedResponse CannedResponse::bytes(QByteArray body) {
  CannedResponse response;
  response.headers = {{"Content-Type", "application/octet-stream"}};
  response.body = std::move(body);
  return response;
}

CannedResponse CannedResponse::redirect(const QString& location, int status) {
  CannedResponse response;
  response.status = status;
  response.headers = {{"Location", location.toUtf8()}};
  return response;
}

LoopbackHttpsServer::LoopbackHttpsServer(const QHostAddress& address, QObject* parent)
    : QObject(parent), host_(address.toString()) {
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setLocalCertificate(loopback_certificate());
  tls.setPrivateKey(QSslKey(read_fixture("loopback.key"), QSsl::Ec, QSsl::Pem));
  // The server asks clients for no certificate. Clients still check the server's own.
  tls.setPeerVerifyMode(QSslSocket::VerifyNone);
  server_.setSslConfiguration(tls);
  connect(&server_, &QSslServer::startedEncryptionHandshake, this,
          [this](QSslSocket*) { ++connections_; });
  connect(&server_, &QTcpServer::pendingConnectionAvailable, this,
          &LoopbackHttpsServer::accept_connections);
  // Port 0 lets the system pick a free port, so servers can run side by side. origin() reports the
  // port chosen.
  if (!server_.listen(address, 0)) {
    throw std::runtime_error("loopback server cannot listen on " + host_.toStdString());
  }
}

QString LoopbackHttpsServer::origin() const {
  return QStringLiteral("https://") + host_ + u':' + QString::number(server_.serverPort());
}

// A second route for the same path replaces the first.
void LoopbackHttpsServer::route(const QByteArray& path, CannedResponse response) {
  routes_[path] = std::move(response);
}

void LoopbackHttpsServer::accept_connections() {
  while (server_.hasPendingConnections()) {
    auto* socket = qobject_cast<QSslSocket*>(server_.nextPendingConnection());
    if (socket == nullptr) {
      continue;
    }
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QSslSocket::readyRead, this, [this, socket] { serve(socket); });
    // Bytes that arrived before readyRead was connected raise no new signal, so they are served at
    // once.
    if (socket->bytesAvailable() > 0) {
      serve(socket);
    }
  }
}

void LoopbackHttpsServer::serve(QSslSocket* socket) {
  // The request so far lives on the socket until its header is complete.
  QByteArray buffer = socket->property("request").toByteArray() + socket->readAll();
  // The blank line ends the header. A request split over two packets is put together again from
  // the property on the next readyRead.
  const qsizetype end = buffer.indexOf("\r\n\r\n");
  if (end < 0) {
    socket->setProperty("request", buffer);
    return;
  }
  socket->setProperty("request", QByteArray());
  // One answer per connection, in keeping with the "Connection: close" header.
  if (socket->property("answered").toBool()) {
    return;
  }
  socket->setProperty("answered", true);

  const QList<QByteArray> lines = buffer.left(end).split('\n');
  SeenRequest seen;
  // value() gives an empty array for a missing part, so a malformed request line leads to a 404
  // and not to an out-of-range access.
  const QList<QByteArray> request_line = lines.value(0).trimmed().split(' ');
  seen.method = request_line.value(0);
  seen.path = request_line.value(1);
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const qsizetype colon = lines[i].indexOf(':');
    if (colon > 0) {
      seen.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
    }
  }
  // Recorded before the route lookup, so unknown paths and silent answers show up in requests() as
  // well.
  requests_.append(seen);

  const auto found = routes_.find(seen.path);
  const CannedResponse response =
      found != routes_.end() ? found->second : CannedResponse::json("{\"message\":\"Not Found\"}", 404);
  if (response.end == CannedResponse::End::SILENT) {
    return;
  }
  QByteArray head = status_line(response.status);
  for (const auto& [name, value] : response.headers) {
    head += name + ": " + value + "\r\n";
  }
  // The length is that of the full body even if less is sent. With a body of 1000 bytes and
  // sent_bytes 400, the client waits for 600 more.
  head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
  head += "Connection: close\r\n\r\n";
  socket->write(head);
  if (response.end == CannedResponse::End::COMPLETE) {
    socket->write(response.body);
    // Qt writes out the pending data before it closes the connection.
    socket->disconnectFromHost();
    return;
  }
  socket->write(response.body.left(response.sent_bytes));
  socket->flush();
  // A hanging answer skips this and leaves the connection open.
  if (response.end == CannedResponse::End::CUT) {
    socket->disconnectFromHost();
  }
}

}  // namespace nuobobo::testing
