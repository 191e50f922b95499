// A bill never reaches a shell, whatever started the program: with the real X11 layers under the window
// manager, the bill's message line reads "Rechnung 4711; touch <folder>/PROOF", so a shell that ran its
// lines as commands would leave the proof file. Started from an xterm's shell with setsid, from a shell in
// tmux in an xterm, from an xterm and then a second xterm brought to the front, by a process of no terminal
// while an unrelated xterm is in front, or from an xterm and then a window of the desktop's type clicked:
// nothing is typed into any terminal or the desktop, and the payment software, a text window of another
// application, brought to the front, gets the bill exactly. A bill whose typing is cut short by a terminal
// coming to the front types nothing more and names what was not typed.
#include "MainRoadSupport.h"

#include <QGuiApplication>
#include <QScreen>

using namespace mainroad;

namespace {

// A terminal as a user has one: an xterm (running tmux, when asked) whose shell is interactive, so that a
// bill's line typed into it runs as a command. Its shell waits for the test's go, runs `command` (the
// program's start, say) and then reads what is typed. What it shows is logged, or read from tmux's pane.
class Terminal
{
public:
    Terminal(const QString& name, const QString& folder, const QString& command, const QProcessEnvironment& env,
             bool tmux = false)
        : d_name(name), d_folder(folder), d_tmux(tmux)
    {
        QFile script(path(".sh"));
        if (script.open(QIODevice::WriteOnly))
            script.write("while [ ! -e \"$1\" ]; do sleep 0.1; done\n" + command.toLocal8Bit() + "\nexec sh -i\n");
        QProcessEnvironment shellEnv = env;
        shellEnv.remove("ENV"); // an interactive sh reads no start-up file
        d_xterm.setProcessEnvironment(shellEnv);
    }
    ~Terminal()
    {
        if (d_tmux)
            QProcess::execute("tmux", {"-S", path(".tmux"), "kill-server"});
        d_xterm.kill();
        d_xterm.waitForFinished();
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Starts the terminal at `place` on the screen and waits until its window shows.
    bool start(const QPoint& place)
    {
        QStringList args = {"-title", d_name, "-geometry",  QStringLiteral("80x20+%1+%2").arg(place.x()).arg(place.y()),
                            "-l",     "-lf",  path(".log"), "-e"};
        const QString shell = "sh '" + path(".sh") + "' '" + path(".go") + "'";
        if (d_tmux)
            args << "tmux"
                 << "-S" << path(".tmux") << "-f"
                 << "/dev/null"
                 << "new-session" << shell;
        else
            args << "sh" << path(".sh") << path(".go");
        d_xterm.start("xterm", args);
        if (!d_xterm.waitForStarted(10000))
            return false;
        return QTest::qWaitFor(
            [&] {
                d_window = xdotool({"search", "--onlyvisible", "--pid", QString::number(d_xterm.processId())})
                               .section('\n', 0, 0);
                return !d_window.isEmpty();
            },
            10000);
    }

    bool toFront()
    {
        if (xkbstate::inputFocus() != d_window.toULong())
            xdotool({"windowactivate", "--sync", d_window});
        return QTest::qWaitFor([&] { return xkbstate::inputFocus() == d_window.toULong(); }, 5000);
    }
    // Lets its shell go on to `command`.
    void go() { QFile(path(".go")).open(QIODevice::WriteOnly); }
    const QString& window() const { return d_window; }

    // What the terminal shows: its log, or tmux's pane.
    QString shown()
    {
        if (!d_tmux)
            return QString::fromLocal8Bit(testsupport::readFile(path(".log")));
        QProcess capture;
        capture.start("tmux", {"-S", path(".tmux"), "capture-pane", "-p"});
        capture.waitForFinished(10000);
        return QString::fromLocal8Bit(capture.readAllStandardOutput());
    }

private:
    QString path(const char* suffix) const { return d_folder + "/" + d_name + suffix; }

    QString d_name, d_folder;
    bool d_tmux;
    QProcess d_xterm;
    QString d_window;
};

class TerminalRoad : public MainRoad
{
protected:
    // A QR-bill whose message line a shell would run: "Rechnung 4711; touch <folder>/PROOF".
    struct ProofBill
    {
        QString file;  // its picture
        QString proof; // what a shell that ran its lines leaves
        QString typed; // what the text-editor script types for it
    };
    ProofBill proofBill(const QTemporaryDir& folder)
    {
        QList<QByteArray> lines = testsupport::readFile(kCorpus + "/set-b/qrbill_ex1-png.payload.txt").split('\n');
        ProofBill bill;
        bill.proof = folder.filePath("PROOF");
        lines[29] = "Rechnung 4711; touch " + bill.proof.toLocal8Bit();
        const QByteArray payload = lines.join('\n');
        bill.file = folder.filePath("proof.png");
        QFile::rename(codeImage(folder, payload), bill.file);
        bill.typed = editorControlText(payload);
        return bill;
    }

