// The main road on a real X server, real parts only: a QR-bill from a file or from the simulated
// scanner is read by the program and typed with real X11 keystrokes into a text window that holds the
// keyboard focus, the payment software, which runs as a process of its own beside the test. The staged program runs as a process of its own with a settings store
// of its own; the parameter and failure cases run the controller in this process with the real
// keyboard and focus layers.
#include "MainRoadSupport.h"
#include "app/StartNotice.h"

using namespace mainroad;

// File road: a corpus PDF and a corpus PNG named on the command line are typed field by field.
TEST_F(MainRoad, FileNamedOnTheCommandLineIsTyped)
{
    QTemporaryDir home;
    const QProcessEnvironment env = programEnvironment(home);
    for (const QString& name : {QString("set-a/fpdf-qr-minimal-setup.pdf"), QString("set-b/qrbill_ex1.png")}) {
        SCOPED_TRACE(name.toStdString());
        const QString file = kCorpus + "/" + name;
        QString payloadFile = file;
        payloadFile.replace(".pdf", ".payload.txt").replace("qrbill_ex1.png", "qrbill_ex1-png.payload.txt");
        runProgram({file}, env, editorControlText(testsupport::readFile(payloadFile)));
    }
}

// Started from a terminal's shell with a bill's file while the terminal is in front, as the README shows:
// nothing reaches the terminal, whose shell would run the bill's lines as commands once the program ends;
// the program says on standard error where the bill goes, and once the user brings another application
// to the front, the bill is typed there exactly. Later, with the terminal in front again, a slip from the
// scanner is told in a box and not typed; with the payment software in front the next one is typed.
TEST_F(MainRoad, BillIsNeverTypedIntoTheTerminalThatStartedTheProgram)
{
    QTemporaryDir home, feeder, files;
    QProcessEnvironment env = programEnvironment(home);
    env.insert("LD_LIBRARY_PATH", DORVEX_SIM_SCANNER_DIR);
    env.insert("RAVAVIVE_SIM_FEEDER", feeder.path());
    const QString billFile = kCorpus + "/set-b/qrbill_ex1.png";
    const QString bill = editorControlText(testsupport::readFile(kCorpus + "/set-b/qrbill_ex1-png.payload.txt"));
    const QString go = files.filePath("go"), pidFile = files.filePath("pid"), errors = files.filePath("stderr"),
                  typed = files.filePath("typed");
    editor.clear();

    // Whatever the terminal is given goes, key by key, from its input into a file.
    QProcess terminal;
    terminal.setProcessEnvironment(env);
    terminal.start("xterm", {"-title", "terminal", "-e", "sh", "-c",
                             "while [ ! -e \"$1\" ]; do sleep 0.1; done; stty -icanon -echo; "
                             "\"$2\" \"$3\" 2>\"$4\" & echo $! > \"$5\"; exec cat > \"$6\"",
                             "sh", go, testsupport::stageDir() + "/bin/Dorvex", billFile, errors, pidFile, typed});
    ASSERT_TRUE(terminal.waitForStarted(10000));
    struct End
    {
        QProcess& terminal;
        qint64 program = 0;
        ~End()
        {
            if (program > 0 && !processEnded(program))
                ::kill(pid_t(program), SIGKILL);
            terminal.kill();
            terminal.waitForFinished();
        }
    } end{terminal};
    QString terminalWindow;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            terminalWindow =
                xdotool({"search", "--onlyvisible", "--pid", QString::number(terminal.processId())}).section('\n', 0, 0);
            return !terminalWindow.isEmpty();
        },
        10000));
    const auto terminalInFront = [&] {
        if (xkbstate::inputFocus() != terminalWindow.toULong())
            xdotool({"windowactivate", "--sync", terminalWindow});
        return QTest::qWaitFor([&] { return xkbstate::inputFocus() == terminalWindow.toULong(); }, 5000);
    };
    ASSERT_TRUE(terminalInFront());
    QFile(go).open(QIODevice::WriteOnly);

    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(pidFile).size() > 0; }, 10000));
    end.program = testsupport::readFile(pidFile).trimmed().toLongLong();
    ASSERT_GT(end.program, 0);
    // The program's word on where the bill goes, or (were the terminal taken for the payment software)
    // the bill's first keystrokes in the terminal.
    const auto told = [&] {
        return QString::fromLocal8Bit(testsupport::readFile(errors)).contains(QString::fromUtf8("„qrbill_ex1.png“"));
    };
    (void)QTest::qWaitFor([&] { return told() || QFileInfo(typed).size() > 0; }, 30000);
    QTest::qWait(2000);
    EXPECT_TRUE(told()) << testsupport::readFile(errors).toStdString();
    EXPECT_EQ(testsupport::readFile(typed), QByteArray());
    EXPECT_EQ(editor.toPlainText(), "");
    EXPECT_EQ(xkbstate::inputFocus(), terminalWindow.toULong());

    editor.activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor.toPlainText() == bill; }, 60000)) << editor.toPlainText().toStdString();

    // A slip with the terminal in front: the box, nothing typed anywhere.
    ASSERT_TRUE(terminalInFront());
    ASSERT_TRUE(QFile::copy(billFile, feeder.filePath("1.png")));
    QString box;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(box = dialogOf(end.program)).isEmpty(); }, 60000));
    EXPECT_EQ(xdotool({"getwindowname", box}), "Dorvex");
    xdotool({"windowactivate", "--sync", box});
    xdotool({"key", "Return"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogOf(end.program).isEmpty(); }, 10000));
    QTest::qWait(500);
    EXPECT_EQ(testsupport::readFile(typed), QByteArray());
    EXPECT_EQ(editor.toPlainText(), bill);

    ASSERT_TRUE(editorHasFocus());
    ASSERT_TRUE(QFile::copy(billFile, feeder.filePath("2.png")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor.toPlainText() == bill + bill; }, 60000))
        << editor.toPlainText().toStdString();

    EXPECT_TRUE(quitThroughTray(end.program, [&](int ms) {
        return QTest::qWaitFor([&] { return processEnded(end.program); }, ms);
    }));
    EXPECT_EQ(testsupport::readFile(typed), QByteArray());
    EXPECT_EQ(editor.toPlainText(), bill + bill);
}

