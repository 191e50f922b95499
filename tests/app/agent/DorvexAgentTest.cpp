// The controller on the offscreen desktop (no system tray, so the small window with its menu bar):
// what it loads or opens at start, its menus and actions, the scanner status, the commands and the
// dispatch of results to the output engine, with recording keyboard, focus and sound.
#include "AgentTestSupport.h"
#include "reading/DeviceManager.h"
#include "app/FrontWatch.h"
#include "app/ScanDispatcher.h"
#include "app/StartNotice.h"
#include "app/TypingWatch.h"
#include "app/dialogs/SettingsDlg.h"
#include "app/dialogs/TestCenterDlg.h"
#include "tests/reading/PdfSamples.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

namespace {

const QByteArray kEditor = "Texteditor Kontrolle";

QByteArray corpusPayload(const QString& name)
{
    for (const testsupport::QrBillFixture& f : testsupport::qrBillCorpus())
        if (QFileInfo(f.file).fileName() == name)
            return f.payload;
    ADD_FAILURE() << "no corpus file " << name.toStdString();
    return {};
}

// Answers the file picker as a user who types `file` into it; other windows are left to the catcher.
std::function<bool(QWidget*)> picking(const QString& file)
{
    return [file](QWidget* w) {
        auto* picker = qobject_cast<QFileDialog*>(w);
        auto* name = picker ? picker->findChild<QLineEdit*>("fileNameEdit") : nullptr;
        if (!name)
            return false;
        name->setText(file);
        QMetaObject::invokeMethod(picker, "accept");
        return true;
    };
}

QImage glyph(const char* path)
{
    return QPixmap(path).toImage();
}

// A message box stands in the middle of the screen's free area (a wrapped text may still settle its
// height by a pixel or two once the box is placed).
void expectInTheMiddle(const ModalCatcher::Seen& box)
{
    const QPoint middle = QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_LE((box.centre - middle).manhattanLength(), 6) << box.centre.x() << "," << box.centre.y();
}

} // namespace

using Agent = AgentFixture;

// Start-up by the stored state: first use queues the test center and loads nothing; a chosen payment
// software is loaded at once; none chosen queues the settings at the payment-software page; one that the
// configuration lacks is named in a critical box before the settings open there. Without a desktop
// keyboard its box comes first and alone: the first dialog waits until it is closed.
TEST_F(Agent, StartupLoadsTheScriptOrQueuesTheFirstDialog)
{
    struct Case
    {
        bool done;
        QByteArray bank;
        bool keyboard;
        QByteArray loaded;
        QStringList dialogs;
    };
    const QString missing = QString::fromUtf8("Die Zahlungssoftware 'Nirgends Bank' ist in der Konfigurationsdatei "
                                              "nicht vorhanden. Wählen Sie bitte eine gültige Zahlungssoftware aus");
    const QString noKeyboard = QString::fromUtf8("Dorvex kann keine Tastenanschläge an andere Programme senden: Die "
                                                 "Tastatur des Desktops ist nicht erreichbar. Es wird nichts "
                                                 "eingetippt.");
    const QList<Case> cases = {
        {false, kEditor, true, "", {"TestCenterDlg"}},
        {true, kEditor, true, kEditor, {}},
        {true, "", true, "", {"SettingsDlg"}},
        {true, "Nirgends Bank", true, "", {"MyMessageBox", "SettingsDlg"}},
        {false, kEditor, false, "", {"MyMessageBox", "TestCenterDlg"}},
        {true, "", false, "", {"MyMessageBox", "SettingsDlg"}},
        {true, "Nirgends Bank", false, "", {"MyMessageBox", "MyMessageBox", "SettingsDlg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bank.toStdString() + (c.done ? " done" : " first use") + (c.keyboard ? "" : " no keyboard"));
        storeChoice(c.done, c.bank);
        keyboard.setAvailable(c.keyboard);
        DorvexAgent& agent = makeAgent();
        if (c.bank != "Nirgends Bank") {
            EXPECT_EQ(agent.paramEngine()->targetApplication(), c.loaded);
        }
        EXPECT_EQ(agent.paramEngine()->commands().isEmpty(), c.loaded.isEmpty());
        EXPECT_EQ(catcher().classNames(), c.dialogs);
        QStringList boxTexts;
        for (const ModalCatcher::Seen& s : catcher().seen) {
            // The test center takes the scans itself; everything else drops them.
            EXPECT_EQ(s.signalsBlocked, s.className != "TestCenterDlg");
            EXPECT_FALSE(s.actionsEnabled);
            EXPECT_TRUE(s.busy);
            // One box or dialog at a time, never one over the other.
            EXPECT_EQ(s.modalWindows, 1) << s.className.toStdString();
            if (s.className == "SettingsDlg") {
                EXPECT_EQ(s.tab, SettingsDlg::pageOf(SettingsDlg::BankingSection));
            }
            if (s.className == "MyMessageBox") {
                boxTexts << s.text;
                expectInTheMiddle(s);
            }
        }
        QStringList expectedTexts;
        if (c.bank == "Nirgends Bank")
            expectedTexts << missing;
        if (!c.keyboard)
            expectedTexts << noKeyboard;
        EXPECT_EQ(boxTexts, expectedTexts);
        TearDown();
        SetUp();
    }
    keyboard.setAvailable(true);
}

// Without a system tray: the window is shown near the top-left corner (a stored position that does not
// fit is ignored), with three menus and the shortcuts; the sixth payment software takes Ctrl+0.
TEST_F(Agent, MenuBarModeBuildsTheWindowMenusAndShortcuts)
{
    storeChoice(true, kEditor);
    QSettings().setValue("Config/TargetApplication/5", "Zahlprogramm Klassik");
    QSettings().setValue("Window/Position", QPoint(-500, 20));
    DorvexAgent& agent = makeAgent();

    EXPECT_FALSE(agent.isTrayMode());
    EXPECT_TRUE(agent.isVisible());
    EXPECT_EQ(agent.me(), &agent);
    EXPECT_EQ(agent.windowTitle(), "Dorvex");
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(agent.pos(), available.topLeft() + QPoint(3, 3));

    ASSERT_TRUE(agent.fileMenu() && agent.modeMenu() && agent.helpMenu());
    EXPECT_EQ(agent.fileMenu()->title(), "&Ablage");
    EXPECT_EQ(agent.modeMenu()->title(), "&Modus");
    EXPECT_EQ(agent.helpMenu()->title(), "&Hilfe");
    const QList<QAction*> file = agent.fileMenu()->actions();
    ASSERT_EQ(file.size(), 5);
    EXPECT_EQ(file[0], agent.settingsAction());
    EXPECT_EQ(file[1], agent.scanFileAction());
    EXPECT_EQ(file[2], agent.testCenterAction());
    EXPECT_TRUE(file[3]->isSeparator());
    EXPECT_EQ(file[4], agent.quitAction());
    const QList<QAction*> mode = agent.modeMenu()->actions();
    ASSERT_EQ(mode.size(), 8);
    EXPECT_EQ(mode[0], agent.codelineModeAction());
    EXPECT_EQ(mode.mid(2), agent.bankActions());
    EXPECT_EQ(agent.helpMenu()->actions(), QList<QAction*>({agent.helpAction(), agent.aboutAction()}));

    EXPECT_EQ(agent.quitAction()->shortcut(), QKeySequence("Ctrl+Q"));
    EXPECT_EQ(agent.settingsAction()->shortcut(), QKeySequence("Ctrl+E"));
    EXPECT_EQ(agent.testCenterAction()->shortcut(), QKeySequence("Ctrl+T"));
    EXPECT_EQ(agent.helpAction()->shortcut(), QKeySequence("Ctrl+?"));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(agent.bankActions()[i]->shortcut(), QKeySequence(QString("Ctrl+%1").arg((5 + i) % 10)));
    EXPECT_EQ(agent.quitAction()->menuRole(), QAction::QuitRole);
    EXPECT_EQ(agent.settingsAction()->menuRole(), QAction::PreferencesRole);
    EXPECT_EQ(agent.aboutAction()->menuRole(), QAction::AboutRole);
    EXPECT_EQ(agent.aboutAction()->text(), QString::fromUtf8("&Info über Dorvex"));

    // Slot 0 and 5 named, slot 0 active.
    EXPECT_TRUE(agent.bankActions()[0]->isVisible());
    EXPECT_TRUE(agent.bankActions()[0]->isChecked());
    EXPECT_EQ(agent.bankActions()[5]->text(), "Zahlprogramm Klassik");
    EXPECT_TRUE(agent.bankActions()[5]->isVisible());
    EXPECT_FALSE(agent.bankActions()[2]->isVisible());
    EXPECT_FALSE(agent.scanFileAction()->isEnabled());
}

// A stored position inside the screen is used again; the position is stored when the window closes.
TEST_F(Agent, WindowPositionIsKept)
{
    storeChoice(true, kEditor);
    QSettings().setValue("Window/Position", QPoint(200, 150));
    DorvexAgent& agent = makeAgent();
    EXPECT_EQ(agent.pos(), QPoint(200, 150));
    agent.move(260, 170);
    agent.close();
    EXPECT_EQ(QSettings().value("Window/Position").toPoint(), QPoint(260, 170));
    EXPECT_FALSE(QSettings().value("Window/Minimized").toBool());
}

// Scanner arrivals and departures: the signal goes out on the first arrival and the last departure, and
// the status glyph shows whether a scanner is there; a departure before any arrival counts too.
TEST_F(Agent, PenAvailableSequencesGiveSignalsAndGlyphs)
{
    struct Case
    {
        QList<bool> sequence;
        QList<bool> signalled;
        const char* glyph;
    };
    const char* const present = ":/Dorvex/images/Orvilink.png";
    const char* const absent = ":/Dorvex/images/Disconnected_16.png";
    const QList<Case> cases = {
        {{true}, {true}, present},
        {{true, true, false}, {true, true}, present},
        {{true, true, false, false}, {true, true, false}, absent},
        {{false, true}, {false}, absent},
        {{false, true, true}, {false, true}, present},
    };
    for (const Case& c : cases) {
        storeChoice(true, kEditor);
        DorvexAgent& agent = makeAgent();
        EXPECT_EQ(agent.statusLabel()->pixmap(Qt::ReturnByValue).toImage(), glyph(absent));
        QSignalSpy spy(&agent, &DorvexAgent::notifyPenAvailable);
        for (bool yes : c.sequence)
            agent.handlePenAvailable(yes, yes ? QByteArray("SN0000004711") : QByteArray());
        QList<bool> signalled;
        for (const QList<QVariant>& s : spy)
            signalled << s.at(0).toBool();
        EXPECT_EQ(signalled, c.signalled);
        EXPECT_EQ(agent.statusLabel()->pixmap(Qt::ReturnByValue).toImage(), glyph(c.glyph));
        EXPECT_TRUE(agent.scanFileAction()->isEnabled() == c.sequence.contains(true));
        EXPECT_EQ(agent.serialNumber(), c.sequence.last() ? QByteArray("SN0000004711") : QByteArray());
        TearDown();
        SetUp();
    }
}

// The mode actions and the full-area switch: check marks follow the stored values.
TEST_F(Agent, ModeActionsFollowTheStore)
{
    storeChoice(true, kEditor);
    DorvexAgent& agent = makeAgent();
    EXPECT_TRUE(agent.codelineModeAction()->isChecked());
    agent.ibanModeAction()->trigger();
    EXPECT_EQ(agent.settings()->penMode(), Settings::IbanOrQr);
    EXPECT_TRUE(agent.ibanModeAction()->isChecked());
    EXPECT_FALSE(agent.codelineModeAction()->isChecked());
    agent.fullAreaAction()->trigger();
    EXPECT_TRUE(QSettings().value("Settings/IbanFullArea").toBool());
    EXPECT_TRUE(agent.fullAreaAction()->isChecked());
    agent.codelineModeAction()->trigger();
    EXPECT_EQ(agent.settings()->penMode(), Settings::CodelineOrQr);
}

// Choosing another payment software loads its script. The reload shortcut reads the configuration again
// and confirms with the success sound, also when no payment software is chosen (nothing in the file can
// fail then); a chosen one that the configuration lacks gets its box and then the settings at the
// payment-software page at every press, and no sound.
TEST_F(Agent, SwitchingAndReloadingThePaymentSoftware)
{
    storeChoice(true, kEditor);
    QSettings().setValue("Config/TargetApplication/1", "E-Banking Formular");
    QSettings().setValue("Settings/OkSoundEnabled", true);
    QSettings().setValue("Settings/FailSoundEnabled", true);
    DorvexAgent& agent = makeAgent();
    agent.bankActions()[1]->trigger();
    EXPECT_EQ(agent.settings()->currentBank(), 1);
    EXPECT_EQ(agent.paramEngine()->targetApplication(), "E-Banking Formular");
    EXPECT_TRUE(agent.bankActions()[1]->isChecked());
    EXPECT_FALSE(agent.bankActions()[0]->isChecked());

    // The window shortcut, typed into the window.
    QApplication::setActiveWindow(&agent);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&agent));
    const auto pressReload = [&] {
        QTest::keyClick(&agent, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::qWait(30);
    };
    pressReload();
    EXPECT_EQ(sounds.played, QStringList({"ocr_read.wav"}));

    QSettings().setValue("Config/CurrentTargetApplication", 3); // an empty slot
    pressReload();
    EXPECT_EQ(sounds.played, QStringList({"ocr_read.wav", "ocr_read.wav"}));
    EXPECT_TRUE(catcher().seen.isEmpty());

    QSettings().setValue("Config/TargetApplication/3", "Nirgends Bank");
    const QString missing = QString::fromUtf8("Die Zahlungssoftware 'Nirgends Bank' ist in der Konfigurationsdatei "
                                              "nicht vorhanden. Wählen Sie bitte eine gültige Zahlungssoftware aus");
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        pressReload();
        ASSERT_EQ(catcher().seen.size(), 2 * press);
        EXPECT_EQ(catcher().seen[2 * press - 2].className, "MyMessageBox");
        EXPECT_EQ(catcher().seen[2 * press - 2].text, missing);
        // In the middle of the screen, as the same box at start, not over the window in the corner.
        expectInTheMiddle(catcher().seen[2 * press - 2]);
        EXPECT_EQ(catcher().seen[2 * press - 1].className, "SettingsDlg");
        EXPECT_EQ(catcher().seen[2 * press - 1].tab, SettingsDlg::pageOf(SettingsDlg::BankingSection));
        EXPECT_EQ(sounds.played.size(), 2);
        EXPECT_TRUE(agent.settingsAction()->isEnabled());
        EXPECT_FALSE(agent.signalsBlocked());
        agent.activateWindow();
        QApplication::setActiveWindow(&agent);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&agent));
    }
}

