/*
 * Fetches the latest release from a GitHub-style API and downloads its installer, turning failed
 * requests, bad answers and failed writes into UpdateError. Both operations build a request with a
 * timeout and TLS settings and hand it to fetch(), which blocks the calling thread in a local
 * event loop and reports the outcome in a FetchResult. The caller then judges that result in a
 * fixed order, since one failure can set several of its fields. A Cancellation shared with another
 * thread is tied to the reply only while fetch() runs. A download is streamed into a partial file
 * and hashed on the way, and it takes its final name only after the digest matches.
 */
#include "app/update_client.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QCryptographicHash>
#include <QEventLoop>
#include <QFile>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QUrl>

#include "core/json_file.h"

namespace nuobobo::app {

// The flag is never cleared again, so a cancelled object also stops later jobs that use it. With
// no request registered only the flag is set, and watch() then acts on it.
void Cancellation::cancel() {
  const std::lock_guard lock(mutex_);
  cancelled_ = true;
  if (context_ != nullptr) {
    // Posted under the lock: the context cannot be deleted before unwatch(),
    // and deleting it drops the posted call.
    QMetaObject::invokeMethod(context_, abort_, Qt::QueuedConnection);
  }
}

bool Cancellation::cancelled() const {
  const std::lock_guard lock(mutex_);
  return cancelled_;
}

// A cancel() that came before registration found no context to post to, so the abort is posted
// here instead. It is queued, so it runs once the context's thread processes events, which is
// inside fetch()'s loop.
void Cancellation::watch(QObject* context, std::function<void()> abort) {
  const std::lock_guard lock(mutex_);
  context_ = context;
  abort_ = std::move(abort);
  if (cancelled_ && context_ != nullptr) {
    QMetaObject::invokeMethod(context_, abort_, Qt::QueuedConnection);
  }
}

// Must run before the context is destroyed. Once it returns, a later cancel() sets the flag but no
// longer touches the context.
void Cancellation::unwatch() {
  const std::lock_guard lock(mutex_);
  context_ = nullptr;
  abort_ = {};
}

namespace {

using namespace update_text;

const QString HTTPS = QStringLiteral("https");

// An absolute https address with a host and no user information.
bool is_https_url(const QUrl& url) {
  return url.isValid() && url.scheme() == HTTPS && !url.host().isEmpty() &&
         url.userInfo().isEmpty();
}

// A missing port counts as 443, so an https address without a port and the same address with
// ":443" are one origin.
bool same_origin(const QUrl& a, const QUrl& b) {
  return a.scheme() == b.scheme() && a.host() == b.host() && a.port(443) == b.port(443);
}

// An origin of a constructor value: "https://host[:port]" and nothing else.
std::optional<QUrl> https_origin(const QString& text) {
  const QUrl url(text, QUrl::StrictMode);
  if (!is_https_url(url) || !(url.path().isEmpty() || url.path() == u"/") || url.hasQuery() ||
      url.hasFragment()) {
    return std::nullopt;
  }
  return url;
}

int timeout_ms(double seconds) {
  // Rounds up and stays between 1 ms and one hour: 12.0 gives 12000, and 0.0001 gives 1. The lower
  // bound matters because Qt takes a transfer timeout of 0 as no timeout.
  return static_cast<int>(std::clamp(std::ceil(seconds * 1000.0), 1.0, 3600000.0));
}

QByteArray user_agent(const QString& installed_version) {
  return (USER_AGENT_PREFIX.toString() + installed_version).toUtf8();
}

// Starts from Qt's default configuration, so the extra certificates add to the authorities already
// there instead of replacing them.
QSslConfiguration tls_configuration(const QList<QSslCertificate>& extra_ca_certificates) {
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
  if (!extra_ca_certificates.isEmpty()) {
    tls.addCaCertificates(extra_ca_certificates);
  }
  return tls;
}

// Several fields can be set by one event: refusing a redirect aborts the reply, which also leaves
// an error. Callers that want the specific reason must test the flags before error.
struct FetchResult final {
  int status = 0;  // the last response's HTTP status, 0 when none arrived
  QNetworkReply::NetworkError error = QNetworkReply::NoError;
  bool refused_redirect = false;
  bool stopped = false;  // the reader asked to stop
  bool cancelled = false;
  QByteArray body;       // only when no reader was given
};

bool is_success(int status) { return status >= 200 && status < 300; }

// Runs one GET to its end in a local event loop on the calling thread. Each
// redirect hop is followed only when `allow_hop` accepts its address.
// `reader`, when given, consumes the body as it arrives and answers false to
// stop the transfer; otherwise the body is collected.
FetchResult fetch(QNetworkRequest request, const std::function<bool(const QUrl&)>& allow_hop,
                  Cancellation* cancel, const std::function<bool(QNetworkReply&)>& reader) {
  QNetworkAccessManager manager;
  // Never to a less safe scheme, for any request that names no policy. This
  // request names a stricter one: every hop waits for allow_hop (HTTPS,
  // allowed origins). Qt's own policies cannot limit hosts: they follow a hop
  // before reporting it, so aborting on redirected() comes too late.
  manager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
  // The unique_ptr below is the reply's only owner, so the manager must not delete it as well. The
  // reply is declared after the manager and is thus destroyed before it.
  manager.setAutoDeleteReplies(false);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::UserVerifiedRedirectPolicy);