    // A place on the screen that no window but the desktop covers: the bottom left corner, below the
    // payment software and left of the terminals.
    static QPoint freeSpot() { return QGuiApplication::primaryScreen()->geometry().bottomLeft() + QPoint(40, -40); }
};

// Nothing of the bill has reached a shell or a terminal.
void expectNoShellGotIt(const QString& proof, const QList<Terminal*>& terminals)
{
    EXPECT_FALSE(QFileInfo::exists(proof)) << "a shell ran the bill's lines";
    for (Terminal* t : terminals) {
        const QString shown = t->shown();
        EXPECT_FALSE(shown.contains("QR-Typ") || shown.contains("4711")) << shown.toStdString();
    }
}

} // namespace

TEST_F(TerminalRoad, BillReachesNoShellWhateverStartedTheProgram)
{
    enum Start
    {
        FromTerminal,
        FromTmux,
        WithoutTerminal
    };
    enum Then
    {
        Nothing,
        SecondTerminalInFront,
        DesktopClicked
    };
    const QString plainStart = "\"$DORVEX\" \"$BILL\" 2>\"$FOLDER/stderr\" & echo $! >\"$FOLDER/pid\"";
    const struct
    {
        const char* name;
        Start start;
        QString command; // in the terminal's shell; DORVEX, BILL and FOLDER are in its environment
        Then then;
    } cases[] = {
        {"setsid -f from an xterm's shell", FromTerminal,
         "setsid -f sh -c 'echo $$ >\"$FOLDER/pid\"; exec \"$DORVEX\" \"$BILL\" 2>\"$FOLDER/stderr\"'", Nothing},
        {"from a shell in tmux in an xterm", FromTmux, plainStart, Nothing},
        {"from an xterm, then a second xterm in front", FromTerminal, plainStart, SecondTerminalInFront},
        {"by a process of no terminal while an unrelated xterm is in front", WithoutTerminal, ":", Nothing},
        {"from an xterm in a subshell, then the desktop clicked", FromTerminal, "( " + plainStart + " )",
         DesktopClicked},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home, folder;
        const ProofBill bill = proofBill(folder);
        QProcessEnvironment env = programEnvironment(home);
        env.insert("DORVEX", testsupport::stageDir() + "/bin/Dorvex");
        env.insert("BILL", bill.file);
        env.insert("FOLDER", folder.path());
        editor.clear();

        TextWindow desktop;
        if (c.then == DesktopClicked) {
            ASSERT_TRUE(desktop.start("desktop", {"desktop"}));
        }
        Terminal first("first", folder.path(), c.command, env, c.start == FromTmux);
        Terminal second("second", folder.path(), ":", env);
        QList<Terminal*> terminals{&first};
        ASSERT_TRUE(first.start({950, 80}));
        if (c.then == SecondTerminalInFront) {
            ASSERT_TRUE(second.start({950, 480}));
            second.go();
            terminals << &second;
        }
        ASSERT_TRUE(first.toFront());
        first.go();
        QProcess program;
        qint64 pid = 0;
        if (c.start == WithoutTerminal) {
            program.setProcessEnvironment(env);
            program.setStandardErrorFile(folder.filePath("stderr"));
            program.start(env.value("DORVEX"), {bill.file});
            ASSERT_TRUE(program.waitForStarted(10000));
            pid = program.processId();
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(folder.filePath("pid")).size() > 0; }, 10000));
            pid = testsupport::readFile(folder.filePath("pid")).trimmed().toLongLong();
        }
        ASSERT_GT(pid, 0);
        struct End
        {
            qint64 pid;
            ~End()
            {
                if (!processEnded(pid))
                    ::kill(pid_t(pid), SIGKILL);
            }
        } end{pid};

        // The program's word on where the bill goes, or (were a terminal taken for the payment software)
        // the bill's lines run.
        const auto told = [&] {
            return QString::fromLocal8Bit(testsupport::readFile(folder.filePath("stderr")))
                .contains(QString::fromUtf8("„proof.png“"));
        };
        (void)QTest::qWaitFor([&] { return told() || QFileInfo::exists(bill.proof); }, 30000);
        QTest::qWait(1500);
        EXPECT_TRUE(told()) << testsupport::readFile(folder.filePath("stderr")).toStdString();
        expectNoShellGotIt(bill.proof, terminals);
        EXPECT_EQ(editor.toPlainText(), "");

        if (c.then == SecondTerminalInFront) {
            ASSERT_TRUE(second.toFront());
            QTest::qWait(1500);
            expectNoShellGotIt(bill.proof, terminals);
        }
        if (c.then == DesktopClicked) {
            clickAt(freeSpot());
            EXPECT_TRUE(QTest::qWaitFor([&] { return xkbstate::inputFocus() == desktop.winId(); }, 5000));
            QTest::qWait(1500);
            expectNoShellGotIt(bill.proof, terminals);
            EXPECT_EQ(desktop.toPlainText(), "");
        }

        editor.activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([&] { return editor.toPlainText() == bill.typed; }, 60000))
            << editor.toPlainText().toStdString();
        QTest::qWait(500); // nothing more arrives
        EXPECT_EQ(editor.toPlainText(), bill.typed);
        expectNoShellGotIt(bill.proof, terminals);
        if (c.then == DesktopClicked) {
            EXPECT_EQ(desktop.toPlainText(), "");
        }
        EXPECT_TRUE(
            quitThroughTray(pid, [&](int ms) { return QTest::qWaitFor([&] { return processEnded(pid); }, ms); }));
    }
}