// A new user's first start with a bill named on the command line: first steps come alone, the user
// picks the payment software with the keyboard and presses Return, and the bill is then typed into the
// application that was in front.
TEST_F(MainRoad, FirstStartWithAFileAsksFirstThenTypesTheBill)
{
    firstStart(testsupport::stageDir() + "/bin/Dorvex", "firststart_firststeps_chosen.png");
}

// The installation tree under folders a user may well have (a home folder named after its user): one
// with letters beyond Latin-1 and one with an umlaut. From each the settings list the payment software
// and a bill named on the command line is typed; beyond Latin-1 also on a new user's first start, and
// from a PDF, which the converter beside the program renders. The program finds its OCR data there too.
TEST_F(MainRoad, InstallationUnderAFolderBeyondLatin1TypesTheBill)
{
    QTemporaryDir installs;
    const struct
    {
        QString folder;
        QString bill;
        QString payload;
    } cases[] = {
        {QString::fromUtf8("inst-\u0141ukasz-\u03a9"), "set-a/fpdf-qr-minimal-setup.pdf",
         "set-a/fpdf-qr-minimal-setup.payload.txt"},
        {QString::fromUtf8("inst-M\u00fcller"), "set-b/qrbill_ex1.png", "set-b/qrbill_ex1-png.payload.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        const QString program = stagedCopy(installs, c.folder);
        ASSERT_FALSE(program.isEmpty());

        catcher().seen.clear();
        QComboBox list;
        SettingsDlg::loadTargets(&list, AppPath(QFileInfo(program).absolutePath() + "/.."));
        QStringList names;
        for (int i = 0; i < list.count(); ++i)
            names << list.itemText(i);
        EXPECT_EQ(names, QStringList({"", "E-Banking Formular", "Texteditor Kontrolle", "Zahlprogramm Klassik"}));
        EXPECT_TRUE(catcher().seen.isEmpty());

        QTemporaryDir home;
        QString log;
        runProgram({kCorpus + "/" + c.bill}, programEnvironment(home),
                   editorControlText(testsupport::readFile(kCorpus + "/" + c.payload)), &log, program);
        EXPECT_FALSE(log.contains("Cannot initialize tesseract")) << log.toStdString();
    }
    firstStart(stagedCopy(installs, QString::fromUtf8("Erste Schritte \u0141\u03a9")), "firststart_beyond_latin1.png");
}

// Scanner road: the simulated ZO40 stands in for the scanner library; the slip in its feeder is
// polled, scanned, searched and typed.
TEST_F(MainRoad, SlipInTheScannerIsTyped)
{
    QTemporaryDir home, feeder;
    QProcessEnvironment env = programEnvironment(home);
    env.insert("LD_LIBRARY_PATH", DORVEX_SIM_SCANNER_DIR);
    env.insert("RAVAVIVE_SIM_FEEDER", feeder.path());
    ASSERT_TRUE(QFile::copy(kCorpus + "/set-b/qrbill_ex1.png", feeder.filePath("slip.png")));
    runProgram({}, env, editorControlText(testsupport::readFile(kCorpus + "/set-b/qrbill_ex1-png.payload.txt")));
    EXPECT_TRUE(QDir(feeder.path()).entryList({"*.png"}).isEmpty());
}

// The same with a VA100 standing in: the program finds it when no ZO40 answers, names it in its log and
// types the bill it scans.
TEST_F(MainRoad, SlipInTheVa100IsTyped)
{
    QTemporaryDir home, feeder;
    QProcessEnvironment env = programEnvironment(home);
    env.insert("LD_LIBRARY_PATH", DORVEX_SIM_SCANNER_DIR);
    env.insert("RAVAVIVE_SIM_FEEDER", feeder.path());
    env.insert("RAVAVIVE_SIM_MODEL", "VA100");
    ASSERT_TRUE(QFile::copy(kCorpus + "/set-b/qrbill_ex1.png", feeder.filePath("slip.png")));
    QString log;
    runProgram({}, env, editorControlText(testsupport::readFile(kCorpus + "/set-b/qrbill_ex1-png.payload.txt")),
               &log);
    EXPECT_TRUE(log.contains("Scanner connected: VA100")) << log.toStdString();
    EXPECT_TRUE(QDir(feeder.path()).entryList({"*.png"}).isEmpty());
}

// Slip 3 is lost in the scanner: its data do not come in time (its first data transfer runs out of time,
// the data still in the unit), or four transfers in a row fail right after the unit drew it in, so that
// the unit does not even answer the reset after it and is dropped and found again, or its image read fails
// and the drain of what is left of its data is cut short by two more failures, or its data come seconds
// after the read gave up, when the next slip is read. Then slip 4 is laid in:
// the whole program on the simulated ZO40 and VA100, typing with the real X11 keyboard. The user gets the
// internal-error box for slip 3 (no sound: that is for the bills handed to the payment software), nothing
// is typed for it, and slip 4 is typed as slip 4, not as the slip before.
TEST_F(MainRoad, SlipAfterASlipLostInTheScannerIsTypedAsItself)
{
    const struct
    {
        const char* model;
        const char* fault;
        QString text;
    } cases[] = {
        {"ZO40", "timeout", QStringLiteral("Ein interner Fehler ist aufgetreten.\nWo: DVDocHandle Code: -4")},
        {"VA100", "timeout", QStringLiteral("Ein interner Fehler ist aufgetreten.\nWo: DVReadImage Code: -2")},
        {"ZO40", "burst", QStringLiteral("Ein interner Fehler ist aufgetreten.\nWo: DVDocHandle Code: -2")},
        {"VA100", "burst", QStringLiteral("Ein interner Fehler ist aufgetreten.\nWo: DVDocHandle Code: -2")},
        {"ZO40", "draincut", QStringLiteral("Ein interner Fehler ist aufgetreten.\nWo: DVDocHandle Code: -4")},
        {"VA100", "draincut", QStringLiteral("Ein interner Fehler ist aufgetreten.\nWo: DVReadImage Code: -2")},
        {"ZO40", "late", QStringLiteral("Ein interner Fehler ist aufgetreten.\nWo: DVDocHandle Code: -4")},
        {"VA100", "late", QStringLiteral("Ein interner Fehler ist aufgetreten.\nWo: DVReadImage Code: -2")},
    };
    const QString slip4 = editorControlText(testsupport::readFile(kCorpus + "/set-b/qrbill_ex1-png.payload.txt"));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + c.fault);
        QTemporaryDir feeder;
        // The simulated unit this test process loads in place of the scanner library sits on the bus while
        // the variable names its feeder.
        qputenv("RAVAVIVE_SIM_FEEDER", feeder.path().toLocal8Bit());
        qputenv("RAVAVIVE_SIM_MODEL", c.model);
        storeChoice(true, "Texteditor Kontrolle");
        QSettings().setValue("Settings/FailSoundEnabled", true);
        DesktopLayers desktop = makeDesktopLayers();
        auto agent = std::make_unique<DorvexAgent>(*desktop.keyboard, *desktop.focus);
        agent->setSoundPlayer(&sounds);
        catcher().seen.clear();
        sounds.played.clear();
        editor.clear();

        // Slip 3: another bill, the payment part of an A4 page as the unit sees it.
        QRcode* code = qrsamples::encodeBytes(qrsamples::billPayload());
        ASSERT_TRUE(qrsamples::a4Page(code, 300)
                        .toImage(false, false)
                        .save(feeder.filePath(QStringLiteral("3.%1.png").arg(c.fault))));
        QRcode_free(code);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !catcher().seen.isEmpty(); }, 30000)) << "no message for slip 3";
        ASSERT_EQ(catcher().classNames(), QStringList({"MyMessageBox"}));
        EXPECT_EQ(catcher().seen[0].text, c.text);
        EXPECT_TRUE(sounds.played.isEmpty()) << "the box alone tells of a slip lost in the scanner";
        QTest::qWait(500);
        EXPECT_EQ(editor.toPlainText(), "") << "typed for slip 3";

        // The user goes back to the payment software and lays in slip 4.
        ASSERT_TRUE(editorHasFocus());
        ASSERT_TRUE(QFile::copy(kCorpus + "/set-b/qrbill_ex1.png", feeder.filePath("4.png")));
        EXPECT_TRUE(QTest::qWaitFor([&] { return editor.toPlainText() == slip4; }, 60000))
            << editor.toPlainText().toStdString();
        QTest::qWait(300); // nothing more arrives
        EXPECT_EQ(editor.toPlainText(), slip4);
        EXPECT_EQ(catcher().seen.size(), 1);
        EXPECT_TRUE(QDir(feeder.path()).entryList({"*.png"}).isEmpty());

        agent.reset();
        qunsetenv("RAVAVIVE_SIM_FEEDER");
        qunsetenv("RAVAVIVE_SIM_MODEL");
    }
}

