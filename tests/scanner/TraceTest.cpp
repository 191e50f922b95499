// The trace file: written only into a private folder that exists, never through links, rotated at 2 MiB.
#include "ScannerFixture.h"

#include "scanner/src/Trace.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each test starts and ends with an empty debug root, so no trace folder exists unless the test
// makes one; folder() and trace() are paths below that root.
class TraceTest : public ScannerTest
{
protected:
    void SetUp() override
    {
        ScannerTest::SetUp();
        // Removing and then recreating the root drops any trace folder left by an earlier test, so
        // files a test finds were written during that test.
        QDir(root()).removeRecursively();
        QDir().mkpath(root());
    }
    void TearDown() override
    {
        QDir(root()).removeRecursively();
        ScannerTest::TearDown();
    }
    static QString root() { return QString::fromStdString(scannerDebugRoot()); }
    static QString folder() { return root() + "/vozezidu"; }
    static QString trace() { return folder() + "/DiViv.txt"; }
    // The folder is made private first and then set to `mode`, because mkdir's mode is reduced by
    // the umask and would not reliably give group or other write bits such as 0777.
    static void makeFolder(mode_t mode)
    {
        ASSERT_EQ(mkdir(folder().toLocal8Bit().constData(), 0700), 0);
        ASSERT_EQ(chmod(folder().toLocal8Bit().constData(), mode), 0);
    }
    // DVGetVersion writes two trace lines per call, so it serves as the probe for whether tracing
    // happens.
    static void call()
    {
        char version[100];
        DVGetVersion(version, sizeof version);
    }
};

TEST_F(TraceTest, NothingIsWrittenWithoutTheFolder)
{
    call();
    EXPECT_FALSE(QDir(folder()).exists()) << "the library must never create the folder";
}

TEST_F(TraceTest, LinesOfEachLevelInAPrivateFile)
{
    makeFolder(0700);
    call();
    QFile file(trace());
    ASSERT_TRUE(file.exists());
    struct stat st;
    ASSERT_EQ(stat(trace().toLocal8Bit().constData(), &st), 0);
    // Only the permission bits are compared: the trace file must be readable and writable by its
    // owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const QString text = QString::fromLatin1(testsupport::readFile(trace()));
    // Matches a three-letter name, a day padded with a space, the time with one to three fraction
    // digits, and a four-digit year.
    const QString stamp = "[A-Z][a-z]{2} [ 123][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{1,3} [0-9]{4}";
    // The whole file is anchored: one empty line, then exactly the two lines of the single call.
    QRegularExpression expected("^\\n" + stamp + " - Function called DVGetVersion, reply = 0\\n" + stamp +
                                " - DVGetVersion, reply = 0\\n$");
    EXPECT_TRUE(expected.match(text).hasMatch()) << text.toStdString();

    // A free-text line of a unit call that has no connection.
    unsigned char sense, status[4];
    // Handle 3 was never connected, so the call fails with -1000, and that reply still reaches the
    // trace.
    DVPeripheralStatus(3, nullptr, &sense, status);
    int16_t handle;
    DVConnect(nullptr, nullptr, 7, &handle);
    const QString more = QString::fromLatin1(testsupport::readFile(trace()));
    EXPECT_TRUE(more.contains(" - DVPeripheralStatus, reply = -1000\n"));
    EXPECT_TRUE(more.contains(" - Function called DOZI ravAvIve.so -- Ver. 2.0.0.0, date 04/03/2019, reply = 0\n"));
    EXPECT_TRUE(
        QRegularExpression(" - DVConnect\\( Peripheral = 7, hConnect = 0x[0-9a-f]+ \\)\\n").match(more).hasMatch());
}

// The ink-jet version may fill its whole field; its trace lines show it and nothing behind it.
TEST_F(TraceTest, FullWidthInkJetVersion)
{
    makeFolder(0700);
    auto unit = plugZo40();
    unit->inkJet = "IJ-123456789";
    connectZo40();
    const QByteArray text = testsupport::readFile(trace());
    EXPECT_TRUE(text.contains(" - Inquiry( answer.InkJet = IJ-123456789 )\n")) << text.toStdString();
    EXPECT_TRUE(text.contains(", InkJetVersion IJ-123456789\n")) << text.toStdString();
}

TEST_F(TraceTest, RotatesAbove2MiB)
{
    makeFolder(0700);
    QFile big(trace());
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // 0x200000 bytes is exactly 2 MiB, so the first line lands at the limit rather than above it
    // and must not rotate.
    big.write(QByteArray(0x200000, 'a'));
    big.close();
    QFile older(folder() + "/DiViv_old.txt");
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    older.write("older");
    older.close();

    TraceFunction("first line", 0, 3);
    EXPECT_EQ(testsupport::readFile(folder() + "/DiViv_old.txt"), QByteArray("older"))
        << "exactly 2 MiB is not above the limit";
    const qint64 grown = QFileInfo(trace()).size();
    EXPECT_GT(grown, 0x200000);

    // Now the file is above the limit, so this line rotates it: the old file takes the grown file
    // and the new file holds little more than this line.
    TraceFunction("second line", 0, 3);
    EXPECT_EQ(QFileInfo(folder() + "/DiViv_old.txt").size(), grown) << "the older file is replaced";
    EXPECT_TRUE(testsupport::readFile(folder() + "/DiViv_old.txt").endsWith(" - first line\n"));
    const QByteArray fresh = testsupport::readFile(trace());
    EXPECT_TRUE(fresh.endsWith(" - second line\n"));
    EXPECT_LT(fresh.size(), 100);
}

TEST_F(TraceTest, FoldersAndFilesThatOthersCouldControlAreNotUsed)
{
    // Writable by group or others.
    for (mode_t mode : {mode_t(0770), mode_t(0707), mode_t(0777)}) {
        makeFolder(mode);
        call();
        EXPECT_FALSE(QFile::exists(trace())) << std::oct << mode;
        // The folder is removed after each mode so the next makeFolder's mkdir does not fail on an
        // existing folder.
        QDir(folder()).removeRecursively();
    }

    // A link in place of the folder, even to a private folder.
    const QString real = root() + "/real";
    ASSERT_EQ(mkdir(real.toLocal8Bit().constData(), 0700), 0);
    ASSERT_EQ(symlink(real.toLocal8Bit().constData(), folder().toLocal8Bit().constData()), 0);
    call();
    EXPECT_FALSE(QFile::exists(real + "/DiViv.txt"));
    // Only the link is removed; the real folder stays empty, showing nothing was written through
    // the link.
    ASSERT_EQ(unlink(folder().toLocal8Bit().constData()), 0);

    // A link in place of the trace file.
    makeFolder(0700);
    const QString target = root() + "/target.txt";
    QFile t(target);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("keep");
    t.close();
    ASSERT_EQ(symlink(target.toLocal8Bit().constData(), trace().toLocal8Bit().constData()), 0);
    call();
    EXPECT_EQ(testsupport::readFile(target), QByteArray("keep"));

    // A folder of another user.
    if (geteuid() == 0) {
        // Removes the folder together with the trace-file link left by the previous case before
        // making a fresh one.
        QDir(folder()).removeRecursively();
        makeFolder(0700);
        ASSERT_EQ(chown(folder().toLocal8Bit().constData(), 4242, 4242), 0);
        call();
        EXPECT_FALSE(QFile::exists(trace()));
    }
}

} // namespace
