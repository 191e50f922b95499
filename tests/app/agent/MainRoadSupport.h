#pragma once
// What the main-road tests share: the real X server with its window manager and panel, the staged program
// run as a process of its own, the payment software as a text window of another process, and the ways a
// user works them (xdotool clicks and keys, the tray icon's popup).
#include "AgentTestSupport.h"
#include "TextWindow.h"
#include "platform/DesktopLayers.h"
#include "reading/DeviceManager.h"
#include "tests/recognition/QrSamples.h"
#include "app/TrayMenu2.h"
#include "app/dialogs/SettingsDlg.h"
#include "services/AppPath.h"
#include "tests/platform/support/XkbState.h"

#include <QComboBox>
#include <QDirIterator>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sys/types.h>

namespace mainroad {

inline const QString kCorpus = testsupport::fixturesDir() + "/qrbills";

inline QString xdotool(const QStringList& args)
{
    QProcess p;
    p.start("xdotool", args);
    if (!p.waitForFinished(10000))
        return {};
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

inline QRect windowGeometry(const QString& id)
{
    QMap<QString, int> v;
    for (const QString& line : xdotool({"getwindowgeometry", "--shell", id}).split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0)
            v[line.left(eq)] = line.mid(eq + 1).toInt();
    }
    return QRect(v.value("X"), v.value("Y"), v.value("WIDTH"), v.value("HEIGHT"));
}

inline bool isDialogWindow(const QString& id)
{
    QProcess p;
    p.start("xprop", {"-id", id, "_NET_WM_WINDOW_TYPE"});
    return p.waitForFinished(10000) && p.readAllStandardOutput().contains("_NET_WM_WINDOW_TYPE_DIALOG");
}

inline void clickAt(const QPoint& p)
{
    xdotool({"mousemove", QString::number(p.x()), QString::number(p.y()), "sleep", "0.2", "click", "1"});
}

// The visible windows of the program with process id `pid` whose size fits `fits`; the first one's
// geometry, or an empty rectangle.
inline QRect programWindow(qint64 pid, const std::function<bool(const QSize&)>& fits)
{
    for (const QString& id : xdotool({"search", "--onlyvisible", "--pid", QString::number(pid)}).split('\n')) {
        const QRect g = id.isEmpty() ? QRect() : windowGeometry(id);
        if (g.isValid() && fits(g.size()))
            return g;
    }
    return {};
}

// Quits the program with process id `pid` the way a user does: a click on its tray icon, then on the
// popup's quit row. `ended` waits up to the given milliseconds for the program to end.
inline bool quitThroughTray(qint64 pid, const std::function<bool(int)>& ended)
{
    TrayMenu2 probe; // the same screen, so the same scale as the program's popup
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The panel embeds and shows the icon in its own time, later still on a busy machine.
        QRect icon;
        (void)QTest::qWaitFor(
            [&] {
                icon = programWindow(pid, [](const QSize& s) { return s.width() <= 64 && s.height() <= 64; });
                return icon.isValid();
            },
            10000);
        if (!icon.isValid())
            return false;
        clickAt(icon.center());
        QRect popup;
        (void)QTest::qWaitFor(
            [&] {
                popup = programWindow(pid, [&](const QSize& s) { return s == probe.size(); });
                return popup.isValid();
            },
            5000);
        if (!popup.isValid())
            continue;
        clickAt(popup.topLeft() + probe.itemToRect(TrayMenu2::kRowCount - 1).center());
        if (ended(10000))
            return true;
    }
    return false;
}

inline bool quitThroughTray(QProcess& program)
{
    return quitThroughTray(program.processId(), [&](int ms) { return program.waitForFinished(ms); });
}

// Whether the process `pid` has ended: it is gone, or only waits for its parent to take its exit status.
inline bool processEnded(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = status.readLine();
    return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
}

// The window id of the visible dialog of the program with process id `pid`, empty when it shows none.
inline QString dialogOf(qint64 pid)
{
    for (const QString& id : xdotool({"search", "--onlyvisible", "--pid", QString::number(pid)}).split('\n'))
        if (!id.isEmpty() && isDialogWindow(id))
            return id;
    return {};
}

// The staged installation tree copied into `folder`, a new folder below `parent`; its program, or an
// empty text when the copy failed.
inline QString stagedCopy(const QTemporaryDir& parent, const QString& folder)
{
    const QDir stage(testsupport::stageDir());
    const QDir root(parent.filePath(folder));
    QDirIterator it(stage.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = root.filePath(stage.relativeFilePath(source));
        // QFile::copy keeps the permissions, so the program and the converter stay executable.
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(source, target))
            return {};
    }
    return root.filePath("bin/Dorvex");
}