// The success dialog switched on, the whole program on the simulated ZO40 with the shipped "Texteditor
// Kontrolle", slip after slip: the dialog takes the focus only once the whole bill is in the payment
// software, and after it closed the focus is back there and nothing more arrives.
TEST_F(MainRoad, SuccessDialogShowsOnlyAfterTheWholeBillIsTyped)
{
    QTemporaryDir home, feeder;
    QSettings(home.path() + "/TRAMUNDO AG/Dorvex.conf", QSettings::IniFormat)
        .setValue("Settings/OkImageEnabled", true);
    const QString bill = editorControlText(testsupport::readFile(kCorpus + "/set-b/qrbill_ex1-png.payload.txt"));

    QProcess program;
    startWithScanner(program, home, feeder);
    ASSERT_TRUE(program.waitForStarted(10000));
    struct Stop
    {
        QProcess& program;
        ~Stop()
        {
            if (program.state() != QProcess::NotRunning) {
                program.kill();
                program.waitForFinished();
            }
        }
    } stop{program};
    auto dialogOfProgram = [&] {
        const QString pid = QString::number(program.processId());
        for (const QString& id : xdotool({"search", "--onlyvisible", "--pid", pid}).split('\n'))
            if (!id.isEmpty() && isDialogWindow(id))
                return id;
        return QString();
    };

    const int runs = 5;
    int whole = 0;
    for (int run = 1; run <= runs; ++run) {
        SCOPED_TRACE(run);
        editor.clear();
        ASSERT_TRUE(QTest::qWaitFor([&] { return xkbstate::inputFocus() == editor.winId(); }, 5000));
        ASSERT_TRUE(QFile::copy(kCorpus + "/set-b/qrbill_ex1.png", feeder.filePath(QString("%1.png").arg(run))));
        QString dialog;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !(dialog = dialogOfProgram()).isEmpty(); }, 60000));
        // What the server gave the editor before the dialog took the focus is on its way to this process.
        QTest::qWait(300);
        const QString atDialog = editor.toPlainText();
        EXPECT_EQ(atDialog, bill);
        whole += atDialog == bill;
        EXPECT_EQ(xdotool({"getwindowname", dialog}), "Dorvex QR Code");

        xdotool({"windowactivate", "--sync", dialog});
        xdotool({"key", "Escape"});
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialogOfProgram().isEmpty(); }, 10000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return xkbstate::inputFocus() == editor.winId(); }, 5000))
            << "the focus did not come back";
        QTest::qWait(300);
        EXPECT_EQ(editor.toPlainText(), bill);
        (void)editorHasFocus();
    }
    std::fprintf(stderr, "the bill typed whole before the dialog in %d of %d runs\n", whole, runs);
    EXPECT_TRUE(quitThroughTray(program));
}