  FetchResult result;
  const std::unique_ptr<QNetworkReply> reply(manager.get(request));
  QNetworkReply* const raw = reply.get();
  QEventLoop loop;
  // Under the user-verified policy the reply waits at a redirect until redirectAllowed() is
  // emitted, so nothing is sent to a refused address.
  QObject::connect(raw, &QNetworkReply::redirected, raw, [&](const QUrl& target) {
    if (allow_hop(target)) {
      emit raw->redirectAllowed();
    } else {
      result.refused_redirect = true;
      raw->abort();
    }
  });
  if (reader) {
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [&] {
      // stopped is set before abort(), so a readyRead that still arrives does not call the reader
      // again after it has refused data.
      if (!result.stopped && !reader(*raw)) {
        result.stopped = true;
        raw->abort();
      }
    });
  }
  QObject::connect(raw, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  if (cancel != nullptr) {
    // The raw pointer stays valid for as long as it is registered, because unwatch() below runs
    // before the reply is destroyed.
    cancel->watch(raw, [raw] { raw->abort(); });
  }
  // If the reply has already finished, its quit() came before exec() and had no effect, and
  // entering the loop would wait for a signal that has already passed.
  if (!raw->isFinished()) {
    loop.exec();
  }
  if (cancel != nullptr) {
    // Unregisters first, then reads the flag. A cancel that arrives after the last byte therefore
    // still marks the result as cancelled.
    cancel->unwatch();
    result.cancelled = cancel->cancelled();
  }

  result.status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  result.error = raw->error();
  // An aborted reply is closed and has nothing left to read.
  if (raw->isOpen()) {
    // Bytes that arrived after the last readyRead go to the reader once more here, otherwise the
    // end of the body could be lost.
    if (!reader) {
      result.body = raw->readAll();
    } else if (!result.stopped && raw->bytesAvailable() > 0 && !reader(*raw)) {
      result.stopped = true;
    }
  }
  return result;
}

}  // namespace

UpdateClient::UpdateClient(QString installed_version, std::filesystem::path updates_dir,
                           QString repository, double check_timeout_seconds,
                           UpdateEndpoints endpoints, double download_timeout_seconds)
    : installed_version_(std::move(installed_version)),
      updates_dir_(std::move(updates_dir)),
      repository_(std::move(repository)),
      check_timeout_seconds_(check_timeout_seconds),
      endpoints_(std::move(endpoints)),
      download_timeout_seconds_(download_timeout_seconds) {}

std::filesystem::path UpdateClient::partial_path(const UpdateInfo& info) const {
  return updates_dir_ / (info.installer_name + PARTIAL_SUFFIX.toString()).toStdU16String();
}