// A payment software that the configuration lacked at start is loaded once the configuration has been
// mended and the user chooses it again, from its action or with the settings dialog's OK; it is not
// taken for loaded just because the failed attempt kept its name.
TEST_F(Agent, ChoosingAgainLoadsAPaymentSoftwareThatFailedToLoad)
{
    const QString config =
        QDir(QCoreApplication::applicationDirPath() + "/..").absolutePath() + "/Config/DorvexConfig.cci";
    for (const bool fromSettings : {false, true}) {
        SCOPED_TRACE(fromSettings ? "settings dialog" : "payment-software action");
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray good = file.readAll();
        file.close();
        QByteArray broken = good;
        broken.replace("[" + kEditor + "]", "[" + kEditor + " alt]");
        ASSERT_NE(broken, good);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(broken);
        file.close();

        storeChoice(true, kEditor);
        DorvexAgent& agent = makeAgent();
        ASSERT_EQ(catcher().classNames(), QStringList({"MyMessageBox", "SettingsDlg"}));
        ASSERT_TRUE(agent.paramEngine()->commands().isEmpty());

        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(good);
        file.close();
        if (fromSettings) {
            catcher().onOpen = [](QWidget* w) {
                for (QPushButton* button : w->findChildren<QPushButton*>())
                    if (button->text() == "OK") {
                        button->click();
                        return true;
                    }
                return false;
            };
            agent.settingsAction()->trigger();
        } else {
            agent.bankActions()[0]->trigger();
        }
        EXPECT_EQ(catcher().classNames().size(), fromSettings ? 3 : 2);
        EXPECT_FALSE(agent.paramEngine()->commands().isEmpty());

        const QByteArray payload = corpusPayload("qr-minimal-setup.png");
        agent.handleRecognized(QString::fromUtf8(payload), QImage(), DeviceManager::QrCode);
        QTest::qWait(30);
        EXPECT_EQ(typedText(*events), editorControlText(payload));
        TearDown();
        SetUp();
    }
}

// The settings command runs the dialog modally at the language page with the controller's signals
// blocked and its actions disabled; a slip read meanwhile is dropped, not typed.
TEST_F(Agent, SettingsCommandBlocksAndDropsResults)
{
    storeChoice(true, kEditor);
    DorvexAgent& agent = makeAgent();
    const QByteArray payload = corpusPayload("qr-minimal-setup.png");
    catcher().onOpen = [&](QWidget*) {
        agent.handleRecognized(QString::fromUtf8(payload), QImage(), DeviceManager::QrCode);
        return false;
    };
    agent.settingsAction()->trigger();
    ASSERT_EQ(catcher().classNames(), QStringList({"SettingsDlg"}));
    const ModalCatcher::Seen& s = catcher().seen[0];
    EXPECT_EQ(s.tab, SettingsDlg::pageOf(SettingsDlg::LanguageSection));
    EXPECT_TRUE(s.signalsBlocked);
    EXPECT_FALSE(s.actionsEnabled);
    EXPECT_TRUE(s.busy);
    QTest::qWait(30);
    EXPECT_EQ(typedText(*events), "");
    EXPECT_FALSE(agent.signalsBlocked());
    EXPECT_TRUE(agent.quitAction()->isEnabled());
    EXPECT_FALSE(agent.isBusy());
}

// The file command: nothing before a scanner was seen; then the picker (modal, blocked) and the chosen
// corpus PDF goes through the reader into the engine's key events, after the focus went back to the
// application that was in front.
TEST_F(Agent, ScanFromFileReadsAPdfIntoTheEngine)
{
    storeChoice(true, kEditor);
    DorvexAgent& agent = makeAgent();
    agent.deviceManager()->setPdfConverter(testsupport::stageDir() + "/bin/pdftopng");
    agent.runScanFromFile();
    QTest::qWait(30);
    EXPECT_TRUE(catcher().seen.isEmpty());

    const QString pdf = testsupport::fixture("/qrbills/set-a/fpdf-qr-minimal-setup.pdf");
    // The picker would wait for ever for a file that is not there.
    ASSERT_TRUE(QFileInfo::exists(pdf)) << "the fixture is missing: " << pdf.toStdString();
    const QByteArray payload =
        testsupport::readFile(testsupport::fixture("/qrbills/set-a/fpdf-qr-minimal-setup.payload.txt"));
    agent.handlePenAvailable(true, "SN0000004711");
    DorvexAgent::s_frontProcess = 4242;
    catcher().onOpen = picking(pdf);
    agent.scanFileAction()->trigger();
    ASSERT_EQ(catcher().classNames(), QStringList({"QFileDialog"}));
    EXPECT_TRUE(catcher().seen[0].signalsBlocked);
    EXPECT_FALSE(catcher().seen[0].actionsEnabled);
    EXPECT_EQ(catcher().seen[0].title, "Select File to scan");
    ASSERT_FALSE(focus.events().isEmpty());
    EXPECT_EQ(focus.events().first(), (RecordingFocusLayer::Event{RecordingFocusLayer::Event::Restore, 4242}));
    EXPECT_EQ(typedText(*events), editorControlText(payload));
    EXPECT_TRUE(agent.scanFileAction()->isEnabled());
}