// The slip lies turned by 2 degrees in the feeder: the scanner library straightens it, its bill is typed,
// and the scan saved beside it stands upright.
TEST_F(MainRoad, TurnedSlipIsTypedAndSavedUpright)
{
    QTemporaryDir home, feeder;
    QProcessEnvironment env = programEnvironment(home);
    env.insert("LD_LIBRARY_PATH", DORVEX_SIM_SCANNER_DIR);
    env.insert("RAVAVIVE_SIM_FEEDER", feeder.path());
    const QString scans = home.filePath("scans");
    ASSERT_TRUE(QDir().mkpath(scans));
    {
        QSettings store(home.path() + "/TRAMUNDO AG/Dorvex.conf", QSettings::IniFormat);
        store.setValue("Settings/SaveImage", true);
        store.setValue("Settings/ImagePath", scans + "/scan.png");
    }

    // The payment part at 85 % (so the turned slip fits the sensor's height) on the unit's black.
    const QImage bill = QImage(kCorpus + "/set-b/qrbill_ex1.png").convertToFormat(QImage::Format_Grayscale8);
    ASSERT_FALSE(bill.isNull());
    const QSizeF slip(bill.width() * 0.85, bill.height() * 0.85);
    QImage page(int(slip.width()) + 200, 1240, QImage::Format_Grayscale8);
    page.fill(0);
    {
        QPainter painter(&page);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(page.width() / 2.0, page.height() / 2.0);
        painter.rotate(2.0);
        painter.drawImage(QRectF(QPointF(-slip.width() / 2, -slip.height() / 2), slip), bill);
    }
    ASSERT_TRUE(page.save(feeder.filePath("slip.png")));
    runProgram({}, env, editorControlText(testsupport::readFile(kCorpus + "/set-b/qrbill_ex1-png.payload.txt")));

    const QStringList saved = QDir(scans).entryList({"scan*.png"}, QDir::Files);
    ASSERT_EQ(saved.size(), 1);
    const QImage scan = QImage(QDir(scans).filePath(saved.first())).convertToFormat(QImage::Format_Grayscale8);
    ASSERT_FALSE(scan.isNull());
    // The paper's lower and upper edge, column by column over the middle 80 %: each must run along the rows.
    for (const bool lower : {true, false}) {
        double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (int x = scan.width() / 10; x < scan.width() * 9 / 10; x += 4) {
            int y = lower ? scan.height() - 1 : 0;
            while (y >= 0 && y < scan.height() && scan.constScanLine(y)[x] < 128)
                y += lower ? -1 : 1;
            n += 1, sx += x, sy += y, sxx += double(x) * x, sxy += double(x) * y;
        }
        const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
        EXPECT_LT(std::abs(std::atan(slope)) * 180 / M_PI, 0.2) << (lower ? "lower edge" : "upper edge");
    }
}