// Separates three outcomes: a newer release, nothing newer (nullopt), and failure. Problems before
// or during the request read as a connection failure, while problems in decoded JSON keep the
// sentence parse_release() chose.
std::optional<UpdateInfo> UpdateClient::check_latest(Cancellation* cancel) const {
  FetchResult fetched;
  try {
    const auto origin = https_origin(endpoints_.api_origin);
    if (!origin || !QSslSocket::supportsSsl() || (cancel != nullptr && cancel->cancelled())) {
      throw UpdateError(CANNOT_CONNECT);
    }
    QString base = endpoints_.api_origin;
    // The origin may end in "/", and without this the path would begin with "//repos".
    while (base.endsWith(u'/')) {
      base.chop(1);
    }
    const QUrl url(base + QStringLiteral("/repos/") + repository_ +
                       QStringLiteral("/releases/latest"),
                   QUrl::StrictMode);
    if (!is_https_url(url) || !same_origin(url, *origin)) {
      throw UpdateError(CANNOT_CONNECT);
    }

    QNetworkRequest request(url);
    request.setRawHeader("Accept", "application/vnd.github+json");
    request.setRawHeader("User-Agent", user_agent(installed_version_));
    request.setRawHeader("X-GitHub-Api-Version", GITHUB_API_VERSION.toLatin1());
    // Qt applies this to a stretch without any transferred bytes, not to the whole request, so a
    // slow but steady answer is not cut off.
    request.setTransferTimeout(timeout_ms(check_timeout_seconds_));
    request.setSslConfiguration(tls_configuration(endpoints_.extra_ca_certificates));

    const QUrl api = *origin;
    fetched = fetch(
        request, [&api](const QUrl& hop) { return is_https_url(hop) && same_origin(hop, api); },
        cancel, {});
  } catch (const UpdateError&) {
    throw;
  } catch (const std::exception&) {
    throw UpdateError(CANNOT_CONNECT);
  }

  // Tested first because an aborted request may still carry the status of an earlier response,
  // such as the redirect itself.
  if (fetched.refused_redirect || fetched.cancelled) {
    throw UpdateError(CANNOT_CONNECT);
  }
  // The status tests must precede the error test below: Qt also reports 4xx and 5xx answers as
  // errors, and a 404 would otherwise read as a connection failure.
  if (fetched.status == 404) {
    return std::nullopt;
  }
  if (fetched.status >= 400) {
    throw UpdateError(http_failure_text(fetched.status));
  }
  // Catches what has no HTTP failure status: a timeout or TLS error with status 0, or a final
  // status outside 200 to 299.
  if (fetched.error != QNetworkReply::NoError || !is_success(fetched.status)) {
    throw UpdateError(CANNOT_CONNECT);
  }
  const auto body = core::parse_json(
      std::string_view(fetched.body.constData(), static_cast<std::size_t>(fetched.body.size())));
  if (!body) {
    throw UpdateError(CANNOT_CONNECT);
  }
  try {
    return parse_release(*body, installed_version_, endpoints_.download_origin);
  } catch (const UpdateError&) {
    throw;
  } catch (const std::exception&) {
    throw UpdateError(UNRECOGNISED_RELEASE);
  }
}