// PDFs through the reader and the real converter, as named at start: a web address on a later page and a
// page too large to render hide no bill, which is typed; a PDF without a code gives its box, with no page
// file left while the box is open, and types nothing; the next PDF is typed.
TEST_F(Agent, PdfFilesTypeTheBillOrSayWhy)
{
    storeChoice(true, kEditor);
    DorvexAgent& agent = makeAgent();
    QTemporaryDir dir;
    const QString args = dir.filePath("args.txt");
    QFile wrapper(dir.filePath("pdftopng"));
    ASSERT_TRUE(wrapper.open(QIODevice::WriteOnly));
    wrapper.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + args.toUtf8() + "'\nexec '" +
                  QString(testsupport::stageDir() + "/bin/pdftopng").toUtf8() + "' \"$@\"\n");
    wrapper.close();
    wrapper.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    agent.deviceManager()->setPdfConverter(wrapper.fileName());
    QStringList leftWhileOpen;
    catcher().onOpen = [&](QWidget*) {
        const QFileInfo root(QString::fromUtf8(testsupport::readFile(args)).split('\n').value(9));
        leftWhileOpen << QDir(root.absolutePath()).entryList(QDir::Files);
        return false;
    };

    const QByteArray bill = corpusPayload("qr-minimal-setup.png");
    ASSERT_FALSE(bill.isEmpty());
    const QString billPdf = dir.filePath("invoice.pdf");
    pdfsamples::writePdf(billPdf, {pdfsamples::CodeAt::PaymentPart, pdfsamples::CodeAt::PaymentPart,
                                   pdfsamples::CodeAt::HugePage},
                         bill, {bill, pdfsamples::kWebAddress});
    agent.scanFileAtStart(billPdf);
    QTest::qWait(30);
    EXPECT_TRUE(catcher().seen.isEmpty());
    EXPECT_EQ(typedText(*events), editorControlText(bill));

    events->clear();
    const QString emptyPdf = dir.filePath("letter.pdf");
    pdfsamples::writePdf(emptyPdf, {pdfsamples::CodeAt::None}, bill);
    agent.scanFileAtStart(emptyPdf);
    ASSERT_EQ(catcher().classNames(), QStringList({"MyMessageBox"}));
    EXPECT_EQ(catcher().seen[0].title, "Read from PDF");
    EXPECT_EQ(catcher().seen[0].text, "no QR code found in 1 pages of PDF");
    EXPECT_TRUE(leftWhileOpen.isEmpty()) << leftWhileOpen.join(' ').toStdString();
    QTest::qWait(30);
    EXPECT_EQ(typedText(*events), "");

    agent.scanFileAtStart(billPdf);
    QTest::qWait(30);
    EXPECT_EQ(catcher().seen.size(), 1);
    EXPECT_EQ(typedText(*events), editorControlText(bill));
}

// A document from outside that holds a bill and a parameter code, on another page or in the payment part's
// window of the bill's page: the bill is typed, without the pauses the code asks for, and the settings stay
// as they were. A document with the parameter code alone still sets it.
TEST_F(Agent, ParameterCodeBesideABillIsNotApplied)
{
    storeChoice(true, kEditor);
    DorvexAgent& agent = makeAgent();
    agent.deviceManager()->setPdfConverter(testsupport::stageDir() + "/bin/pdftopng");
    QTemporaryDir dir;
    const QByteArray bill = corpusPayload("qr-minimal-setup.png");
    ASSERT_FALSE(bill.isEmpty());
    const QByteArray params = "params:\nmindelay=1000";
    using pdfsamples::CodeAt;

    const QString pdf = dir.filePath("invoice.pdf");
    pdfsamples::writePdf(pdf, {CodeAt::PaymentPart, CodeAt::PaymentPart}, bill, {bill, params});
    const QString page = dir.filePath("invoice.png");
    ASSERT_TRUE(qrsamples::pageWithCodes(210, 297, 200, {{params, 67, 297 - 105 + 17, 46}, {bill, 20, 20, 46}})
                    .saveToFile(page.toUtf8().constData()));
    for (const QString& document : {pdf, page}) {
        SCOPED_TRACE(document.toStdString());
        events->clear();
        agent.scanFileAtStart(document);
        QTest::qWait(30);
        EXPECT_TRUE(catcher().seen.isEmpty());
        EXPECT_EQ(typedText(*events), editorControlText(bill));
        EXPECT_FALSE(pausesOf(*events).contains(1000));
        EXPECT_FALSE(QSettings().contains("Params/mindelay"));
    }

    const QString paramsOnly = dir.filePath("settings.pdf");
    pdfsamples::writePdf(paramsOnly, {CodeAt::None, CodeAt::PaymentPart}, params);
    events->clear();
    agent.scanFileAtStart(paramsOnly);
    QTest::qWait(30);
    EXPECT_TRUE(catcher().seen.isEmpty());
    EXPECT_EQ(typedText(*events), "");
    EXPECT_EQ(QSettings().value("Params/mindelay").toString(), "1000");
}

// A QR-bill is typed, and the success sound follows; with the success dialog on, the keystrokes are
// typed first, and the application in front gets the focus back after the dialog.
TEST_F(Agent, QrBillIsTypedWithSoundAndOptionalDialog)
{
    storeChoice(true, kEditor);
    QSettings().setValue("Settings/OkSoundEnabled", true);
    QSettings().setValue("Settings/FailSoundEnabled", true);
    DorvexAgent& agent = makeAgent();
    const QByteArray payload = corpusPayload("qr-minimal-setup.png");

    agent.handleRecognized(QString::fromUtf8(payload), QImage(), DeviceManager::QrCode);
    EXPECT_EQ(sounds.played, QStringList({"ocr_read.wav"}));
    EXPECT_TRUE(catcher().seen.isEmpty());
    QTest::qWait(30);
    EXPECT_EQ(typedText(*events), editorControlText(payload));
    EXPECT_FALSE(keyboard.events().isEmpty());

    events->clear();
    keyboard.clearEvents();
    focus.setFront(77);
    focus.clearEvents();
    QSettings().setValue("Settings/OkImageEnabled", true);
    int postedBeforeDialog = -1;
    catcher().onOpen = [&](QWidget*) {
        postedBeforeDialog = keyboard.events().size();
        return false;
    };
    agent.handleRecognized(QString::fromUtf8(payload), QImage(), DeviceManager::QrCode);
    EXPECT_EQ(catcher().classNames(), QStringList({"QrCodeSuccessDlg"}));
    EXPECT_GT(postedBeforeDialog, 0);
    // The look at the front before typing, then the dialog's remembering and giving back.
    EXPECT_EQ(focus.events(), QVector<RecordingFocusLayer::Event>({{RecordingFocusLayer::Event::Remember, 77},
                                                                   {RecordingFocusLayer::Event::Remember, 77},
                                                                   {RecordingFocusLayer::Event::Restore, 77}}));
}