// A parameter code sets the pause between keystrokes of the next run; a web address is no payment and
// types nothing: the failure box, then the desktop's focus goes back to the text window. A bill read
// while the box is open is dropped with the failure sound; the next one is typed. The web-form script is
// used here: its few fields keep the slow run short.
TEST_F(MainRoad, ParameterCodeAndWebAddress)
{
    QTemporaryDir codes;
    storeChoice(true, "E-Banking Formular");
    QSettings().setValue("Settings/FailSoundEnabled", true);
    DesktopLayers desktop = makeDesktopLayers(); // the real X11 keyboard and focus
    auto agent = std::make_unique<DorvexAgent>(*desktop.keyboard, *desktop.focus);
    agent->setSoundPlayer(&sounds);
    QSignalSpy keys(agent->paramEngine(), &ParamEngine::emitKeyEvent);
    ASSERT_TRUE(editorHasFocus());

    const QString bill = kCorpus + "/set-b/qrbill_ex1.png";
    const QString typed = "CH4431999123000889012\tRobert Schneider AG\t123949.75\t210000000003139471430009017\t"
                          "Instruction of 15.09.2019";
    auto typeBill = [&] {
        editor.clear();
        keys.clear();
        agent->deviceManager()->loadFromFile(bill);
        EXPECT_TRUE(QTest::qWaitFor([&] { return editor.toPlainText() == typed; }, 60000))
            << editor.toPlainText().toStdString();
        return pausesOf(keys);
    };
    const QList<int> before = typeBill();
    EXPECT_FALSE(before.contains(40));

    keys.clear();
    agent->deviceManager()->loadFromFile(codeImage(codes, "params:mindelay=40"));
    EXPECT_EQ(QSettings().value("Params/mindelay").toString(), "40");
    QTest::qWait(100);
    EXPECT_EQ(typedText(keys), "");

    const QList<int> after = typeBill();
    EXPECT_TRUE(after.contains(40));
    EXPECT_NE(after, before);

    // The bill read again while the box is open is dropped with the failure sound: not one keystroke
    // goes to the box, which has the keyboard.
    editor.clear();
    keys.clear();
    catcher().onOpen = [&](QWidget*) {
        agent->deviceManager()->loadFromFile(bill);
        QTest::qWait(200);
        return false;
    };
    agent->deviceManager()->loadFromFile(codeImage(codes, "https://www.example.ch/rechnung"));
    catcher().onOpen = nullptr;
    ASSERT_EQ(catcher().classNames(), QStringList({"MyMessageBox"}));
    EXPECT_EQ(catcher().seen[0].text, agent->paramEngine()->errorText());
    EXPECT_EQ(sounds.played, QStringList({"ocr_error.wav", "ocr_error.wav"}));
    EXPECT_EQ(typedText(keys), "");
    // Asked of the X server: that is where the user's next keystroke goes. This process's own idea of
    // its active window may stay empty after a box that closed as fast as the catcher closes it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return xkbstate::inputFocus() == editor.winId(); }, 5000));
    QTest::qWait(200);
    EXPECT_EQ(editor.toPlainText(), "");
    // The next bill after the box is typed.
    typeBill();
}

