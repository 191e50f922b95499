/*
 * Tests UpdateChecker's parsing of the version answer, its choice of query URL from the settings
 * store, and the full HTTPS round trip against a local TlsServer. Once per suite, the fixture
 * makes a self-signed localhost certificate with the openssl command; if that fails, every fixture
 * test is skipped. Each test then adds that certificate to the default trusted CAs, points
 * Config/UpdateCheckUrl at the server's port, and routes http and https openings to a UrlRecorder,
 * so no browser or outside host is involved. TearDown restores the TLS configuration that SetUp
 * saved.
 */
#include "app/UpdateChecker.h"
#include "app/dialogs/AboutDlg.h"
#include "DialogTestSupport.h"
#include "tests/support/UrlRecorder.h"

#include <QDesktopServices>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A loopback HTTPS server that answers every request with one fixed response, or holds it.
class TlsServer : public QTcpServer
{
public:
    // Read at each incoming connection, so they must be set before the client connects.
    QSslCertificate d_cert;
    QSslKey d_key;
    QByteArray d_response;
    // When set, requests are counted and recorded but never answered, leaving the client waiting.
    bool d_hold = false;
    int d_requests = 0;
    QByteArray d_lastRequest;

    void answer(int status, const QByteArray& body)
    {
        // Content-Length and Connection: close tell the client where the body ends; answer(200,
        // "1.7") sends a length of 3.
        d_response = "HTTP/1.1 " + QByteArray::number(status) +
                     " X\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(body.size()) +
                     "\r\nConnection: close\r\n\r\n" + body;
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        socket->setLocalCertificate(d_cert);
        socket->setPrivateKey(d_key);
        // A per-socket buffer held by the lambda, since a request may arrive over several
        // readyRead signals.
        auto request = std::make_shared<QByteArray>();
        connect(socket, &QSslSocket::readyRead, this, [this, socket, request] {
            *request += socket->readAll();
            // A GET ends at the blank line after its headers, so that line marks a complete
            // request.
            if (!request->contains("\r\n\r\n"))
                return;
            ++d_requests;
            d_lastRequest = *request;
            if (d_hold)
                return;
            socket->write(d_response);
            // Disconnecting after the write lets the disconnected connection below free the
            // socket.
            socket->disconnectFromHost();
        });
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        // The handshake starts only after the certificate and key are set.
        socket->startServerEncryption();
    }
};

using testsupport::UrlRecorder;

class UpdateCheckerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        const QString key = s_dir->filePath("key.pem");
        const QString cert = s_dir->filePath("cert.pem");
        QProcess openssl;
        openssl.setProcessChannelMode(QProcess::MergedChannels);
        openssl.start("openssl",
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days", "2",
                       "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1"});
        // Any failure, including a missing openssl, leaves s_haveCert false and skips the fixture
        // tests.
        const bool ran =
            openssl.waitForFinished(60000) && openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0;
        s_haveCert = ran && QFile::exists(cert);
        if (s_haveCert) {
            QFile c(cert), k(key);
            c.open(QIODevice::ReadOnly);
            k.open(QIODevice::ReadOnly);
            s_cert = new QSslCertificate(c.readAll());
            s_key = new QSslKey(k.readAll(), QSsl::Rsa);
        }
    }

    static void TearDownTestSuite()
    {
        delete s_cert;
        delete s_key;
        delete s_dir;
        s_cert = nullptr;
        s_key = nullptr;
        s_dir = nullptr;
    }

    void SetUp() override
    {
        if (!s_haveCert)
            GTEST_SKIP() << "openssl could not make a test certificate";
        // Saved before the change so that TearDown can restore it.
        d_defaultTls = QSslConfiguration::defaultConfiguration();
        trustTestCertificate(true);
        d_server.d_cert = *s_cert;
        d_server.d_key = *s_key;
        // LocalHost only, on a free port, which is why the URL below takes serverPort().
        ASSERT_TRUE(d_server.listen(QHostAddress::LocalHost));
        QSettings().setValue("Config/UpdateCheckUrl",
                             QStringLiteral("https://localhost:%1/dorvex-version.php").arg(d_server.serverPort()));
        // QDesktopServices::openUrl then calls d_browser's open slot for these schemes, so the
        // tests can see what would open.
        QDesktopServices::setUrlHandler("https", &d_browser, "open");
        QDesktopServices::setUrlHandler("http", &d_browser, "open");
    }

    void TearDown() override
    {
        QDesktopServices::unsetUrlHandler("https");
        QDesktopServices::unsetUrlHandler("http");
        QSslConfiguration::setDefaultConfiguration(d_defaultTls);
    }

    void trustTestCertificate(bool trust)
    {
        // Always starting from the saved default keeps repeated calls from adding the certificate
        // twice; false restores the plain defaults.
        QSslConfiguration conf = d_defaultTls;
        if (trust)
            conf.setCaCertificates(conf.caCertificates() << *s_cert);
        QSslConfiguration::setDefaultConfiguration(conf);
    }

    static QString running()
    {
        return QStringLiteral("%1.%2.%3")
            .arg(UpdateChecker::s_versionMajor)
            .arg(UpdateChecker::s_versionMinor)
            .arg(UpdateChecker::s_versionBuild);
    }

    // Raises one part and zeroes the ones after it: for 1.7.3, bumped(1) is 1.8.0 and bumped(2) is
    // 1.7.4.
    static QString bumped(int part)
    {
        unsigned v[3] = {UpdateChecker::s_versionMajor, UpdateChecker::s_versionMinor, UpdateChecker::s_versionBuild};
        ++v[part];
        for (int i = part + 1; i < 3; ++i)
            v[i] = 0;
        return QStringLiteral("%1.%2.%3").arg(v[0]).arg(v[1]).arg(v[2]);
    }

    static QTemporaryDir* s_dir;
    static QSslCertificate* s_cert;
    static QSslKey* s_key;
    static bool s_haveCert;

    TempStore d_store;
    TlsServer d_server;
    UrlRecorder d_browser;
    QSslConfiguration d_defaultTls;
};

QTemporaryDir* UpdateCheckerTest::s_dir = nullptr;
QSslCertificate* UpdateCheckerTest::s_cert = nullptr;
QSslKey* UpdateCheckerTest::s_key = nullptr;
bool UpdateCheckerTest::s_haveCert = false;

TEST(UpdateCheckerAnswer, ParsesThreeNumbers)
{
    const unsigned major = UpdateChecker::s_versionMajor, minor = UpdateChecker::s_versionMinor,
                   build = UpdateChecker::s_versionBuild;
    auto v = [](unsigned a, unsigned b, unsigned c) { return QStringLiteral("%1.%2.%3").arg(a).arg(b).arg(c); };
    const struct
    {
        QByteArray body;
        bool valid;
        QString newer;
    } cases[] = {
        {v(major, minor, build + 1).toLatin1() + "\n", true, v(major, minor, build + 1)},
        {v(major, minor + 1, 0).toLatin1(), true, v(major, minor + 1, 0)},
        {v(major + 1, 0, 0).toLatin1(), true, v(major + 1, 0, 0)},
        {v(major, minor, build).toLatin1(), true, ""},
        {" " + v(major, minor, build).toLatin1() + "\r\n", true, ""},
        {v(major, minor, build + 1).toLatin1() + QByteArray("\0junk", 5), true, v(major, minor, build + 1)},
        {"0.0.0", true, ""},
        {"1.7", false, ""},
        {"1.7.x", false, ""},
        {"1..4", false, ""},
        {"1.7.3.1", false, ""},
        {"+1.7.4", false, ""},
        {"1.-7.4", false, ""},
        {"1.7. 4", false, ""},
        {"99999999999.0.0", false, ""},
        {"<html>1.7.4</html>", false, ""},
    };
    for (const auto& c : cases) {
        // "stale" shows that parseAnswer writes newer in every case: the version when it is newer,
        // empty otherwise, invalid answers included.
        QString newer = "stale";
        EXPECT_EQ(UpdateChecker::parseAnswer(c.body, &newer), c.valid) << c.body.constData();
        EXPECT_EQ(newer, c.newer) << c.body.constData();
    }
}