// Whatever window of ours follows a run waits until the run's keystrokes have been typed and taken by the
// desktop, and so does the sound that comes with it: the success dialog, and the box of a device message
// or of a code the script has no entry for, either coming while the keys of a bill are still queued.
TEST_F(Agent, WindowsAfterARunWaitUntilItsKeysAreTyped)
{
    storeChoice(true, kEditor);
    QSettings().setValue("Settings/OkSoundEnabled", true);
    QSettings().setValue("Settings/FailSoundEnabled", true);
    DorvexAgent& agent = makeAgent();
    struct KeysAtSound : SoundPlayer
    {
        const RecordingKeyboardLayer* keyboard = nullptr;
        QList<int> keys;
        void play(const QString&) override { keys << keyboard->events().size(); }
    } probe;
    probe.keyboard = &keyboard;
    agent.setSoundPlayer(&probe);
    int keysAtWindow = -1;
    catcher().onOpen = [&](QWidget*) {
        keysAtWindow = keyboard.events().size();
        return false;
    };
    const QString bill = QString::fromUtf8(corpusPayload("qr-minimal-setup.png"));

    const struct
    {
        const char* name;
        bool successDialog;
        std::function<void()> next; // right after the bill, its keys still queued
        const char* window;
        bool sound; // with the window
    } cases[] = {
        {"success dialog", true, [] {}, "QrCodeSuccessDlg", true},
        {"device message", false, [&] { agent.handleCriticalMsg("Scanner", "Papierstau"); }, "MyMessageBox", false},
        {"web address", false,
         [&] { agent.handleRecognized("https://www.example.ch/", QImage(), DeviceManager::QrCode); }, "MyMessageBox",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QSettings().setValue("Settings/OkImageEnabled", c.successDialog);
        catcher().seen.clear();
        keyboard.clearEvents();
        probe.keys.clear();
        keysAtWindow = -1;
        agent.handleRecognized(bill, QImage(), DeviceManager::QrCode);
        c.next();
        QTest::qWait(30);
        const int keys = keyboard.events().size();
        ASSERT_GT(keys, 0);
        EXPECT_EQ(catcher().classNames(), QStringList({c.window}));
        EXPECT_EQ(keysAtWindow, keys);
        // The last wait for the desktop is the window's; the ones before came before each key, as the
        // typing watch looks where the next key goes.
        EXPECT_EQ(keyboard.syncs().value(keyboard.syncs().size() - 1), keys);
        if (c.sound) {
            EXPECT_EQ(probe.keys.value(probe.keys.size() - 1), keys);
        }
    }
}

// The failure roads: nothing recognised stays silent; a code the script has no entry for (a web
// address) gives the engine's message between remembering and restoring the front; no payment software
// gives its box, then the settings at the payment-software page, and saves nothing.
TEST_F(Agent, FailureRoads)
{
    QTemporaryDir saveDir;
    storeChoice(true, kEditor);
    QSettings().setValue("Settings/OkSoundEnabled", true);
    QSettings().setValue("Settings/FailSoundEnabled", true);
    QSettings().setValue("Settings/SaveImage", true);
    QSettings().setValue("Settings/ImagePath", saveDir.filePath("scan.png"));
    DorvexAgent& agent = makeAgent();
    QImage page(40, 30, QImage::Format_Grayscale8);
    page.fill(255);

    agent.handleRecognized(QString(), page, DeviceManager::NoCode);
    EXPECT_TRUE(sounds.played.isEmpty());
    EXPECT_TRUE(QDir(saveDir.path()).isEmpty());

    focus.setFront(9);
    agent.handleRecognized("https://www.example.ch/", page, DeviceManager::QrCode);
    EXPECT_EQ(sounds.played, QStringList({"ocr_error.wav"}));
    ASSERT_EQ(catcher().classNames(), QStringList({"MyMessageBox"}));
    EXPECT_EQ(catcher().seen[0].text, agent.paramEngine()->errorText());
    EXPECT_FALSE(catcher().seen[0].text.isEmpty());
    EXPECT_EQ(focus.count(RecordingFocusLayer::Event::Restore), 1);
    EXPECT_EQ(QDir(saveDir.path()).entryList(QDir::Files), QStringList({"scan1.png", "scan1.txt"}));
    QTest::qWait(30);
    EXPECT_EQ(typedText(*events), "");

    // A QR-bill cut short (here after the creditor's address) is refused whole with its message; nothing
    // reaches the keyboard, and the next whole bill is typed.
    const QByteArray bill = corpusPayload("qr-minimal-setup.png");
    sounds.played.clear();
    keyboard.clearEvents();
    agent.handleRecognized(QString::fromUtf8(bill).section('\n', 0, 10), page, DeviceManager::QrCode);
    EXPECT_EQ(sounds.played, QStringList({"ocr_error.wav"}));
    ASSERT_EQ(catcher().classNames(), QStringList({"MyMessageBox", "MyMessageBox"}));
    EXPECT_EQ(catcher().seen[1].text,
              QString::fromUtf8("Der QR Code enthält keine vollständige QR-Rechnung. Es wurde nichts eingegeben."));
    QTest::qWait(30);
    EXPECT_EQ(typedText(*events), "");
    EXPECT_TRUE(keyboard.events().isEmpty());
    agent.handleRecognized(QString::fromUtf8(bill), page, DeviceManager::QrCode);
    QTest::qWait(30);
    EXPECT_EQ(typedText(*events), editorControlText(bill));
    EXPECT_FALSE(keyboard.events().isEmpty());

    // No payment software: a fresh controller with an empty slot (its start opens the settings once).
    sounds.played.clear();
    TearDown();
    SetUp();
    storeChoice(true, "");
    QSettings().setValue("Settings/FailSoundEnabled", true);
    QSettings().setValue("Settings/SaveImage", true);
    QSettings().setValue("Settings/ImagePath", saveDir.filePath("none.png"));
    DorvexAgent& empty = makeAgent();
    empty.handleRecognized(QString::fromUtf8(corpusPayload("qr-minimal-setup.png")), page, DeviceManager::QrCode);
    QTest::qWait(30);
    EXPECT_EQ(sounds.played, QStringList({"ocr_error.wav"}));
    EXPECT_EQ(catcher().classNames(), QStringList({"SettingsDlg", "MyMessageBox", "SettingsDlg"}));
    EXPECT_EQ(catcher().seen[1].text, QString::fromUtf8("Sie haben noch keine Zahlungs-Software ausgewählt. "
                                                        "Wählen Sie bitte Ihre Zahlungs-Software aus"));
    EXPECT_EQ(catcher().seen[2].tab, SettingsDlg::pageOf(SettingsDlg::BankingSection));
    EXPECT_TRUE(QDir(saveDir.path()).entryList({"none*"}).isEmpty());
}

// Without a keyboard to post to, the start says so once, and every slip fails with the same box and
// the failure sound instead of a silent success; parameter codes still apply. Once keys can be posted
// again, the next slip is typed.
TEST_F(Agent, NoKeyboardFailsEveryRunWithItsBox)
{
    const QString noKeyboard = QString::fromUtf8("Dorvex kann keine Tastenanschläge an andere Programme senden: Die "
                                                 "Tastatur des Desktops ist nicht erreichbar. Es wird nichts "
                                                 "eingetippt.");
    storeChoice(true, kEditor);
    QSettings().setValue("Settings/OkSoundEnabled", true);
    QSettings().setValue("Settings/FailSoundEnabled", true);
    keyboard.setAvailable(false);
    DorvexAgent& agent = makeAgent();
    ASSERT_EQ(catcher().classNames(), QStringList({"MyMessageBox"}));
    EXPECT_EQ(catcher().seen[0].text, noKeyboard);

    const QString payload = QString::fromUtf8(corpusPayload("qr-minimal-setup.png"));
    agent.handleRecognized(payload, QImage(), DeviceManager::QrCode);
    QTest::qWait(30);
    EXPECT_EQ(sounds.played, QStringList({"ocr_error.wav"}));
    ASSERT_EQ(catcher().classNames(), QStringList({"MyMessageBox", "MyMessageBox"}));
    EXPECT_EQ(catcher().seen[1].text, noKeyboard);
    EXPECT_EQ(events->count(), 0);
    EXPECT_TRUE(keyboard.events().isEmpty());

    agent.handleRecognized("params:mindelay=7", QImage(), DeviceManager::QrCode);
    EXPECT_EQ(QSettings().value("Params/mindelay").toString(), "7");
    EXPECT_EQ(catcher().seen.size(), 2);

    keyboard.setAvailable(true);
    sounds.played.clear();
    events->clear();
    agent.handleRecognized(payload, QImage(), DeviceManager::QrCode);
    QTest::qWait(30);
    EXPECT_EQ(sounds.played, QStringList({"ocr_read.wav"}));
    EXPECT_EQ(catcher().seen.size(), 2);
    EXPECT_EQ(typedText(*events), editorControlText(corpusPayload("qr-minimal-setup.png")));
}

// A file named at start goes to the application in front only when the typing rule lets it have
// keystrokes. A terminal, whether it started the program or not, the desktop, a window the desktop cannot
// tell about, or none at all: the file waits, the small window says where it will go, and neither the
// program's own window, nor any of those, nor anything while a dialog of the program is open takes it.
// The next application the user brings to the front that takes keystrokes gets the bill, with the focus
// handed to it first, and the notice goes.
TEST_F(Agent, StartFileGoesOnlyToAnApplicationThatTakesKeystrokes)
{
    using Owner = FocusLayer::Owner;
    using Kind = FocusLayer::Kind;
    const QString bill = testsupport::fixture("/qrbills/set-b/qrbill_ex1.png");
    ASSERT_TRUE(QFileInfo::exists(bill)) << "the fixture is missing: " << bill.toStdString();
    const QString typed = editorControlText(
        testsupport::readFile(testsupport::fixture("/qrbills/set-b/qrbill_ex1-png.payload.txt")));
    const FocusLayer::ProcessSerial ownWindow = 99, starter = 41, unknown = 42, terminal = 44, desktop = 45;
    auto describeDesktop = [&] {
        focus.setOwner(ownWindow, Owner::ThisProgram);
        focus.setOwner(starter, Owner::Starter);
        focus.setKind(starter, Kind::Terminal);
        focus.setOwner(unknown, Owner::Unknown);
        focus.setKind(unknown, Kind::Unknown);
        focus.setKind(terminal, Kind::Terminal);
        focus.setKind(desktop, Kind::Desktop);
    };
    const struct
    {
        const char* name;
        FocusLayer::ProcessSerial atStart;
    } cases[] = {
        {"another application", kPaymentSoftware},      {"the terminal that started it", starter},
        {"a terminal that did not start it", terminal}, {"the desktop", desktop},
        {"a window nobody can tell about", unknown},    {"nothing in front", FocusLayer::NoProcess},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        storeChoice(true, kEditor);
        describeDesktop();
        focus.setFront(c.atStart);
        DorvexAgent agent(keyboard, focus);
        agent.setSoundPlayer(&sounds);
        QSignalSpy keys(agent.paramEngine(), &ParamEngine::emitKeyEvent);
        agent.scanFileAtStart(bill);
        QTest::qWait(30);
        if (c.atStart == kPaymentSoftware) {
            EXPECT_EQ(typedText(keys), typed);
            EXPECT_FALSE(agent.startFileWaits());
            EXPECT_TRUE(agent.noticeLabel()->isHidden());
            EXPECT_EQ(focus.events().last(),
                      (RecordingFocusLayer::Event{RecordingFocusLayer::Event::Restore, kPaymentSoftware}));
        } else {
            EXPECT_TRUE(agent.startFileWaits());
            EXPECT_FALSE(agent.noticeLabel()->isHidden());
            EXPECT_TRUE(agent.startNotice().isTelling());
            EXPECT_TRUE(agent.noticeLabel()->text().contains(QString::fromUtf8("„qrbill_ex1.png“")))
                << agent.noticeLabel()->text().toStdString();
            // Every refused window once, after the terminal that started the program; after the others, the
            // program's own window and the one in front at start.
            const QList<FocusLayer::ProcessSerial> fronts =
                c.atStart == starter
                    ? QList<FocusLayer::ProcessSerial>{ownWindow, terminal, desktop, unknown, FocusLayer::NoProcess,
                                                       starter}
                    : QList<FocusLayer::ProcessSerial>{ownWindow, c.atStart};
            for (const FocusLayer::ProcessSerial front : fronts) {
                focus.setFront(front);
                QTest::qWait(2 * FrontWatch::kIntervalMs);
            }
            EXPECT_EQ(typedText(keys), "");
            // The user opens the settings and brings the payment software to the front meanwhile.
            catcher().onOpen = [&](QWidget*) {
                focus.setFront(kPaymentSoftware);
                QTest::qWait(2 * FrontWatch::kIntervalMs);
                return false;
            };
            agent.runSettings();
            catcher().onOpen = nullptr;
            EXPECT_EQ(catcher().classNames(), QStringList({"SettingsDlg"}));
            EXPECT_EQ(typedText(keys), "");
            EXPECT_TRUE(QTest::qWaitFor([&] { return typedText(keys) == typed; }, 5000));
            EXPECT_FALSE(agent.startFileWaits());
            EXPECT_TRUE(agent.noticeLabel()->isHidden());
            EXPECT_FALSE(agent.startNotice().isTelling());
            EXPECT_EQ(DorvexAgent::s_frontProcess, kPaymentSoftware);
            EXPECT_EQ(focus.events().last(),
                      (RecordingFocusLayer::Event{RecordingFocusLayer::Event::Restore, kPaymentSoftware}));
        }
        QTest::qWait(2 * FrontWatch::kIntervalMs);
        EXPECT_EQ(typedText(keys), typed); // once
        TearDown();
        SetUp();
    }
}

// A file named at start that does not exist, or cannot be read (here a folder by a picture's name), is told
// in a box at once, even with a terminal in front, and on a new user's first start as soon as the first
// steps close: it is never announced as waiting, and nothing is typed.
TEST_F(Agent, StartFileThatCannotBeReadIsToldAtOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("ordner.png"));
    const struct
    {
        QString path;
        bool firstStart;
        QString told;
    } cases[] = {
        {dir.filePath("tippfehler.png"), false,
         QString::fromUtf8("Die Datei „tippfehler.png“ gibt es nicht. Es wird nichts eingetippt.")},
        {dir.filePath("ordner.png"), false,
         QString::fromUtf8("Die Datei „ordner.png“ kann nicht gelesen werden. Es wird nichts eingetippt.")},
        {dir.filePath("tippfehler.png"), true,
         QString::fromUtf8("Die Datei „tippfehler.png“ gibt es nicht. Es wird nichts eingetippt.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        storeChoice(!c.firstStart, kEditor);
        focus.setFront(41);
        focus.setKind(41, FocusLayer::Kind::Terminal);
        DorvexAgent agent(keyboard, focus);
        QSignalSpy keys(agent.paramEngine(), &ParamEngine::emitKeyEvent);
        agent.scanFileAtStart(c.path);
        if (c.firstStart) {
            EXPECT_FALSE(agent.startFileWaits());
            EXPECT_TRUE(QTest::qWaitFor([&] { return catcher().seen.size() == 2; }, 5000));
            ASSERT_EQ(catcher().classNames(), QStringList({"TestCenterDlg", "MyMessageBox"}));
            catcher().seen.removeFirst();
        }
        ASSERT_EQ(catcher().classNames(), QStringList({"MyMessageBox"}));
        EXPECT_EQ(catcher().seen[0].text, c.told);
        EXPECT_FALSE(agent.startFileWaits());
        EXPECT_TRUE(agent.noticeLabel()->isHidden());
        focus.setFront(kPaymentSoftware);
        QTest::qWait(2 * FrontWatch::kIntervalMs);
        EXPECT_EQ(typedText(keys), "");
        EXPECT_EQ(catcher().seen.size(), 1);
        TearDown();
        SetUp();
    }
}

// A slip read, or a file picked from the tray, while a window that the typing rule refuses is in front (or
// is the application the picker gives the focus back to): the box says why, the failure sound plays,
// nothing is typed. A parameter code still applies, and once the payment software is in front the next
// slip is typed.
TEST_F(Agent, ReadIntoARefusedWindowIsToldNotTyped)
{
    using Owner = FocusLayer::Owner;
    using Kind = FocusLayer::Kind;
    storeChoice(true, kEditor);
    QSettings().setValue("Settings/OkSoundEnabled", true);
    QSettings().setValue("Settings/FailSoundEnabled", true);
    const FocusLayer::ProcessSerial starter = 41;
    focus.setOwner(starter, Owner::Starter);
    DorvexAgent& agent = makeAgent();
    agent.deviceManager()->setPdfConverter(testsupport::stageDir() + "/bin/pdftopng");
    const QByteArray payload = corpusPayload("qr-minimal-setup.png");
    const QString told = QString::fromUtf8("Der Beleg wurde nicht eingetippt: %1 Klicken Sie in das Eingabefeld Ihrer "
                                           "Zahlungssoftware und lesen Sie den Beleg noch einmal ein.");
    const QString commands = QString::fromUtf8("wo die Zeilen des Belegs als Befehle ausgeführt werden könnten.");
    const struct
    {
        const char* name;
        FocusLayer::ProcessSerial window;
        Owner owner;
        Kind kind;
        QString reason;
    } cases[] = {
        {"the program that started it", starter, Owner::Starter, Kind::Application,
         QString::fromUtf8("Im Vordergrund steht das Fenster, aus dem Dorvex gestartet wurde, ") + commands},
        {"a terminal that did not start it", 44, Owner::OtherApplication, Kind::Terminal,
         QString::fromUtf8("Im Vordergrund steht ein Terminal, ") + commands},
        {"the desktop", 45, Owner::OtherApplication, Kind::Desktop,
         QString::fromUtf8("Im Vordergrund steht der Desktop, kein Programm.")},
        {"a window of the program", 99, Owner::ThisProgram, Kind::Application,
         QString::fromUtf8("Im Vordergrund steht ein Fenster von Dorvex.")},
        {"a window nobody can tell about", 42, Owner::Unknown, Kind::Unknown,
         QString::fromUtf8("Dorvex kann nicht erkennen, zu welchem Programm das Fenster im Vordergrund gehört, und "
                           "tippt darum nichts hinein.")},
        {"a window whose process cannot be looked into", 43, Owner::OtherApplication, Kind::Unknown,
         QString::fromUtf8("Dorvex kann nicht erkennen, zu welchem Programm das Fenster im Vordergrund gehört, und "
                           "tippt darum nichts hinein.")},
        {"no window", FocusLayer::NoProcess, Owner::Unknown, Kind::Unknown,
         QString::fromUtf8("Im Vordergrund steht kein Fenster.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        catcher().seen.clear();
        sounds.played.clear();
        focus.setOwner(c.window, c.owner);
        focus.setKind(c.window, c.kind);
        focus.setFront(c.window);
        agent.handleRecognized(QString::fromUtf8(payload), QImage(), DeviceManager::QrCode);
        ASSERT_EQ(catcher().classNames(), QStringList({"MyMessageBox"}));
        EXPECT_EQ(catcher().seen[0].text, told.arg(c.reason));
        EXPECT_EQ(sounds.played, QStringList({"ocr_error.wav"}));
    }
    focus.setFront(starter);
    agent.handleRecognized("params:mindelay=5", QImage(), DeviceManager::QrCode);
    EXPECT_EQ(QSettings().value("Params/mindelay").toString(), "5");
    QTest::qWait(30);
    EXPECT_EQ(typedText(*events), "");
    EXPECT_TRUE(keyboard.events().isEmpty());

    // The tray's file pick, the terminal remembered in front as the popup opened, the payment software in
    // front as the picker closes.
    const QString pdf = testsupport::fixture("/qrbills/set-a/fpdf-qr-minimal-setup.pdf");
    ASSERT_TRUE(QFileInfo::exists(pdf)) << "the fixture is missing: " << pdf.toStdString();
    catcher().seen.clear();
    agent.handlePenAvailable(true, "SN0000004711");
    DorvexAgent::s_frontProcess = 44;
    focus.setFront(kPaymentSoftware);
    catcher().onOpen = picking(pdf);
    agent.scanFileAction()->trigger();
    catcher().onOpen = nullptr;
    ASSERT_EQ(catcher().classNames(), QStringList({"QFileDialog", "MyMessageBox"}));
    EXPECT_EQ(catcher().seen[1].text, told.arg(cases[1].reason));
    QTest::qWait(30);
    EXPECT_EQ(typedText(*events), "");

    focus.setFront(kPaymentSoftware);
    sounds.played.clear();
    agent.handleRecognized(QString::fromUtf8(payload), QImage(), DeviceManager::QrCode);
    QTest::qWait(30);
    EXPECT_EQ(catcher().seen.size(), 2);
    EXPECT_EQ(sounds.played, QStringList({"ocr_read.wav"}));
    EXPECT_EQ(typedText(*events), editorControlText(payload));
}

// While a bill is being typed, the window it goes to stops taking keystrokes after the fifth line: the user
// clicks into a terminal or into another application, or the rule, asked again before every line, finds a
// terminal in it. Not one key more goes out; the box names the fields not typed, with the failure sound and
// without the success dialog. The next slip, with the payment software in front again, is typed whole.
TEST_F(Agent, TypingStopsWhenItsWindowStopsTakingKeystrokes)
{
    using Kind = FocusLayer::Kind;
    // Lets `click` run once it has posted the `clickAfter`-th press of the Return key.
    struct ClickingKeyboard : RecordingKeyboardLayer
    {
        int returns = 0;
        int clickAfter = 0;
        std::function<void()> click;
        bool post(KeyCode code, bool down, Modifiers flags) override
        {
            const bool posted = RecordingKeyboardLayer::post(code, down, flags);
            if (down && code == namedKeyCode(NamedKey::KeypadEnter) && ++returns == clickAfter && click)
                click();
            return posted;
        }
        int returnsPosted() const
        {
            int n = 0;
            for (const Event& e : events())
                n += e.type == Event::Key && e.down && e.code == namedKeyCode(NamedKey::KeypadEnter);
            return n;
        }
    } clicking;
    storeChoice(true, kEditor);
    QSettings().setValue("Settings/OkImageEnabled", true);
    QSettings().setValue("Settings/OkSoundEnabled", true);
    QSettings().setValue("Settings/FailSoundEnabled", true);
    const FocusLayer::ProcessSerial terminal = 44, other = 46;
    focus.setKind(terminal, Kind::Terminal);
    DorvexAgent agent(clicking, focus);
    agent.setSoundPlayer(&sounds);
    const QByteArray payload = corpusPayload("qrbill_ex1.png");
    const QStringList lines = editorControlText(payload).split('\n');
    const QString terminalReason =
        QString::fromUtf8("Im Vordergrund steht ein Terminal, wo die Zeilen des Belegs als Befehle ausgeführt werden "
                          "könnten.");
    const struct
    {
        const char* name;
        std::function<void()> click;
        QString reason;
    } cases[] = {
        {"a terminal comes to the front", [&] { focus.setFront(terminal); }, terminalReason},
        {"another application comes to the front", [&] { focus.setFront(other); },
         QString::fromUtf8("Ein anderes Fenster kam in den Vordergrund.")},
        {"the window turns out to hold a terminal", [&] { focus.setKind(kPaymentSoftware, Kind::Terminal); },
         terminalReason},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        focus.setFront(kPaymentSoftware);
        focus.setKind(kPaymentSoftware, Kind::Application);
        catcher().seen.clear();
        sounds.played.clear();
        clicking.clearEvents();
        clicking.returns = 0;
        clicking.clickAfter = 5;
        clicking.click = c.click;
        agent.handleRecognized(QString::fromUtf8(payload), QImage(), DeviceManager::QrCode);
        QTest::qWait(30);
        EXPECT_EQ(clicking.returnsPosted(), 5);
        // Nothing but releases after the fifth line's Return: no key of the sixth line.
        const QVector<RecordingKeyboardLayer::Event> posted = clicking.events();
        int lastDown = -1;
        for (int i = 0; i < posted.size(); ++i)
            if (posted[i].type == RecordingKeyboardLayer::Event::Key && posted[i].down)
                lastDown = i;
        ASSERT_GE(lastDown, 0);
        EXPECT_EQ(posted[lastDown].code, RecordingKeyboardLayer::namedKeyCode(KeyboardLayer::NamedKey::KeypadEnter));
        ASSERT_EQ(catcher().classNames(), QStringList({"MyMessageBox"}));
        const QString text = catcher().seen[0].text;
        EXPECT_TRUE(text.startsWith(QString::fromUtf8("Dorvex hat das Eintippen angehalten: ") + c.reason +
                                    QString::fromUtf8(" Nicht oder nur zum Teil eingetippt wurden:\n\n– ") + lines[5] +
                                    QString::fromUtf8("\n– ") + lines[6]))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8("– ") + lines[16] + QString::fromUtf8("\n– … und 17 weitere")))
            << text.toStdString();
        EXPECT_EQ(sounds.played, QStringList({"ocr_error.wav"}));
    }

    focus.setFront(kPaymentSoftware);
    focus.setKind(kPaymentSoftware, Kind::Application);
    catcher().seen.clear();
    sounds.played.clear();
    clicking.clearEvents();
    clicking.click = nullptr;
    agent.handleRecognized(QString::fromUtf8(payload), QImage(), DeviceManager::QrCode);
    QTest::qWait(30);
    EXPECT_EQ(clicking.returnsPosted(), 34);
    EXPECT_EQ(catcher().classNames(), QStringList({"QrCodeSuccessDlg"}));
    EXPECT_EQ(sounds.played, QStringList({"ocr_read.wav"}));
}

// What a stop tells: the fields not typed, whole, the one cut short first; empty fields and the keys
// between them leave nothing; a long list ends with how many more there were.
TEST(TypingWatch, StopTextNamesTheFieldsNotTyped)
{
    const QString head = QString::fromUtf8("Dorvex hat das Eintippen angehalten: Grund. ");
    const QString list = QString::fromUtf8("Nicht oder nur zum Teil eingetippt wurden:\n");
    const QString tail = QString::fromUtf8("\n\nPrüfen Sie, was in Ihrer Zahlungssoftware steht, und lesen Sie den "
                                           "Beleg noch einmal ein.");
    QString fourteen, fourteenTold;
    for (int i = 1; i <= 14; ++i) {
        fourteen += QStringLiteral("Feld %1\t").arg(i);
        if (i <= 12)
            fourteenTold += QString::fromUtf8("\n– Feld %1").arg(i);
    }
    const struct
    {
        QString fieldSoFar;
        QString untyped;
        QString told;
    } cases[] = {
        {"Konto: CH44", "31999\nBetrag: 12.50\n",
         head + list + QString::fromUtf8("\n– Konto: CH4431999\n– Betrag: 12.50") + tail},
        {"", "A\t\t \tB", head + list + QString::fromUtf8("\n– A\n– B") + tail},
        {"Mitteilung: Rechnung 4711", "", head + list + QString::fromUtf8("\n– Mitteilung: Rechnung 4711") + tail},
        {"", "\n\t",
         head + QString::fromUtf8("Die Felder des Belegs sind eingetippt, die Tasten danach (etwa Tabulator oder "
                                  "Eingabe) nicht mehr.")},
        {"", fourteen, head + list + fourteenTold + QString::fromUtf8("\n– … und 2 weitere") + tail},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.untyped.toStdString());
        EXPECT_EQ(TypingWatch::stopText("Grund.", c.fieldSoFar, c.untyped), c.told);
    }
}

// Where the start file's notice stands beside the tray icon: below an icon in the upper half of the screen,
// above one in the lower half, its right edge under the icon's, and always inside the free area.
TEST(StartNotice, StandsBesideTheIconInsideTheFreeArea)
{
    const QSize size(340, 120);
    const struct
    {
        const char* name;
        QRect area;
        QRect icon;
        QPoint at;
    } cases[] = {
        {"panel at the top right", {0, 24, 1280, 696}, {1250, 0, 24, 24}, {934, 28}},
        {"panel at the bottom right", {0, 0, 1280, 696}, {1250, 700, 24, 20}, {934, 576}},
        {"icon at the left edge", {0, 24, 1280, 696}, {0, 0, 24, 24}, {0, 28}},
        {"icon off the free area's right", {0, 24, 1280, 696}, {1300, 0, 24, 24}, {940, 28}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StartNotice::placeBeside(c.icon, size, c.area, 4), c.at) << c.name;
}

// Parameter codes are stored, not typed; "mindelay" applies at once, bounded, and again at every start.
TEST_F(Agent, ParameterCodesAreStoredAndBounded)
{
    storeChoice(true, kEditor);
    QSettings().setValue("Settings/OkSoundEnabled", true);
    DorvexAgent& agent = makeAgent();
    agent.handleRecognized("params:a=1\nb\nc=2=3\n d = 4 \n=5\nmindelay=40", QImage(), DeviceManager::QrCode);
    QSettings store;
    EXPECT_EQ(store.value("Params/a").toString(), "1");
    EXPECT_EQ(store.value("Params/d").toString(), "4");
    EXPECT_EQ(store.value("Params/mindelay").toString(), "40");
    store.beginGroup("Params");
    EXPECT_EQ(store.allKeys(), QStringList({"a", "d", "mindelay"}));
    store.endGroup();
    EXPECT_TRUE(sounds.played.isEmpty());
    QTest::qWait(30);
    EXPECT_EQ(typedText(*events), "");

    // The next run pauses 40 ms between keystrokes.
    events->clear();
    agent.handleRecognized(QString::fromUtf8(corpusPayload("qr-minimal-setup.png")), QImage(), DeviceManager::QrCode);
    QList<int> pauses = pausesOf(*events);
    ASSERT_FALSE(pauses.isEmpty());
    EXPECT_EQ(pauses.first(), 40);

    // "Params:" is no parameter code; it is handed to the script like any other payload.
    events->clear();
    agent.handleRecognized("Params:mindelay=0", QImage(), DeviceManager::QrCode);
    EXPECT_EQ(store.value("Params/mindelay").toString(), "40");

    // An hour per character is cut down to a second, here and at the next start.
    agent.handleRecognized("params:mindelay=3600000", QImage(), DeviceManager::QrCode);
    events->clear();
    agent.setTargetApplication();
    agent.handleRecognized(QString::fromUtf8(corpusPayload("qr-minimal-setup.png")), QImage(), DeviceManager::QrCode);
    pauses = pausesOf(*events);
    ASSERT_FALSE(pauses.isEmpty());
    EXPECT_EQ(pauses.first(), ScanDispatcher::kMaxMinDelay);

    EXPECT_EQ(ScanDispatcher::minDelayOf("abc"), 0);
    EXPECT_EQ(ScanDispatcher::minDelayOf("-5"), 0);
    EXPECT_EQ(ScanDispatcher::minDelayOf("4294967295"), 1000);
    EXPECT_EQ(ScanDispatcher::minDelayOf("99999999999999999999999"), 0);
    EXPECT_EQ(ScanDispatcher::minDelayOf("999"), 999);
}

// Saved scans: the next number comes after every image and text file of the base name already in the
// folder, an unknown format becomes jpg, and nothing existing is overwritten.
TEST_F(Agent, SavedScansAreNumberedAfterImagesAndTexts)
{
    QTemporaryDir dir;
    auto touch = [&](const QString& name) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    };
    // The numbering rule itself is checked on its own (SavedScanTest); here the files it finds.
    touch("scan1.png");
    touch("scan7.png");
    touch("scan12.txt");

    storeChoice(true, kEditor);
    QSettings().setValue("Settings/ImagePath", dir.filePath("scan.PNG"));
    DorvexAgent& agent = makeAgent();
    QImage page(20, 10, QImage::Format_Grayscale8);
    page.fill(0);
    agent.scanDispatcher().saveImage(page, QString::fromUtf8("Zürich"));
    EXPECT_TRUE(QImage(dir.filePath("scan13.png")).size() == page.size());
    EXPECT_EQ(testsupport::readFile(dir.filePath("scan13.txt")), QString::fromUtf8("Zürich").toUtf8());

    // A text without its image (the PDF road may bring none) keeps its number too.
    agent.scanDispatcher().saveImage(QImage(), "no picture");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("scan14.png")));
    EXPECT_EQ(testsupport::readFile(dir.filePath("scan14.txt")), QByteArray("no picture"));
    agent.scanDispatcher().saveImage(page, "next");
    EXPECT_EQ(testsupport::readFile(dir.filePath("scan14.txt")), QByteArray("no picture"));
    EXPECT_EQ(testsupport::readFile(dir.filePath("scan15.txt")), QByteArray("next"));
    EXPECT_EQ(testsupport::readFile(dir.filePath("scan12.txt")), QByteArray("old"));

    QSettings().setValue("Settings/ImagePath", dir.filePath("sub.xyz"));
    agent.scanDispatcher().saveImage(page, "t");
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("sub1.jpg")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("sub1.txt")));
}