// The tray popup grabs the keyboard while it is open: a slip read meanwhile is dropped with the failure
// sound, not one keystroke goes anywhere, and the next slip after the popup closed is typed.
TEST_F(MainRoad, SlipReadWhileTheTrayPopupIsOpenIsDropped)
{
    storeChoice(true, "E-Banking Formular");
    QSettings().setValue("Settings/FailSoundEnabled", true);
    DesktopLayers desktop = makeDesktopLayers(); // the real X11 keyboard and focus
    DorvexAgent agent(*desktop.keyboard, *desktop.focus);
    agent.setSoundPlayer(&sounds);
    ASSERT_TRUE(agent.isTrayMode());
    QSignalSpy keys(agent.paramEngine(), &ParamEngine::emitKeyEvent);
    ASSERT_TRUE(editorHasFocus());
    const QString bill = kCorpus + "/set-b/qrbill_ex1.png";
    const QString typed = "CH4431999123000889012\tRobert Schneider AG\t123949.75\t210000000003139471430009017\t"
                          "Instruction of 15.09.2019";

    editor.clear();
    sounds.played.clear();
    bool seenOpen = false;
    QStringList log;
    QTimer look;
    whenShown(look, [&]() -> QWidget* { return agent.trayMenu(); }, [&] {
        seenOpen = QApplication::activePopupWidget() == agent.trayMenu();
        testsupport::LogCapture capture;
        agent.deviceManager()->loadFromFile(bill);
        log = capture.lines();
        QTest::qWait(200);
        agent.trayMenu()->close();
    });
    agent.activateMenu();
    EXPECT_TRUE(seenOpen);
    EXPECT_EQ(sounds.played, QStringList({"ocr_error.wav"}));
    EXPECT_TRUE(log.contains("Scan result dropped: a menu of the program is open")) << log.join('|').toStdString();
    EXPECT_EQ(typedText(keys), "");
    QTest::qWait(200);
    EXPECT_EQ(editor.toPlainText(), "");

    // The next slip after the popup is typed into the payment software.
    ASSERT_TRUE(editorHasFocus());
    agent.deviceManager()->loadFromFile(bill);
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor.toPlainText() == typed; }, 60000))
        << editor.toPlainText().toStdString();
}