// Only a stored https URL is used; unset, http, file or unparsable values fall back to the
// default. os=mac64 is appended either way.
TEST(UpdateCheckerAddress, OnlyHttpsFromTheStore)
{
    TempStore store;
    struct
    {
        const char* stored;
        const char* expected;
    } cases[] = {
        {nullptr, "https://update.tramundo.example/dorvex-version.php?os=mac64"},
        {"https://mirror.example/v.php", "https://mirror.example/v.php?os=mac64"},
        {"http://mirror.example/v.php", "https://update.tramundo.example/dorvex-version.php?os=mac64"},
        {"file:///etc/passwd", "https://update.tramundo.example/dorvex-version.php?os=mac64"},
        {"not a url", "https://update.tramundo.example/dorvex-version.php?os=mac64"},
    };
    for (const auto& c : cases) {
        // Cases after the first overwrite the stored value; the first reads an empty store.
        if (c.stored != nullptr)
            QSettings().setValue("Config/UpdateCheckUrl", QString::fromLatin1(c.stored));
        EXPECT_EQ(UpdateChecker::queryUrl().toString(), QString::fromLatin1(c.expected)) << (c.stored ? c.stored : "-");
    }
}

// What the user sees and what the checker reports, per answer of the server.
TEST_F(UpdateCheckerTest, AnswersOfTheServer)
{
    struct Case
    {
        const char* name;
        int status;
        QByteArray body;
        const char* signal; // "info", "error"
        QString error;      // expected error text, or empty for any
        QString box;        // title of the box shown, or empty for none
        bool opensDownload;
    };
    const Case cases[] = {
        {"newer, with a line break", 200, bumped(2).toLatin1() + "\n", "info", {}, "Dorvex Update", true},
        {"newer minor", 200, bumped(1).toLatin1(), "info", {}, "Dorvex Update", true},
        {"same version", 200, running().toLatin1(), "info", {}, "Dorvex Update", false},
        {"two parts", 200, "1.7", "error", "Ungültige Antwort vom Lizenzserver.", {}, false},
        {"empty part", 200, "1..4", "error", "Ungültige Antwort vom Lizenzserver.", {}, false},
        {"empty", 200, "", "error", "Keine Antwort vom Lizenzserver.", {}, false},
        {"blanks only", 200, "  \n", "error", "Keine Antwort vom Lizenzserver.", {}, false},
        {"too long", 200, QByteArray(5000, '1'), "error", "Ungültige Antwort vom Lizenzserver.", {}, false},
        {"server error", 500, "boom", "error", {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d_browser.opened.clear();
        d_server.answer(c.status, c.body);
        UpdateChecker checker(nullptr);
        QSignalSpy info(&checker, &UpdateChecker::sigInfoAvailable);
        QSignalSpy error(&checker, &UpdateChecker::sigError);
        BoxCatcher boxes;
        checker.checkForUpdate(nullptr);
        // The request is asynchronous, so the check is still pending right after the call.
        EXPECT_TRUE(checker.isPending());
        ASSERT_TRUE(QTest::qWaitFor([&] { return info.count() + error.count() > 0; }, 20000));
        // The catcher answers the box after the signal, so a short wait lets it be recorded.
        QTest::qWait(50); // the box opened after the signal is answered by the catcher
        EXPECT_FALSE(checker.isPending());
        EXPECT_EQ(info.count(), QString(c.signal) == "info" ? 1 : 0);
        EXPECT_EQ(error.count(), QString(c.signal) == "error" ? 1 : 0);
        // An empty expected error, as for status 500, checks only that some text came.
        if (!c.error.isEmpty() && error.count() == 1) {
            EXPECT_EQ(error[0][0].toString(), c.error);
        }
        if (error.count() == 1) {
            EXPECT_FALSE(error[0][0].toString().isEmpty());
        }
        // Failed checks show no box from the checker.
        ASSERT_EQ(boxes.boxes.size(), c.box.isEmpty() ? 0 : 1);
        if (!c.box.isEmpty()) {
            EXPECT_EQ(boxes.boxes[0].title, c.box);
            EXPECT_EQ(boxes.boxes[0].text, c.opensDownload
                                               ? "Ein Update ist verfügbar. Möchten Sie den Dorvex aktualisieren?"
                                               : "Sie sind auf dem neusten Stand!");
        }
        // Yes opens the fixed download page and nothing else.
        EXPECT_EQ(d_browser.opened, c.opensDownload ? QList<QUrl>{QUrl(UpdateChecker::s_downloadPath)} : QList<QUrl>{});
        // The request line shows the path from the store with os=mac64 added.
        EXPECT_TRUE(d_server.d_lastRequest.startsWith("GET /dorvex-version.php?os=mac64 HTTP/1.1"));
    }
}

// A server whose certificate does not check out is never believed.
TEST_F(UpdateCheckerTest, UntrustedCertificateFails)
{
    // Without the test certificate among the trusted CAs, the handshake fails before any answer is
    // read.
    trustTestCertificate(false);
    d_server.answer(200, bumped(2).toLatin1());
    UpdateChecker checker(nullptr);
    QSignalSpy info(&checker, &UpdateChecker::sigInfoAvailable);
    QSignalSpy error(&checker, &UpdateChecker::sigError);
    BoxCatcher boxes;
    checker.checkForUpdate(nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return error.count() > 0; }, 20000));
    EXPECT_EQ(info.count(), 0);
    EXPECT_TRUE(boxes.boxes.isEmpty());
    EXPECT_TRUE(d_browser.opened.isEmpty());
}