// First steps: a slip read meanwhile goes to the test center and is not typed; the chosen payment
// software lands in slot 0, the test center counts as done, and the active slot's script is loaded.
TEST_F(Agent, FirstStepsStoreTheChoiceInSlotZero)
{
    storeChoice(false, "", 2);
    QSettings().setValue("Config/TargetApplication/2", "E-Banking Formular");
    const QByteArray payload = corpusPayload("qr-minimal-setup.png");
    DorvexAgent* agent = nullptr;
    QList<int> typedMeanwhile;
    catcher().onOpen = [&](QWidget* w) {
        auto* dlg = qobject_cast<TestCenterDlg*>(w);
        if (!dlg || !agent)
            return false;
        QSignalSpy engine(agent->paramEngine(), &ParamEngine::emitKeyEvent);
        agent->handleRecognized(QString::fromUtf8(payload), QImage(), DeviceManager::QrCode);
        typedMeanwhile << engine.size();
        dlg->targets()->setCurrentText(QString::fromLatin1(kEditor));
        dlg->handleFertig();
        return true;
    };
    // The test center is queued: it opens once the loop runs, after the controller exists.
    DorvexAgent& built = makeAgent();
    EXPECT_TRUE(catcher().seen.isEmpty() || catcher().classNames() == QStringList({"TestCenterDlg"}));
    agent = &built;
    built.runTestcenterDlg(true);
    ASSERT_EQ(typedMeanwhile, QList<int>({0}));
    EXPECT_TRUE(built.settings()->testCenterDone());
    EXPECT_EQ(built.settings()->bank(0), kEditor);
    EXPECT_EQ(built.settings()->currentBank(), 2);
    EXPECT_EQ(built.paramEngine()->targetApplication(), "E-Banking Formular");
    EXPECT_EQ(built.bankActions()[0]->text(), QString::fromLatin1(kEditor));
    EXPECT_TRUE(built.settingsAction()->isEnabled());

    // Back to the output engine afterwards.
    events->clear();
    built.handleRecognized(QString::fromUtf8(payload), QImage(), DeviceManager::QrCode);
    QTest::qWait(30);
    EXPECT_FALSE(typedText(*events).isEmpty());
}