// A click on the tray icon while a slip's bill is being typed: the popup opens once the last keystroke has
// reached the payment software, which gets the whole bill, and the popup none of it. The click comes while
// the unit scans the slip, the pointer already resting on the icon: the program takes it once the bill's
// keystrokes are queued.
TEST_F(MainRoad, TrayPopupOpensOnlyAfterTheBillIsTyped)
{
    QTemporaryDir home, feeder;
    const QString bill = editorControlText(testsupport::readFile(kCorpus + "/set-b/qrbill_ex1-png.payload.txt"));

    QProcess program;
    startWithScanner(program, home, feeder);
    ASSERT_TRUE(program.waitForStarted(10000));
    QRect icon;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            icon = programWindow(program.processId(), [](const QSize& s) { return s.width() <= 64 && s.height() <= 64; });
            return icon.isValid();
        },
        10000));

    editor.clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return xkbstate::inputFocus() == editor.winId(); }, 5000));
    xdotool({"mousemove", QString::number(icon.center().x()), QString::number(icon.center().y())});
    ASSERT_TRUE(QFile::copy(kCorpus + "/set-b/qrbill_ex1.png", feeder.filePath("1.png")));
    ASSERT_TRUE(QFile::copy(kCorpus + "/set-b/qrbill_ex1.png", feeder.filePath("2.png")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(feeder.filePath("2.png")); }, 60000));
    xdotool({"click", "1"});
    TrayMenu2 probe; // the same screen, so the same size as the program's popup
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return programWindow(program.processId(), [&](const QSize& s) { return s == probe.size(); }).isValid(); }, 60000));
    // What the server gave the editor before the popup took the keyboard is on its way to this process.
    QTest::qWait(300);
    EXPECT_EQ(editor.toPlainText(), bill + bill);
    xdotool({"key", "Escape"});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !programWindow(program.processId(), [&](const QSize& s) { return s == probe.size(); }).isValid(); }, 10000));
    QTest::qWait(300);
    EXPECT_EQ(editor.toPlainText(), bill + bill);
    EXPECT_TRUE(quitThroughTray(program));
    if (program.state() != QProcess::NotRunning) {
        program.kill();
        program.waitForFinished();
    }
}

// With a system tray: the icon shows the scanner status, the window stays hidden, the menu bar offers
// settings, scan from file, quit and about; a click on the icon opens the popup (remembering the
// application in front) and a second activation closes it; while a box of the controller is open the
// popup opens disabled.
TEST_F(MainRoad, TrayModeIconAndPopup)
{
    storeChoice(true, "Texteditor Kontrolle");
    DorvexAgent agent(keyboard, focus);
    ASSERT_TRUE(agent.isTrayMode());
    EXPECT_FALSE(agent.isVisible());
    EXPECT_EQ(agent.me(), nullptr);
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed());
    ASSERT_TRUE(agent.trayIcon()->isVisible());
    EXPECT_EQ(agent.modeMenu(), nullptr);
    EXPECT_EQ(agent.helpMenu(), nullptr);
    EXPECT_EQ(agent.fileMenu()->actions(), QList<QAction*>({agent.settingsAction(), agent.scanFileAction(),
                                                            agent.quitAction(), agent.aboutAction()}));
    EXPECT_EQ(agent.quitAction()->shortcut(), QKeySequence("Ctrl+Q"));
    EXPECT_TRUE(agent.settingsAction()->shortcut().isEmpty());
    EXPECT_TRUE(agent.bankActions()[0]->shortcut().isEmpty());

    // Compared premultiplied: a pixmap on the X server keeps its pixels premultiplied, so the glyph's
    // half-transparent edge pixels only match once the file's pixels went through the same rounding.
    auto iconImage = [&] {
        return agent.trayIcon()->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    auto glyphImage = [](const char* path) {
        return QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    EXPECT_EQ(iconImage(), glyphImage(":/Dorvex/images/Disconnected_16.png"));
    agent.handlePenAvailable(true, "SN0000004711");
    EXPECT_EQ(iconImage(), glyphImage(":/Dorvex/images/Orvilink.png"));

    // A real click on the icon. The popup runs its own loop inside the controller's handler of the click,
    // so the look at it comes from a timer that runs meanwhile.
    // Until the panel has embedded the icon, its position is the null point.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return agent.trayIcon()->geometry().isValid() && !agent.trayIcon()->geometry().topLeft().isNull(); },
        10000));
    focus.clearEvents(); // start-up remembered the application in front too
    focus.setFront(55);
    bool seenOpen = false, seenEnabled = false;
    QTimer look;
    whenShown(look, [&]() -> QWidget* { return agent.trayMenu(); }, [&] {
        seenOpen = true;
        seenEnabled = agent.trayMenu()->isEnabled();
        agent.activateMenu(); // the second activation closes it
    });
    QProcess click;
    const QPoint c = agent.trayIcon()->geometry().center();
    click.start("xdotool", {"mousemove", QString::number(c.x()), QString::number(c.y()), "click", "1"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return seenOpen && !agent.trayMenu()->isVisible(); }, 10000));
    EXPECT_TRUE(seenEnabled);
    EXPECT_EQ(focus.events().value(0), (RecordingFocusLayer::Event{RecordingFocusLayer::Event::Remember, 55}));
    click.waitForFinished();

    // While a device message is shown, the popup opens disabled. The box stands in the middle of the
    // screen, not in the corner of the hidden controller window.
    QPoint boxCentre;
    catcher().onOpen = [&](QWidget* box) {
        boxCentre = box->frameGeometry().center();
        // As a user would, the click comes once the box has the focus: while the window manager is still
        // handing it over the application is briefly inactive, and Qt closes every popup then.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == box; }, 10000));
        QTimer::singleShot(100, agent.trayMenu(), [&] {
            seenEnabled = agent.trayMenu()->isEnabled();
            agent.trayMenu()->close();
        });
        agent.activateMenu();
        return false;
    };
    seenEnabled = true;
    agent.handleCriticalMsg("Scanner", "Papierstau");
    EXPECT_EQ(catcher().classNames(), QStringList({"MyMessageBox"}));
    EXPECT_FALSE(seenEnabled);
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_LT((boxCentre - screenCentre).manhattanLength(), 80) << boxCentre.x() << "," << boxCentre.y();
}

