#pragma once
// Asks the maker's update server for the number of the newest released version and, when it is higher
// than the running one, offers to open the download page in the browser. Nothing is downloaded or run:
// the only page it ever opens is the fixed download page. The query goes over TLS with the certificate
// checked; an answer longer than a version number is refused.
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkReply;
class QSslError;
class QWidget;

class UpdateChecker : public QObject
{
    Q_OBJECT

public:
    // The version query; the store's "Config/UpdateCheckUrl" may name another https address.
    static const char* const s_url;
    // The only page the checker opens.
    static const char* const s_downloadPath;
    // The running version.
    static constexpr unsigned s_versionMajor = DORVEX_VERSION_MAJOR;
    static constexpr unsigned s_versionMinor = DORVEX_VERSION_MINOR;
    static constexpr unsigned s_versionBuild = DORVEX_VERSION_PATCH;
    // An answer is a version number; anything longer is not read.
    static constexpr int s_maxAnswer = 64;
    // A server that does not finish its answer in this time counts as unreachable.
    static constexpr int s_timeoutMs = 30000;

    explicit UpdateChecker(QObject* parent);

    // Tells the user the result of the last query: up to date, or a question to open the download page.
    void showUpdateDialog(QWidget* parent);

    // The address the next query goes to.
    static QUrl queryUrl();
    // "major.minor.build" of a newer version, or empty; false when the answer is no version number.
    static bool parseAnswer(const QByteArray& body, QString* newVersion);

    bool isPending() const { return d_reply != nullptr; }
    const QString& newVersion() const { return d_newVersion; }

signals:
    void sigInfoAvailable();
    void sigError(QString message);
    void sigAborted();

public slots:
    void checkForUpdate(QWidget* parent);
    void checkForUpdate();
    void abortCheck();
    void onSslErrors(QNetworkReply* reply, const QList<QSslError>& errors);
    void onFinished(QNetworkReply* reply);

private:
    void onProgress(qint64 received);

    QNetworkReply* d_reply;
    QNetworkAccessManager d_manager;
    QString d_newVersion;
    QPointer<QWidget> d_dialogParent;
    bool d_tooLong;
};