// The about box runs blocked and shows the version, the configuration file's version and the serial
// number of the scanner last seen.
TEST_F(Agent, AboutBoxShowsTheVersions)
{
    storeChoice(true, kEditor);
    DorvexAgent& agent = makeAgent();
    agent.handlePenAvailable(true, "SN0000004711");
    QString versionLine;
    catcher().onOpen = [&](QWidget* w) {
        for (QLabel* label : w->findChildren<QLabel*>())
            if (label->text().contains("1.7.3"))
                versionLine = label->text();
        return false;
    };
    agent.aboutAction()->trigger();
    ASSERT_EQ(catcher().classNames(), QStringList({"AboutDlg"}));
    EXPECT_TRUE(catcher().seen[0].signalsBlocked);
    EXPECT_FALSE(catcher().seen[0].actionsEnabled);
    EXPECT_TRUE(versionLine.contains("2026.12.1")) << versionLine.toStdString();
    EXPECT_TRUE(versionLine.contains("SN0000004711")) << versionLine.toStdString();
    EXPECT_EQ(DorvexAgent::versionText(), "1.7.3");
}

// The code-line road: a line the script refuses opens the correction dialog, at most three times, each
// failure with its sound; the IBAN road plays its sound only once the run's outcome is known.
TEST_F(Agent, CodelineCorrectionsAndIbanSounds)
{
    storeChoice(true, "Zahlprogramm Klassik");
    QSettings().setValue("Settings/OkSoundEnabled", true);
    QSettings().setValue("Settings/FailSoundEnabled", true);
    DorvexAgent& agent = makeAgent();
    catcher().onOpen = [](QWidget* w) {
        auto* dlg = qobject_cast<QDialog*>(w);
        if (!dlg || QString(w->metaObject()->className()) != "CodelineErrorDlg")
            return false;
        dlg->done(QDialog::Accepted); // "corrected" to the same wrong line
        return true;
    };
    agent.executeScan("0100003949753>12000000000023447894321689+ 07", QImage(), DeviceManager::Codeline);
    EXPECT_EQ(catcher().classNames(), QStringList({"CodelineErrorDlg", "CodelineErrorDlg", "CodelineErrorDlg"}));
    EXPECT_EQ(sounds.played, QStringList({"ocr_error.wav", "ocr_error.wav", "ocr_error.wav", "ocr_error.wav"}));
    for (const ModalCatcher::Seen& s : catcher().seen)
        EXPECT_TRUE(s.signalsBlocked);

    struct SoundAfterRun : SoundPlayer
    {
        QSignalSpy* events;
        QList<int> eventsAtSound;
        void play(const QString&) override { eventsAtSound << events->size(); }
    } probe;
    probe.events = events.get();
    agent.setSoundPlayer(&probe);
    events->clear();
    agent.executeScan("CH4431999123000889012", QImage(), DeviceManager::Iban);
    ASSERT_EQ(probe.eventsAtSound.size(), 1);
    EXPECT_GT(probe.eventsAtSound[0], 0);
    QTest::qWait(30);
    EXPECT_EQ(typedText(*events), "CH4431999123000889012");

    // An empty IBAN: the failure sound and the placeholder dialog.
    probe.eventsAtSound.clear();
    catcher().seen.clear();
    agent.setSoundPlayer(&sounds);
    sounds.played.clear();
    agent.executeScan("", QImage(), DeviceManager::Iban);
    EXPECT_EQ(sounds.played, QStringList({"ocr_error.wav"}));
    EXPECT_EQ(catcher().classNames(), QStringList({"CodelineSuccessDlg"}));
}