// A file named at start while a terminal is in front waits, and says so beside the tray icon: its notice
// stands next to the icon once the panel has placed it (never at the screen's corner), with a close button
// of its own small size, and ends when the bill is typed. Closed by the user, it goes, and the file still
// waits for the payment software.
TEST_F(MainRoad, StartFileNoticeStandsBesideTheTrayIcon)
{
    const QString bill = kCorpus + "/set-b/qrbill_ex1.png";
    const FocusLayer::ProcessSerial terminal = 41;
    for (const bool closedByTheUser : {false, true}) {
        SCOPED_TRACE(closedByTheUser ? "closed by the user" : "ended by the bill");
        storeChoice(true, "Texteditor Kontrolle");
        focus.setFront(terminal);
        focus.setKind(terminal, FocusLayer::Kind::Terminal);
        DorvexAgent agent(keyboard, focus);
        ASSERT_TRUE(agent.isTrayMode());
        QSignalSpy keys(agent.paramEngine(), &ParamEngine::emitKeyEvent);
        agent.scanFileAtStart(bill);
        const StartNotice& notice = agent.startNotice();
        ASSERT_TRUE(QTest::qWaitFor([&] { return notice.isVisible(); }, 10000));
        EXPECT_TRUE(notice.text().contains(QString::fromUtf8("„qrbill_ex1.png“"))) << notice.text().toStdString();
        const QRect icon = agent.trayIcon()->geometry();
        ASSERT_FALSE(icon.topLeft().isNull());
        const QRect placed = notice.frameGeometry();
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // The panel stands at the top: the notice just below the icon, its right edge under the icon's.
        EXPECT_GT(placed.top(), icon.bottom());
        EXPECT_LE(placed.top() - icon.bottom(), 30);
        EXPECT_EQ(placed.right(), std::min(icon.right(), screen.right()));
        EXPECT_TRUE(screen.contains(placed));
        EXPECT_EQ(notice.closeButton()->width(), notice.closeButton()->height());
        EXPECT_LE(notice.closeButton()->width(), placed.height() / 2);
        if (!closedByTheUser) {
            // The corner of the screen with the panel, the icon and the notice, as the user sees it.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(const_cast<StartNotice*>(&notice)));
            QTest::qWait(300);
            const QRect corner = placed.united(icon).adjusted(-20, -4, 4, 20) & screen;
            QGuiApplication::primaryScreen()
                ->grabWindow(0, corner.x(), corner.y(), corner.width(), corner.height())
                .save(testsupport::artifactsDir() + "/startnotice.png");
        }

        if (closedByTheUser) {
            QTest::mouseClick(notice.closeButton(), Qt::LeftButton);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !notice.isVisible(); }, 5000));
            EXPECT_TRUE(agent.startFileWaits());
        }
        focus.setFront(kPaymentSoftware);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !typedText(keys).isEmpty(); }, 10000));
        EXPECT_FALSE(notice.isVisible());
        EXPECT_FALSE(notice.isTelling());
        EXPECT_FALSE(agent.startFileWaits());
    }
}
