/*
 * Runs one version query at a time. checkForUpdate builds the address and sends a GET, and
 * onProgress aborts an answer that grows past s_maxAnswer. onFinished sorts the reply into
 * aborted, error or parsed result, then shows the result box over the parent kept from the
 * request. d_reply marks the query still wanted; abortCheck clears it before aborting, so the
 * reply that follows is no longer current.
 */
#include "UpdateChecker.h"

#include "services/MyMessageBox.h"
#include "services/Settings.h"

#include <QDebug>
#include <QDesktopServices>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSslError>
#include <QStringList>
#include <QUrlQuery>

const char* const UpdateChecker::s_url = "https://update.tramundo.example/dorvex-version.php";
const char* const UpdateChecker::s_downloadPath = "https://go.tramundo.example/dorvex-mac";

UpdateChecker::UpdateChecker(QObject* parent) : QObject(parent), d_reply(nullptr), d_tooLong(false)
{
    // A redirect could lead the query anywhere, also off TLS: none is followed.
    d_manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    connect(&d_manager, &QNetworkAccessManager::sslErrors, this, &UpdateChecker::onSslErrors);
    connect(&d_manager, &QNetworkAccessManager::finished, this, &UpdateChecker::onFinished);
}

QUrl UpdateChecker::queryUrl()
{
    // The checker exists before the settings object: the stored value is read without one.
    const QString stored = Settings::storedUpdateCheckUrl().trimmed();
    QUrl url(stored, QUrl::StrictMode);
    // A stored address is used only if it parses strictly, uses https and has a host; otherwise
    // the built-in one is used. The warning appears only when something was stored, for example an
    // http address.
    if (stored.isEmpty() || !url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        if (!stored.isEmpty())
            qWarning() << "UpdateChecker: not an https address, using the default:" << stored;
        url = QUrl(QString::fromLatin1(s_url), QUrl::TolerantMode);
    }
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("os"), QStringLiteral("mac64"));
    // setQuery replaces any query the stored address carried.
    url.setQuery(query);
    return url;
}

void UpdateChecker::checkForUpdate(QWidget* parent)
{
    if (d_reply != nullptr)
        return; // one query at a time
    d_dialogParent = parent;
    d_newVersion.clear();
    d_tooLong = false;

    const QUrl url = queryUrl();
    qDebug() << "UpdateChecker::checkForUpdate:" << url.toString();
    QNetworkRequest request(url);
    request.setTransferTimeout(s_timeoutMs);
    d_reply = d_manager.get(request);
    connect(d_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) { onProgress(received); });
}

void UpdateChecker::checkForUpdate()
{
    checkForUpdate(nullptr);
}

void UpdateChecker::onProgress(qint64 received)
{
    // Aborts at most once per query, at the first progress report past 64 bytes. onFinished then
    // reports the invalid-answer error rather than a cancellation.
    if (received > s_maxAnswer && d_reply != nullptr && !d_tooLong) {
        d_tooLong = true;
        d_reply->abort();
    }
}

void UpdateChecker::abortCheck()
{
    if (d_reply != nullptr) {
        QNetworkReply* reply = d_reply;
        d_reply = nullptr;
        reply->abort(); // finished reports the cancellation
    }
}

void UpdateChecker::onSslErrors(QNetworkReply* reply, const QList<QSslError>& errors)
{
    // Never ignored: a certificate that does not check out ends the query with an error.
    Q_UNUSED(reply);
    for (const QSslError& e : errors)
        qWarning() << "UpdateChecker: TLS error:" << e.errorString();
}

bool UpdateChecker::parseAnswer(const QByteArray& body, QString* newVersion)
{
    newVersion->clear();
    const int nul = body.indexOf('\0');
    // Only the text before a first zero byte counts, trimmed of surrounding whitespace.
    const QString text = QString::fromUtf8(nul < 0 ? body : body.left(nul)).trimmed();
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return false;
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    unsigned v[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        v[i] = parts[i].toUInt(&ok, 10);
        // The pattern allows only bare decimal digits, whatever else toUInt would accept. A number
        // too large for unsigned already fails through ok.
        if (!ok || !digits.match(parts[i]).hasMatch())
            return false;
    }
    const unsigned running[3] = {s_versionMajor, s_versionMinor, s_versionBuild};
    // The first part that differs decides. With running 2.3.4, answer 2.4.0 sets newVersion to
    // "2.4.0", while 2.2.9 or 2.3.4 leaves it empty; all three return true.
    for (int i = 0; i < 3; ++i) {
        if (v[i] != running[i]) {
            if (v[i] > running[i])
                *newVersion = QStringLiteral("%1.%2.%3").arg(v[0]).arg(v[1]).arg(v[2]);
            break;
        }
    }
    return true;
}

void UpdateChecker::onFinished(QNetworkReply* reply)
{
    reply->deleteLater();
    const bool current = reply == d_reply;
    if (current)
        d_reply = nullptr;

    // Checked before the cancellation test because the size abort also ends with
    // OperationCanceledError.
    if (current && d_tooLong) {
        d_tooLong = false;
        emit sigError(tr("Ungültige Antwort vom Lizenzserver."));
        return;
    }
    if (reply->error() == QNetworkReply::OperationCanceledError) {
        emit sigAborted();
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        emit sigError(reply->errorString());
        return;
    }
    // A reply that abortCheck let go of still gets its cancellation reported above, but its body
    // is never read.
    if (!current)
        return; // a reply the checker already let go of

    // Reading one byte past the limit tells a too-long body apart from one of exactly 64 bytes.
    const QByteArray body = reply->read(s_maxAnswer + 1);
    if (body.size() > s_maxAnswer) {
        emit sigError(tr("Ungültige Antwort vom Lizenzserver."));
        return;
    }
    const int nul = body.indexOf('\0');
    if (QString::fromUtf8(nul < 0 ? body : body.left(nul)).trimmed().isEmpty()) {
        emit sigError(tr("Keine Antwort vom Lizenzserver."));
        return;
    }
    if (!parseAnswer(body, &d_newVersion)) {
        emit sigError(tr("Ungültige Antwort vom Lizenzserver."));
        return;
    }
    emit sigInfoAvailable();
    // The parent is held by a QPointer, so a widget deleted while the query ran gives a box with
    // no parent.
    showUpdateDialog(d_dialogParent);
}

void UpdateChecker::showUpdateDialog(QWidget* parent)
{
    if (d_newVersion.isEmpty()) {
        MyMessageBox::information(parent, tr("Dorvex Update"), tr("Sie sind auf dem neusten Stand!"));
        return;
    }
    if (MyMessageBox::question(parent, tr("Dorvex Update"),
                               tr("Ein Update ist verfügbar. Möchten Sie den Dorvex aktualisieren?"))) {
        const QUrl download(QString::fromLatin1(s_downloadPath), QUrl::TolerantMode);
        qDebug() << "download from" << download.toString();
        QDesktopServices::openUrl(download);
    }
}