// The settings dialog closed with OK after choosing English: the menus and actions speak English, the
// window title stays; closed with Cancel, nothing changes.
TEST_F(Agent, SettingsLanguageChangeRetranslatesMenusAndActions)
{
    storeChoice(true, kEditor);
    DorvexAgent& agent = makeAgent();
    auto chooseEnglish = [](QWidget* w, const char* buttonText) {
        for (QRadioButton* radio : w->findChildren<QRadioButton*>())
            if (radio->text() == "English")
                radio->setChecked(true);
        for (QPushButton* button : w->findChildren<QPushButton*>())
            if (button->text() == buttonText) {
                button->click();
                return true;
            }
        return false;
    };
    catcher().onOpen = [&](QWidget* w) { return chooseEnglish(w, "Abbrechen") || chooseEnglish(w, "Cancel"); };
    agent.settingsAction()->trigger();
    EXPECT_EQ(agent.fileMenu()->title(), "&Ablage");
    EXPECT_EQ(agent.settings()->appLang(), QLocale::German);

    catcher().onOpen = [&](QWidget* w) { return chooseEnglish(w, "OK"); };
    agent.settingsAction()->trigger();
    EXPECT_EQ(catcher().classNames(), QStringList({"SettingsDlg", "SettingsDlg"}));
    EXPECT_EQ(agent.settings()->appLang(), QLocale::English);
    EXPECT_EQ(agent.fileMenu()->title(), "&File");
    EXPECT_EQ(agent.modeMenu()->title(), "&Mode");
    EXPECT_EQ(agent.settingsAction()->text(), "&Settings");
    EXPECT_EQ(agent.codelineModeAction()->text(), "Codeline or QR Code");
    EXPECT_EQ(agent.windowTitle(), "Dorvex");
    agent.settings()->setTranslation(QLocale::German);
}

// A device message is a box of the controller like any other: a slip read while it is open is dropped. The
// box is its only sign; the sounds belong to the slips whose bill went to the payment software, so the one
// failure sound here is the dropped slip's.
TEST_F(Agent, DeviceMessageBoxDropsResults)
{
    storeChoice(true, kEditor);
    QSettings().setValue("Settings/FailSoundEnabled", true);
    DorvexAgent& agent = makeAgent();
    const QByteArray payload = corpusPayload("qr-minimal-setup.png");
    catcher().onOpen = [&](QWidget*) {
        agent.handleRecognized(QString::fromUtf8(payload), QImage(), DeviceManager::QrCode);
        return false;
    };
    agent.handleCriticalMsg("Scanner", "Papierstau");
    ASSERT_EQ(catcher().classNames(), QStringList({"MyMessageBox"}));
    EXPECT_EQ(catcher().seen[0].title, "Scanner");
    EXPECT_EQ(catcher().seen[0].text, "Papierstau");
    EXPECT_TRUE(catcher().seen[0].signalsBlocked);
    EXPECT_TRUE(catcher().seen[0].busy);
    EXPECT_EQ(sounds.played, QStringList({"ocr_error.wav"})) << "the dropped slip's";
    QTest::qWait(30);
    EXPECT_EQ(typedText(*events), "");
    EXPECT_FALSE(agent.signalsBlocked());
}