TEST_F(UpdateCheckerTest, OneQueryAtATimeAndAbort)
{
    // The server never answers, so the first request stays pending for the rest of the test.
    d_server.d_hold = true;
    UpdateChecker checker(nullptr);
    QSignalSpy aborted(&checker, &UpdateChecker::sigAborted);
    QSignalSpy error(&checker, &UpdateChecker::sigError);
    checker.checkForUpdate(nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return d_server.d_requests == 1; }, 20000));
    // Both calls come while a check is pending; after 200 ms the server still counts one request,
    // so neither sent a new one.
    checker.checkForUpdate(nullptr);
    checker.checkForUpdate();
    QTest::qWait(200);
    EXPECT_EQ(d_server.d_requests, 1);
    EXPECT_TRUE(checker.isPending());

    // abortCheck clears the pending state at once, while sigAborted may arrive later, hence the
    // wait.
    checker.abortCheck();
    EXPECT_FALSE(checker.isPending());
    ASSERT_TRUE(QTest::qWaitFor([&] { return aborted.count() == 1; }, 20000));
    EXPECT_EQ(error.count(), 0);
}

// The about box's update slot: a failed check closes the progress and shows the error.
TEST_F(UpdateCheckerTest, AboutBoxReportsAFailedCheck)
{
    // "1.7" has only two parts, an invalid answer, so the check fails.
    d_server.answer(200, "1.7");
    UpdateChecker checker(nullptr);
    AboutDlg about(nullptr, "1.7.3", QByteArray(), "42", &checker);
    BoxCatcher boxes;
    // Opens the progress dialog and starts the check.
    about.onUpdate();
    auto* progress = about.findChild<AutoProgressDlg*>();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->labelText(), "Suche nach Updates...");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.boxes.isEmpty(); }, 20000));
    EXPECT_EQ(boxes.boxes[0].title, "Dorvex II Update");
    EXPECT_EQ(boxes.boxes[0].text,
              "Bei der Suche nach Updates ist folgender Fehler aufgetreten:\nUngültige Antwort vom Lizenzserver.");
    QTest::qWait(50);
    // Either a closed or a deleted progress dialog passes.
    EXPECT_TRUE(about.findChild<AutoProgressDlg*>() == nullptr || !about.findChild<AutoProgressDlg*>()->isVisible());
}

} // namespace