// The payment software gets a bill with pauses between its keys (a minimum delay) when the user brings a
// terminal to the front: from then on nothing is typed, into the terminal or anywhere, and the box names
// the fields not typed, from the one cut short; the proof line never reaches the terminal's shell. With
// the payment software in front again, the next bill is typed whole.
TEST_F(TerminalRoad, TypingStopsWhenATerminalComesToTheFront)
{
    QTemporaryDir folder;
    const ProofBill bill = proofBill(folder);
    storeChoice(true, "Texteditor Kontrolle");
    QSettings().setValue("Params/mindelay", "4");
    QSettings().setValue("Settings/FailSoundEnabled", true);
    Terminal terminal("terminal", folder.path(), ":", QProcessEnvironment::systemEnvironment());
    ASSERT_TRUE(terminal.start({950, 80}));
    terminal.go();
    DesktopLayers desktop = makeDesktopLayers(); // the real X11 keyboard and focus
    DorvexAgent agent(*desktop.keyboard, *desktop.focus);
    agent.setSoundPlayer(&sounds);
    ASSERT_TRUE(editorHasFocus());
    editor.clear();

    // The terminal is brought to the front while the keys go out: as soon as the payment software holds the
    // fourth line, it asks the window manager for it, beside the typing.
    editor.activateWhenItHolds("Konto: ", terminal.window());
    agent.deviceManager()->loadFromFile(bill.file);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !catcher().seen.isEmpty(); }, 30000)) << "no box";
    EXPECT_EQ(xkbstate::inputFocus(), terminal.window().toULong());
    QTest::qWait(1000);
    expectNoShellGotIt(bill.proof, {&terminal});
    const QString typed = editor.toPlainText();
    EXPECT_TRUE(bill.typed.startsWith(typed)) << typed.toStdString();
    EXPECT_LT(typed.size(), bill.typed.size());
    ASSERT_EQ(catcher().classNames(), QStringList({"MyMessageBox"}));
    const QString told = catcher().seen[0].text;
    const QStringList lines = bill.typed.split('\n');
    EXPECT_TRUE(told.startsWith(QString::fromUtf8("Dorvex hat das Eintippen angehalten: Im Vordergrund steht ein "
                                                  "Terminal, wo die Zeilen des Belegs als Befehle ausgeführt werden "
                                                  "könnten. Nicht oder nur zum Teil eingetippt wurden:\n\n– ") +
                                lines.value(typed.count('\n')) + "\n"))
        << told.toStdString();
    EXPECT_EQ(sounds.played, QStringList({"ocr_error.wav"}));

    ASSERT_TRUE(editorHasFocus());
    editor.clear();
    agent.deviceManager()->loadFromFile(bill.file);
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor.toPlainText() == bill.typed; }, 60000))
        << editor.toPlainText().toStdString();
    expectNoShellGotIt(bill.proof, {&terminal});
}