// Repeats the checks on address, name and digest because UpdateInfo is plain data that need not
// come from parse_release(). They run before the directory is created or anything is sent.
std::filesystem::path UpdateClient::download(const UpdateInfo& info, Cancellation* cancel) const {
  if (!is_trusted_download_url(info.download_url, endpoints_.download_origin)) {
    throw UpdateError(UNTRUSTED_URL);
  }
  // A matching name holds only the fixed prefix and suffix, digits and dots. It has no path
  // separator, so the paths built from it stay inside updates_dir_.
  if (!installer_name_version(info.installer_name)) {
    throw UpdateError(DOWNLOAD_FAILED);
  }
  // Lowercase is required because the comparison after the download is exact and toHex() produces
  // lowercase digits.
  if (info.sha256.size() != 64 ||
      !std::all_of(info.sha256.cbegin(), info.sha256.cend(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
      })) {
    throw UpdateError(BAD_DIGEST);
  }

  // Stays empty until the name is known, and the guard does nothing for an empty path. The guard
  // holds a reference, so it sees the later assignment.
  std::filesystem::path partial;
  // The partial file never outlives the download, whatever ends it.
  struct RemovePartial final {
    const std::filesystem::path& path;
    ~RemovePartial() {
      if (!path.empty()) {
        std::error_code ignored;
        // The QFile lives in the try block and is closed before this runs. After a successful
        // rename the path no longer exists and removal does nothing. The error_code overload keeps
        // a failed removal from throwing out of the destructor.
        std::filesystem::remove(path, ignored);
      }
    }
  } remove_partial{partial};

  try {
    std::filesystem::create_directories(updates_dir_);
    const auto target = updates_dir_ / info.installer_name.toStdU16String();
    partial = partial_path(info);
    if (!QSslSocket::supportsSsl() || (cancel != nullptr && cancel->cancelled())) {
      throw UpdateError(DOWNLOAD_FAILED);
    }
    const auto download_origin = https_origin(endpoints_.download_origin);
    if (!download_origin) {
      throw UpdateError(UNTRUSTED_URL);
    }
    std::vector<QUrl> allowed{*download_origin};
    for (const QString& text : endpoints_.asset_origins) {
      // An entry that is not a plain https origin is left out, which only narrows where a redirect
      // may lead.
      if (auto origin = https_origin(text)) {
        allowed.push_back(*std::move(origin));
      }
    }

    QFile file(QString::fromStdU16String(partial.u16string()));
    // Truncating discards the bytes of an earlier attempt, as the download always starts at the
    // first byte. Unbuffered writes let a full disk show up in write() itself.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
      throw UpdateError(DOWNLOAD_FAILED);
    }
    QCryptographicHash digest(QCryptographicHash::Sha256);
    bool write_failed = false;
    // Acts as fetch()'s reader: true continues the transfer, false aborts it. Redirect responses
    // also fall under the non-success branch, so their bodies never reach the file or the digest.
    const auto store = [&](QNetworkReply& reply) {
      if (!is_success(reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt())) {
        // An error page: Qt ends the reply with its error; nothing is kept.
        reply.skip(reply.bytesAvailable());
        return true;
      }
      while (reply.bytesAvailable() > 0) {
        // Caps memory per step: 600000 waiting bytes are read as 262144, 262144 and 75712.
        const QByteArray chunk = reply.read(std::min(reply.bytesAvailable(), DOWNLOAD_CHUNK_BYTES));
        // An empty read while bytes are still reported would otherwise repeat this loop forever.
        if (chunk.isEmpty()) {
          break;
        }
        digest.addData(chunk);
        if (file.write(chunk) != chunk.size()) {
          write_failed = true;
          return false;
        }
      }
      return true;
    };

    QNetworkRequest request(QUrl(info.download_url, QUrl::StrictMode));
    request.setRawHeader("User-Agent", user_agent(installed_version_));
    request.setTransferTimeout(timeout_ms(download_timeout_seconds_));
    request.setSslConfiguration(tls_configuration(endpoints_.extra_ca_certificates));
    const FetchResult fetched = fetch(
        request,
        [&allowed](const QUrl& hop) {
          return is_https_url(hop) && std::any_of(allowed.cbegin(), allowed.cend(),
                                                  [&hop](const QUrl& origin) {
                                                    return same_origin(hop, origin);
                                                  });
        },
        cancel, store);

    // Comes before the general test, which would also match because of the abort but would hide
    // the reason behind the generic sentence.
    if (fetched.refused_redirect) {
      throw UpdateError(UNTRUSTED_URL);
    }
    if (fetched.cancelled || fetched.stopped || write_failed ||
        fetched.error != QNetworkReply::NoError || !is_success(fetched.status)) {
      throw UpdateError(DOWNLOAD_FAILED);
    }
    // Closed before the rename, since Windows can refuse to rename a file that is still open.
    file.close();
    if (file.error() != QFileDevice::NoError) {
      throw UpdateError(DOWNLOAD_FAILED);
    }
    if (QString::fromLatin1(digest.result().toHex()) != info.sha256) {
      throw UpdateError(DIGEST_MISMATCH);
    }
    // Reached only with a matching digest. Both names are in updates_dir_, so an installer already
    // there under the final name is replaced by the finished file and never by a half-written one.
    std::filesystem::rename(partial, target);
    return target;
  } catch (const UpdateError&) {
    throw;
  } catch (const std::exception&) {
    throw UpdateError(DOWNLOAD_FAILED);
  }
}

}  // namespace nuobobo::app