// A slip read while a dialog or box of ours is open is dropped, so that no keystroke lands in our own
// window, but not without a sign: the failure sound (when the settings switch it on) and a line in the
// log. The next slip after the window has closed is typed.
TEST_F(Agent, SlipReadWhileADialogIsOpenIsDroppedWithTheFailureSound)
{
    const QString bill = testsupport::fixture("/qrbills/set-b/qrbill_ex1.png");
    const QString typedBill = editorControlText(
        testsupport::readFile(testsupport::fixture("/qrbills/set-b/qrbill_ex1-png.payload.txt")));
    storeChoice(true, kEditor);
    DorvexAgent& agent = makeAgent();
    struct Case
    {
        const char* name;
        std::function<void()> open; // opens the window; the slip is read while it is open
        QString window;
        bool failSound;
        bool successDialog;
        QStringList sounds; // of the whole case
        QString typed;      // by the command that opened the window
    };
    const QString error = "ocr_error.wav", success = "ocr_read.wav";
    const Case cases[] = {
        {"device message", [&] { agent.handleCriticalMsg("Scanner", "Papierstau"); }, "MyMessageBox", true, false,
         {error}, {}},
        {"settings", [&] { agent.settingsAction()->trigger(); }, "SettingsDlg", true, false, {error}, {}},
        {"about box", [&] { agent.aboutAction()->trigger(); }, "AboutDlg", true, false, {error}, {}},
        {"script error of the slip before",
         [&] { agent.handleRecognized("https://www.example.ch/", QImage(), DeviceManager::QrCode); }, "MyMessageBox",
         true, false, {error, error}, {}},
        {"success dialog of the slip before",
         [&] { agent.deviceManager()->loadFromFile(bill); }, "QrCodeSuccessDlg", true, true, {success, error},
         typedBill},
        {"failure sound switched off", [&] { agent.settingsAction()->trigger(); }, "SettingsDlg", false, false, {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QSettings().setValue("Settings/OkSoundEnabled", true);
        QSettings().setValue("Settings/FailSoundEnabled", c.failSound);
        QSettings().setValue("Settings/OkImageEnabled", c.successDialog);
        catcher().seen.clear();
        sounds.played.clear();
        events->clear();
        int eventsBefore = -1, eventsAfter = -1;
        QStringList log;
        catcher().onOpen = [&](QWidget*) {
            eventsBefore = events->size();
            testsupport::LogCapture capture;
            agent.deviceManager()->loadFromFile(bill);
            log = capture.lines();
            QTest::qWait(30);
            eventsAfter = events->size();
            return false;
        };
        c.open();
        catcher().onOpen = nullptr;
        ASSERT_EQ(catcher().classNames(), QStringList({c.window}));
        EXPECT_TRUE(catcher().seen[0].signalsBlocked);
        EXPECT_EQ(eventsAfter, eventsBefore); // nothing of the dropped slip
        EXPECT_EQ(sounds.played, c.sounds);
        EXPECT_TRUE(log.contains("Scan result dropped: a dialog of the program is open")) << log.join('|').toStdString();
        QTest::qWait(30);
        EXPECT_EQ(typedText(*events), c.typed);

        QSettings().setValue("Settings/OkImageEnabled", false);
        events->clear();
        agent.deviceManager()->loadFromFile(bill);
        QTest::qWait(30);
        EXPECT_EQ(typedText(*events), typedBill);
        EXPECT_EQ(catcher().seen.size(), 1);
    }
}

// An open menu of ours grabs the keyboard: a slip read meanwhile would be typed into the menu, whose
// entries answer to letters, so it is dropped with the failure sound; the next slip after the menu
// closed is typed. (The tray popup, which exists only with a tray, is the main road's case.)
TEST_F(Agent, SlipReadWhileAMenuIsOpenIsDroppedWithTheFailureSound)
{
    const QString bill = testsupport::fixture("/qrbills/set-b/qrbill_ex1.png");
    const QString typedBill = editorControlText(
        testsupport::readFile(testsupport::fixture("/qrbills/set-b/qrbill_ex1-png.payload.txt")));
    storeChoice(true, kEditor);
    QSettings().setValue("Settings/FailSoundEnabled", true);
    QSettings().setValue("Settings/OkImageEnabled", false);
    DorvexAgent& agent = makeAgent();
    ASSERT_FALSE(agent.isTrayMode());
    QMenu* menu = agent.fileMenu();
    bool seenOpen = false;
    int eventsWhileOpen = -1;
    QStringList log;
    QTimer look;
    whenShown(look, [&]() -> QWidget* { return menu; }, [&] {
        seenOpen = QApplication::activePopupWidget() == menu;
        testsupport::LogCapture capture;
        agent.deviceManager()->loadFromFile(bill);
        log = capture.lines();
        QTest::qWait(30);
        eventsWhileOpen = events->size();
        menu->close();
    });
    sounds.played.clear();
    events->clear();
    menu->exec(QPoint(100, 100));
    ASSERT_TRUE(seenOpen);
    EXPECT_EQ(eventsWhileOpen, 0);
    EXPECT_EQ(sounds.played, QStringList({"ocr_error.wav"}));
    EXPECT_TRUE(log.contains("Scan result dropped: a menu of the program is open")) << log.join('|').toStdString();
    EXPECT_TRUE(catcher().seen.isEmpty());

    events->clear();
    agent.deviceManager()->loadFromFile(bill);
    QTest::qWait(30);
    EXPECT_EQ(typedText(*events), typedBill);
}

// First start with a file named on the command line: the first dialogs come first and one at a time;
// the file is read after the last of them, into the payment software chosen there, which gets the focus
// back from the program's own window. A payment software that the configuration lists but holds no
// section for is named in its box and the settings follow; the file waits for them, and for the next
// box and settings when the one chosen there has no section either, and is typed with the usable one
// chosen at last. First steps cancelled, the file is read and gives the box about the missing payment
// software; it then waits for the settings that follow the box and is typed into the software chosen
// there; cancelled there too, nothing is typed and nothing more opens.
TEST_F(Agent, StartFileIsReadAfterTheFirstDialog)
{
    const QString bill = testsupport::fixture("/qrbills/set-b/qrbill_ex1.png");
    // Each case would wait out its time for keys that a missing file never gives.
    ASSERT_TRUE(QFileInfo::exists(bill)) << "the fixture is missing: " << bill.toStdString();
    const QByteArray payload =
        testsupport::readFile(testsupport::fixture("/qrbills/set-b/qrbill_ex1-png.payload.txt"));
    const QString noSoftware = QString::fromUtf8("Sie haben noch keine Zahlungs-Software ausgewählt. Wählen Sie bitte "
                                                 "Ihre Zahlungs-Software aus");
    // Payment software that the configuration offers but holds no section for.
    const QByteArray listedOnly = "Nirgends Bank", alsoListedOnly = "Nirgends Zahlprogramm";
    const auto missing = [](const QByteArray& name) {
        return QString::fromUtf8("Die Zahlungssoftware '%1' ist in der Konfigurationsdatei nicht vorhanden. Wählen "
                                 "Sie bitte eine gültige Zahlungssoftware aus")
            .arg(QString::fromLatin1(name));
    };
    struct Case
    {
        const char* name;
        QByteArray firstSteps;       // chosen in first steps; empty: cancelled there
        QList<QByteArray> settings;  // chosen in the settings, one each time they open; none left: cancelled
        QStringList dialogs;
        QStringList boxTexts;
        bool typed;
    };
    const QString box = "MyMessageBox", settings = "SettingsDlg", firstSteps = "TestCenterDlg";
    const Case cases[] = {
        {"chosen", kEditor, {}, {firstSteps}, {}, true},
        {"cancelled", "", {}, {firstSteps, box, settings}, {noSoftware}, false},
        {"cancelled, then chosen in the settings that the box opens", "", {kEditor}, {firstSteps, box, settings},
         {noSoftware}, true},
        {"cancelled, then one listed without a section, then a usable one",
         "",
         {listedOnly, kEditor},
         {firstSteps, box, settings, box, settings},
         {noSoftware, missing(listedOnly)},
         true},
        {"listed without a section, then a usable one in the settings",
         listedOnly,
         {kEditor},
         {firstSteps, box, settings},
         {missing(listedOnly)},
         true},
        {"listed without a section, then another one, then a usable one",
         listedOnly,
         {alsoListedOnly, kEditor},
         {firstSteps, box, settings, box, settings},
         {missing(listedOnly), missing(alsoListedOnly)},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString config =
            QDir(QCoreApplication::applicationDirPath() + "/..").absolutePath() + "/Config/DorvexConfig.cci";
        QByteArray text = testsupport::readFile(config);
        text.replace("[KREDITOR_MAC]\n", "[KREDITOR_MAC]\n" + listedOnly + "\n" + alsoListedOnly + "\n");
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();

        storeChoice(false, "");
        int shownAtOnce = 0; // the most dialogs and boxes on the screen at one time
        QList<QByteArray> settingsChoices = c.settings;
        catcher().onOpen = [&](QWidget* w) {
            int shown = 0;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (qobject_cast<QDialog*>(top) && top->isVisible())
                    ++shown;
            shownAtOnce = std::max(shownAtOnce, shown);
            if (auto* dlg = qobject_cast<TestCenterDlg*>(w)) {
                if (c.firstSteps.isEmpty())
                    return false;
                dlg->targets()->setCurrentText(QString::fromLatin1(c.firstSteps));
                dlg->handleFertig();
                return true;
            }
            if (auto* dlg = qobject_cast<SettingsDlg*>(w)) {
                if (settingsChoices.isEmpty())
                    return false;
                QComboBox* row = dlg->bankBoxes()[0];
                const int index = row->findText(QString::fromLatin1(settingsChoices.takeFirst()));
                row->setCurrentIndex(index);
                emit row->activated(index);
                dlg->onAccepted();
                return true;
            }
            return false;
        };
        {
            focus.setFront(71); // in front when the program starts
            DorvexAgent agent(keyboard, focus);
            agent.setSoundPlayer(&sounds);
            QSignalSpy keys(agent.paramEngine(), &ParamEngine::emitKeyEvent);
            focus.setFront(99); // the program's own window took the focus as it appeared
            agent.scanFileAtStart(bill);
            EXPECT_EQ(keys.size(), 0); // nothing before the first dialog has run
            EXPECT_TRUE(QTest::qWaitFor([&] { return catcher().seen.size() >= c.dialogs.size(); }, 10000));
            if (c.typed) {
                EXPECT_TRUE(QTest::qWaitFor([&] { return typedText(keys) == editorControlText(payload); }, 10000));
            }
            QTest::qWait(200); // nothing more opens, nothing more is typed
            EXPECT_EQ(catcher().classNames(), c.dialogs);
            EXPECT_EQ(shownAtOnce, 1);
            QStringList boxTexts;
            for (const ModalCatcher::Seen& s : catcher().seen)
                if (s.className == box)
                    boxTexts << s.text;
            EXPECT_EQ(boxTexts, c.boxTexts);
            EXPECT_EQ(typedText(keys), c.typed ? editorControlText(payload) : QString());
            if (c.typed) {
                // The keystrokes go to the application that was in front when the program started.
                EXPECT_EQ(focus.events().last(), (RecordingFocusLayer::Event{RecordingFocusLayer::Event::Restore, 71}));
                EXPECT_EQ(agent.settings()->currentBankName(), kEditor);
            }
        }
        TearDown();
        SetUp();
    }
}

// A stored payment software that the configuration no longer lists is reported once per start on the
// loads the program starts itself: the settings closed with OK and the name unchanged keep it, and neither
// the box nor the settings return. The reload shortcut, which the user presses to load it, says so again.
TEST_F(Agent, MissingPaymentSoftwareIsReportedOncePerStart)
{
    storeChoice(true, "Nirgends Bank");
    catcher().onOpen = [&](QWidget* w) {
        if (auto* dlg = qobject_cast<SettingsDlg*>(w)) {
            dlg->onAccepted();
            return true;
        }
        return false;
    };
    DorvexAgent& agent = makeAgent();
    QTest::qWait(200);
    EXPECT_EQ(catcher().classNames(), QStringList({"MyMessageBox", "SettingsDlg"}));
    EXPECT_EQ(agent.settings()->currentBankName(), "Nirgends Bank");
    agent.settingsAction()->trigger();
    QTest::qWait(100);
    EXPECT_EQ(catcher().classNames(), QStringList({"MyMessageBox", "SettingsDlg", "SettingsDlg"}));
    agent.notifyConfigChanged();
    QTest::qWait(100);
    EXPECT_EQ(catcher().classNames(),
              QStringList({"MyMessageBox", "SettingsDlg", "SettingsDlg", "MyMessageBox", "SettingsDlg"}));
    EXPECT_TRUE(sounds.played.isEmpty());
}