// The text window that has the keyboard focus, on the Swiss layout (so the labels' umlauts have keys).
class MainRoad : public AgentFixture
{
protected:
    void SetUp() override
    {
        if (!QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 5000)) {
            std::fprintf(stderr, "no system tray on this display: skipped\n");
            std::fflush(stderr);
            std::_Exit(77);
        }
        AgentFixture::SetUp();
        // The roads run with the real bills: without them each run of the program would wait out its
        // time for keys that never come.
        ASSERT_TRUE(QFileInfo(kCorpus).isDir()) << "the QR-bill corpus is missing: " << kCorpus.toStdString();
        ASSERT_TRUE(xkbstate::setLayout({"ch"}));
        ASSERT_TRUE(editor.start("payment software"));
        ASSERT_TRUE(editorHasFocus());
    }
    void TearDown() override
    {
        AgentFixture::TearDown();
        EXPECT_TRUE(xkbstate::setLayout({"us"}));
    }

    // A settings store for the program: test center done, the text-editor script chosen.
    QProcessEnvironment programEnvironment(const QTemporaryDir& home)
    {
        QSettings store(home.path() + "/TRAMUNDO AG/Dorvex.conf", QSettings::IniFormat);
        store.setValue("Settings/TestCenterDone", true);
        store.setValue("Config/TargetApplication/0", QByteArray("Texteditor Kontrolle"));
        store.setValue("Config/CurrentTargetApplication", 0);
        store.setValue("Config/DialogLang", int(QLocale::German));
        // The success sound plays for real: without a sound server it must stay silent, not fail.
        store.setValue("Settings/OkSoundEnabled", true);
        store.sync();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", home.path());
        env.remove("QT_QPA_PLATFORM");
        // The program loads its own scanner library, unless a test puts the simulated one in its way.
        env.remove("LD_LIBRARY_PATH");
        return env;
    }

    // Waits until the editor holds `expected`, then quits the program through its tray icon; ends it
    // when that fails.
    void awaitTextThenQuit(QProcess& program, const QString& expected)
    {
        const bool typed = QTest::qWaitFor([&] { return editor.toPlainText() == expected; }, 60000);
        EXPECT_TRUE(typed) << editor.toPlainText().toStdString();
        EXPECT_TRUE(quitThroughTray(program));
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
        }
    }

    // Starts the staged program on the settings store in `home` with the simulated ZO40 on the bus, its
    // feeder the folder `feeder`; the program's log goes to the test's own.
    void startWithScanner(QProcess& program, const QTemporaryDir& home, const QTemporaryDir& feeder)
    {
        QProcessEnvironment env = programEnvironment(home);
        env.insert("LD_LIBRARY_PATH", DORVEX_SIM_SCANNER_DIR);
        env.insert("RAVAVIVE_SIM_FEEDER", feeder.path());
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(testsupport::stageDir() + "/bin/Dorvex", QStringList());
    }

    // Runs the staged program until the editor holds `expected`, then quits it through its tray icon. The
    // program's log (its standard error) lands in `log` when given, else it goes to the test's own.
    void runProgram(const QStringList& args, const QProcessEnvironment& env, const QString& expected,
                    QString* log = nullptr, const QString& executable = testsupport::stageDir() + "/bin/Dorvex")
    {
        editor.clear();
        QProcess program;
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(log ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
        program.start(executable, args);
        ASSERT_TRUE(program.waitForStarted(10000));
        awaitTextThenQuit(program, expected);
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        if (log) {
            *log = QString::fromLocal8Bit(program.readAllStandardError());
            std::fputs(log->toLocal8Bit().constData(), stderr);
        }
        QTest::qWait(200); // nothing more arrives
        EXPECT_EQ(editor.toPlainText(), expected);
    }

    // A new user's first start of `executable` with a bill named on the command line: first steps come
    // alone (a screenshot of the list goes to `shot` among the artifacts), the user picks the payment
    // software with the keyboard and presses Return, and the bill is typed into the editor.
    void firstStart(const QString& executable, const QString& shot)
    {
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", home.path());
        env.remove("QT_QPA_PLATFORM");
        const QString bill = kCorpus + "/set-b/qrbill_ex1.png";
        const QString expected =
            editorControlText(testsupport::readFile(kCorpus + "/set-b/qrbill_ex1-png.payload.txt"));

        editor.clear();
        QProcess program;
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(executable, {bill});
        ASSERT_TRUE(program.waitForStarted(10000));

        // The first-steps dialog: the program's one dialog window (the splash screen, as large, may still
        // be up while a slow start goes on).
        QString dialogId;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const QString pid = QString::number(program.processId());
                for (const QString& id : xdotool({"search", "--onlyvisible", "--pid", pid}).split('\n'))
                    if (!id.isEmpty() && isDialogWindow(id))
                        dialogId = id;
                return !dialogId.isEmpty();
            },
            20000));
        QTest::qWait(500);
        EXPECT_EQ(editor.toPlainText(), ""); // nothing typed before the choice
        xdotool({"windowactivate", "--sync", dialogId});
        xdotool({"windowfocus", "--sync", dialogId});
        // One letter names the one software starting with it: a search of several letters starts over when
        // a gap between two key presses passes the list's search interval, as on a busy machine.
        xdotool({"type", "T"});
        QTest::qWait(300);
        const QRect g = windowGeometry(dialogId);
        QGuiApplication::primaryScreen()
            ->grabWindow(0, g.x(), g.y(), g.width(), g.height())
            .save(testsupport::artifactsDir() + "/" + shot);
        xdotool({"key", "Return"});

        awaitTextThenQuit(program, expected);
        const QSettings store(home.path() + "/TRAMUNDO AG/Dorvex.conf", QSettings::IniFormat);
        EXPECT_TRUE(store.value("Settings/TestCenterDone").toBool());
        EXPECT_EQ(store.value("Config/TargetApplication/0").toByteArray(), QByteArray("Texteditor Kontrolle"));
    }

    // A PNG holding one QR code with `payload`.
    QString codeImage(const QTemporaryDir& dir, const QByteArray& payload)
    {
        QRcode* code = qrsamples::encodeBytes(payload);
        const QString path = dir.filePath(QString::number(qHash(payload)) + ".png");
        qrsamples::render(code, 6).toImage(false, false).save(path);
        QRcode_free(code);
        return path;
    }

    // Brings the editor to the front (unless it is already there) and waits until it has the focus.
    bool editorHasFocus()
    {
        if (xkbstate::inputFocus() != editor.winId())
            editor.activateWindow();
        return QTest::qWaitFor([&] { return xkbstate::inputFocus() == editor.winId(); }, 5000);
    }

    // The payment software: an application of its own, which did not start the program.
    TextWindow editor;
};

} // namespace mainroad
