#include "DorvexAgent.h"

#include "app/dialogs/AboutDlg.h"
#include "FirstDialogs.h"
#include "services/AppPath.h"
#include "reading/DeviceManager.h"
#include "output/IniFileParser.h"
#include "output/KeyTransmitter.h"
#include "services/MyMessageBox.h"
#include "output/ParamEngine.h"
#include "ScanDispatcher.h"
#include "services/Settings.h"
#include "app/dialogs/SettingsDlg.h"
#include "SoundPlayer.h"
#include "StartFile.h"
#include "app/dialogs/TestCenterDlg.h"
#include "TrayMenu2.h"
#include "TypingWatch.h"
#include "UpdateChecker.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QCursor>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QShortcut>
#include <QTimerEvent>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <functional>

const QString s_versionPostfix;

DorvexAgent* DorvexAgent::s_instance = nullptr;
FocusLayer::ProcessSerial DorvexAgent::s_frontProcess = FocusLayer::NoProcess;

namespace {

const char* const kStatusDisconnected = ":/Dorvex/images/Disconnected_16.png";
const char* const kStatusPresent = ":/Dorvex/images/Orvilink.png";
const char* const kStatusOtherMode = ":/Dorvex/images/Connected_16.png";

const QString kMinDelay = QStringLiteral("mindelay");

} // namespace

QString DorvexAgent::versionText()
{
    return QStringLiteral("%1.%2.%3%4")
        .arg(s_versionMajor)
        .arg(s_versionMinor)
        .arg(s_versionBuild)
        .arg(s_versionPostfix);
}

DorvexAgent::Blocked::Blocked(DorvexAgent* agent) : d_agent(agent)
{
    if (d_agent->d_blockDepth++ == 0)
        d_agent->enableAll(false);
    d_wasBlocked = d_agent->blockSignals(true);
}

DorvexAgent::Blocked::~Blocked()
{
    d_agent->blockSignals(d_wasBlocked);
    if (--d_agent->d_blockDepth == 0)
        d_agent->enableAll(true);
}

template <typename Run> auto DorvexAgent::modal(Run run) -> decltype(run())
{
    // A window of ours that took the focus while keystrokes are still queued would get them, and the
    // payment software would miss them.
    awaitTyping();
    // No box or dialog of ours may receive a slip's keystrokes: results arriving while one is open are
    // dropped, whichever command opened it.
    Blocked blocked(this);
    struct Busy
    {
        bool& flag;
        bool was;
        explicit Busy(bool& f) : flag(f), was(f) { flag = true; }
        ~Busy() { flag = was; }
    } busy(d_busy);
    return run();
}

template <typename Run> auto DorvexAgent::inFront(Run run) -> decltype(run())
{
    rememberFront();
    raise();
    struct Restore
    {
        DorvexAgent* agent;
        ~Restore() { agent->restoreFront(); }
    } restore{this};
    return modal(run);
}

DorvexAgent::DorvexAgent(KeyboardLayer& keyboard, FocusLayer& focus)
    : QMainWindow(nullptr), d_focus(&focus), d_rule(focus)
{
    s_instance = this;
    d_ownSoundPlayer = std::make_unique<SoundPlayer>();

    d_trayMode = QSystemTrayIcon::isSystemTrayAvailable();

    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint);
    // The settings, and with them the translation tables, come later: the title keeps its source text.
    setWindowTitle(tr("Dorvex"));

    d_paramEngine = new ParamEngine(this);
    d_keyTransmitter = new KeyTransmitter(keyboard, this);
    d_updateChecker = new UpdateChecker(this);
    // Queued: the engine's run returns first, and the event loop then types one key event at a time.
    connect(d_paramEngine, &ParamEngine::emitKeyEvent, d_keyTransmitter, &KeyTransmitter::transmitKeyEvent,
            Qt::QueuedConnection);
    connect(d_paramEngine, &ParamEngine::emitClipboard, d_keyTransmitter, &KeyTransmitter::transmitClipboard,
            Qt::QueuedConnection);
    d_typingWatch = new TypingWatch(focus, d_rule, *d_keyTransmitter, this);
    connect(this, &DorvexAgent::notifyScan, this, &DorvexAgent::executeScan);

    d_settings = new Settings(this);
    d_deviceManager = new DeviceManager(d_settings, this);
    d_firstDialogs = new FirstDialogs(this);
    connect(d_firstDialogs, &FirstDialogs::allClosed, this, &DorvexAgent::readStartFile);
    DialogHost& host = *this;
    d_dispatcher = std::make_unique<ScanDispatcher>(*d_paramEngine, *d_settings, host, *d_ownSoundPlayer);
    // Told once the transmitter has dropped the rest, outside its loop.
    connect(
        d_typingWatch, &TypingWatch::typingStopped, this,
        [this](const QString& text) { d_dispatcher->reportTypingStopped(text); }, Qt::QueuedConnection);

    auto* central = new QWidget;
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(3, 3, 3, 3);
    column->setSpacing(3);
    d_logoLabel = new QLabel;
    d_logoLabel->setPixmap(QPixmap(":/Dorvex/images/logo_vortline.png"));
    d_logoLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(d_logoLabel);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    d_statusLabel = new QLabel;
    d_statusLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    d_statusLabel->setLineWidth(1);
    d_statusLabel->setPixmap(QPixmap(kStatusDisconnected));
    d_progressBar = new QProgressBar;
    d_progressBar->setTextVisible(false);
    d_progressBar->setRange(0, 99);
    row->addWidget(d_statusLabel);
    row->addWidget(d_progressBar);
    column->addLayout(row);
    d_noticeLabel = new QLabel;
    d_noticeLabel->setWordWrap(true);
    d_noticeLabel->hide();
    column->addWidget(d_noticeLabel);

    createActions();
    if (d_trayMode) {
        createSystray();
        QApplication::setQuitOnLastWindowClosed(false);
    } else {
        createMenus();
    }
    renameMenus();
    renameActions();
    updateBanken();
    setCentralWidget(central);

    // The first dialog opens once the event loop runs, after start-up has finished. A file named on
    // the command line waits for it: its keystrokes need the payment software the user picks there.
    if (!d_settings->testCenterDone())
        d_firstDialogs->queue([this] { runTestcenterDlg(true); });
    else if (!d_settings->currentBankName().isEmpty())
        setTargetApplication();
    else
        d_firstDialogs->queue([this] { runSettingsDlg(SettingsDlg::BankingSection); });

    auto* reload = new QShortcut(QKeySequence(tr("CTRL+SHIFT+R")), this);
    connect(reload, &QShortcut::activated, this, &DorvexAgent::notifyConfigChanged);

    // The application the user started us from, taken before our window (or a first dialog) takes the
    // focus from it: a file named on the command line is typed there.
    rememberFront();
    if (!d_trayMode)
        placeWindow();
    d_startFile = new StartFile(
        focus, d_rule, host,
        [this] {
            return !d_busy && d_blockDepth == 0 && d_firstDialogs->pending() == 0 &&
                   !d_keyTransmitter->isPerforming() && !QApplication::activeModalWidget() &&
                   !QApplication::activePopupWidget();
        },
        d_trayIcon, d_noticeLabel, this, this);
    connect(d_startFile, &StartFile::due, this, [this](const QString& path, FocusLayer::ProcessSerial target) {
        s_frontProcess = target;
        d_startFileReading = path;
        readIntoFront([&] { d_deviceManager->loadFromFile(path); });
        d_startFileReading.clear();
    });

    updatePenMode();

    connect(d_deviceManager, &DeviceManager::sigCriticalMsg, this, &DorvexAgent::handleCriticalMsg);
    connect(d_deviceManager, &DeviceManager::sigDeviceAvailable, this, &DorvexAgent::handlePenAvailable);
    connect(d_deviceManager, &DeviceManager::sigRecognized, this, &DorvexAgent::handleRecognized);
    connect(d_deviceManager, &DeviceManager::sigScanStartStop, this, &DorvexAgent::handleScanning);

    if (!d_deviceManager->initialize()) {
        d_busy = true;
        MyMessageBox::critical(dialogParent(), tr("Dorvex"), d_deviceManager->errorText());
        d_busy = false;
    }
    if (!d_keyTransmitter->canType())
        reportNoKeyboard();

    // The boxes above run loops of their own, which would open a queued first dialog over them: the
    // first dialogs go out only now that every box of the construction is closed.
    d_firstDialogs->release();
}

void DorvexAgent::scanFileAtStart(const QString& path)
{
    d_startFile->name(path);
    readStartFile();
}

template <typename Read> void DorvexAgent::readIntoFront(Read read)
{
    d_readTarget = restoreFront() ? s_frontProcess : FocusLayer::NoProcess;
    read();
    d_readTarget = FocusLayer::NoProcess;
}

bool DorvexAgent::startFileWaits() const
{
    return d_startFile->waits();
}

const StartNotice& DorvexAgent::startNotice() const
{
    return d_startFile->notice();
}

void DorvexAgent::readStartFile()
{
    if (d_firstDialogs->pending() == 0)
        d_startFile->readInto(s_frontProcess);
}

DorvexAgent::~DorvexAgent()
{
    delete d_trayMenu;
    d_trayMenu = nullptr;
    d_deviceManager->uninitialize();
    // The transmitter types through the keyboard layer, which goes with the controller's members: it
    // must not outlive them.
    delete d_keyTransmitter;
    d_keyTransmitter = nullptr;
    s_instance = nullptr;
}

DorvexAgent* DorvexAgent::me() const
{
    return isVisible() ? const_cast<DorvexAgent*>(this) : nullptr;
}

QWidget* DorvexAgent::dialogParent()
{
    return isVisible() ? this : nullptr;
}

void DorvexAgent::setSoundPlayer(SoundPlayer* player)
{
    d_dispatcher->setSoundPlayer(player ? *player : *d_ownSoundPlayer);
}

int DorvexAgent::runModal(const std::function<int()>& run)
{
    raise();
    return modal(run);
}

int DorvexAgent::runInFront(const std::function<int()>& run)
{
    return inFront(run);
}

void DorvexAgent::giveFocusBack()
{
    restoreFront();
}

bool DorvexAgent::awaitTyping()
{
    d_keyTransmitter->catchUp();
    return !d_typingWatch->stopped();
}

bool DorvexAgent::canType()
{
    return d_keyTransmitter->canType();
}

TypingRule::Verdict DorvexAgent::settleTarget()
{
    // A file read by a command of ours is typed into the application it gave the focus to, which the
    // desktop may not show in front yet; a slip into the one in front.
    return d_typingWatch->settleOn(d_readTarget != FocusLayer::NoProcess ? d_readTarget : d_focus->frontProcess());
}

QList<QAction*> DorvexAgent::actionList() const
{
    QList<QAction*> all{d_quitAction,         d_settingsAction, d_testCenterAction, d_helpAction,    d_aboutAction,
                        d_codelineModeAction, d_ibanModeAction, d_fullAreaAction,   d_scanFileAction};
    return all + d_bankActions;
}

void DorvexAgent::createActions()
{
    d_quitAction = new QAction(this);
    d_quitAction->setMenuRole(QAction::QuitRole);
    // Queued: quitting from inside a menu or the popup's own loop would pull the loop away under it.
    connect(d_quitAction, &QAction::triggered, qApp, &QCoreApplication::quit, Qt::QueuedConnection);

    d_settingsAction = new QAction(this);
    d_settingsAction->setMenuRole(QAction::PreferencesRole);
    connect(d_settingsAction, &QAction::triggered, this, &DorvexAgent::runSettings);

    d_testCenterAction = new QAction(this);
    d_testCenterAction->setMenuRole(QAction::NoRole);
    connect(d_testCenterAction, &QAction::triggered, this, &DorvexAgent::runTestcenter);

    d_helpAction = new QAction(this);
    d_helpAction->setMenuRole(QAction::NoRole);
    connect(d_helpAction, &QAction::triggered, this, &DorvexAgent::runHelp);

    d_aboutAction = new QAction(this);
    d_aboutAction->setMenuRole(QAction::AboutRole);
    connect(d_aboutAction, &QAction::triggered, this, &DorvexAgent::runAbout);

    d_scanFileAction = new QAction(this);
    d_scanFileAction->setMenuRole(QAction::NoRole);
    d_scanFileAction->setEnabled(false);
    connect(d_scanFileAction, &QAction::triggered, this, &DorvexAgent::runScanFromFile);

    d_codelineModeAction = new QAction(this);
    d_codelineModeAction->setCheckable(true);
    connect(d_codelineModeAction, &QAction::triggered, this, &DorvexAgent::modeSwitched);

    d_ibanModeAction = new QAction(this);
    d_ibanModeAction->setCheckable(true);
    connect(d_ibanModeAction, &QAction::triggered, this, &DorvexAgent::modeSwitched);

    d_fullAreaAction = new QAction(this);
    d_fullAreaAction->setCheckable(true);
    connect(d_fullAreaAction, &QAction::triggered, this, &DorvexAgent::onFullArea);

    for (int i = 0; i < kBankCount; ++i) {
        auto* bank = new QAction(this);
        bank->setMenuRole(QAction::NoRole);
        bank->setCheckable(true);
        bank->setVisible(false);
        connect(bank, &QAction::triggered, this, &DorvexAgent::switchCurrentBank);
        d_bankActions.append(bank);
    }

    renameActions();
    updateBanken();
}

void DorvexAgent::createSystray()
{
    d_fileMenu = new QMenu(this);
    d_fileMenu->addAction(d_settingsAction);
    d_fileMenu->addAction(d_scanFileAction);
    d_fileMenu->addAction(d_quitAction);
    d_fileMenu->addAction(d_aboutAction);
    menuBar()->addMenu(d_fileMenu);

    d_trayIcon = new QSystemTrayIcon(QIcon(kStatusDisconnected), this);
    d_trayIcon->setVisible(true);
    connect(d_trayIcon, &QSystemTrayIcon::activated, this, &DorvexAgent::trayActivated);

    d_trayMenu = new TrayMenu2(nullptr);
}

void DorvexAgent::createMenus()
{
    d_fileMenu = menuBar()->addMenu(QString());
    d_fileMenu->addAction(d_settingsAction);
    d_fileMenu->addAction(d_scanFileAction);
    d_fileMenu->addAction(d_testCenterAction);
    d_fileMenu->addSeparator();
    d_fileMenu->addAction(d_quitAction);

    d_modeMenu = menuBar()->addMenu(QString());
    d_modeMenu->addAction(d_codelineModeAction);
    d_modeMenu->addSeparator();
    for (QAction* bank : d_bankActions)
        d_modeMenu->addAction(bank);

    menuBar()->addSeparator();

    d_helpMenu = menuBar()->addMenu(QString());
    d_helpMenu->addAction(d_helpAction);
    d_helpMenu->addAction(d_aboutAction);

    renameMenus();
}

void DorvexAgent::renameMenus()
{
    if (d_fileMenu)
        d_fileMenu->setTitle(tr("&Ablage"));
    if (d_modeMenu)
        d_modeMenu->setTitle(tr("&Modus"));
    if (d_helpMenu)
        d_helpMenu->setTitle(tr("&Hilfe"));
}

void DorvexAgent::renameActions()
{
    d_quitAction->setText(tr("&Beenden"));
    d_quitAction->setStatusTip(tr("Dorvex beenden"));
    d_quitAction->setShortcut(QKeySequence(tr("Ctrl+Q")));
    d_settingsAction->setText(tr("&Einstellungen..."));
    d_settingsAction->setStatusTip(tr("Dorvex konfigurieren"));
    d_testCenterAction->setText(tr("&Test Center"));
    d_testCenterAction->setStatusTip(tr("Dorvex Testcenter ausführen"));
    d_helpAction->setText(tr("&Hilfe"));
    d_helpAction->setStatusTip(tr("Dorvex Bedienungsanleitung anzeigen"));
    d_aboutAction->setText(tr("&Info über Dorvex"));
    d_scanFileAction->setText(tr("&Datei Scannen"));
    d_codelineModeAction->setText(tr("Kodierzeile oder QR Code"));
    d_ibanModeAction->setText(tr("IBAN oder QR Code"));
    d_fullAreaAction->setText(tr("IBAN auf ganzer Fläche suchen"));
    d_codelineModeAction->setCheckable(true);
    d_ibanModeAction->setCheckable(true);
    d_fullAreaAction->setCheckable(true);

    // The other shortcuts need the window, which only the menu-bar mode shows.
    if (d_trayMode)
        return;
    d_quitAction->setShortcut(QKeySequence(tr("Ctrl+Q")));
    d_settingsAction->setShortcut(QKeySequence(tr("Ctrl+E")));
    d_testCenterAction->setShortcut(QKeySequence(tr("Ctrl+T")));
    d_helpAction->setShortcut(QKeySequence(tr("Ctrl+?")));
    // Slots 0 to 5 on the keys 5 to 9 and 0: a sixth "Ctrl+10" is no key of the keyboard.
    for (int i = 0; i < d_bankActions.size(); ++i)
        d_bankActions[i]->setShortcut(QKeySequence(tr("Ctrl+%1").arg((5 + i) % 10)));
}

void DorvexAgent::placeWindow()
{
    setFixedSize(minimumSizeHint());
    const QVariant stored = d_settings->windowPosition();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    if (stored.type() == QVariant::Point && available.contains(QRect(stored.toPoint(), size())))
        move(stored.toPoint());
    else
        move(available.topLeft() + QPoint(3, 3));
    show();
}

void DorvexAgent::enableAll(bool on)
{
    for (QAction* a : {d_quitAction, d_settingsAction, d_testCenterAction, d_helpAction, d_aboutAction,
                       d_codelineModeAction, d_ibanModeAction})
        a->setEnabled(on);
    d_scanFileAction->setEnabled(on && d_scanFromFileAllowed);
}

void DorvexAgent::activateMenu()
{
    if (!d_trayMenu)
        return;
    if (d_trayMenu->isVisible()) {
        d_trayMenu->close();
        return;
    }
    // The popup takes the keyboard: a bill's keystrokes still queued would go into it, not into the
    // payment software, and the application in front is the one they are typed into.
    awaitTyping();
    rememberFront();
    d_trayMenu->setAboutAction(d_aboutAction);
    d_trayMenu->setSetupAction(d_settingsAction);
    d_trayMenu->setModeMenu({d_codelineModeAction});
    d_trayMenu->setBanksMenu(d_bankActions);
    d_trayMenu->setHelpAction(d_helpAction);
    d_trayMenu->setWizzardAction(d_testCenterAction);
    d_trayMenu->setQuitAction(d_quitAction);
    d_trayMenu->setScanFromFileAction(d_scanFileAction);
    d_trayMenu->setEnabled(!d_busy);
    d_trayMenu->activateWindow();
    d_trayMenu->exec(QCursor::pos());
}

void DorvexAgent::trayActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason == QSystemTrayIcon::Context || reason == QSystemTrayIcon::Trigger)
        activateMenu();
}

void DorvexAgent::onPing(QString)
{
    activateMenu();
}

void DorvexAgent::rememberFront()
{
    s_frontProcess = d_focus->frontProcess();
}

bool DorvexAgent::restoreFront()
{
    // Our dialog's closing must reach the desktop before the request for the focus does (the layer
    // speaks over a connection of its own): a window manager would else hand the focus on after the
    // dialog went, away from the application we gave it to.
    QGuiApplication::sync();
    return d_focus->setFrontProcess(s_frontProcess);
}

// ---- loading the payment software's script

bool DorvexAgent::setTargetApplication(MissingReport report)
{
    d_paramEngine->setMinDelay(ScanDispatcher::minDelayOf(d_settings->parameter(kMinDelay)));
    const QByteArray name = d_settings->currentBankName();
    if (name.isEmpty())
        return true;
    const int code = d_paramEngine->setTargetApplication(name, d_settings->d_appPath.configFilePath());
    switch (code) {
    case ParamEngine::NoCommands:
    case ParamEngine::NoSection:
        if (report == MissingReport::OncePerStart && d_reportedMissingSoftware == name)
            return false;
        d_reportedMissingSoftware = name;
        raise();
        modal([&] {
            return MyMessageBox::critical(dialogParent(), tr("Dorvex"),
                                          tr("Die Zahlungssoftware '%1' ist in der Konfigurationsdatei nicht "
                                             "vorhanden. Wählen Sie bitte eine gültige Zahlungssoftware aus.")
                                              .arg(QString::fromLatin1(name)));
        });
        d_firstDialogs->queue([this] { runSettingsDlg(SettingsDlg::BankingSection); });
        return false;
    case ParamEngine::ScriptInvalid:
    case ParamEngine::NoFile:
        modal([&] { d_settings->d_appPath.configFileError(dialogParent()); });
        return false;
    default:
        return true;
    }
}

bool DorvexAgent::holdsScriptOf(const QByteArray& name) const
{
    // The engine keeps the name of a load that failed (the section was missing or empty, or a line was
    // invalid) but no script with it: that name is not loaded, and choosing it again must try anew, so a
    // user who has mended the configuration gets the script without restarting.
    return d_paramEngine->targetApplication() == name && !d_paramEngine->commands().isEmpty();
}

void DorvexAgent::updateBanken()
{
    for (int i = 0; i < d_bankActions.size(); ++i) {
        QAction* bank = d_bankActions[i];
        bank->setChecked(false);
        const QString name = QString::fromLatin1(d_settings->bank(i));
        bank->setText(name);
        bank->setVisible(!name.isEmpty());
    }
    const int current = d_settings->currentBank();
    if (current >= 0 && current < d_bankActions.size())
        d_bankActions[current]->setChecked(true);
}

void DorvexAgent::switchCurrentBank()
{
    const int index = d_bankActions.indexOf(qobject_cast<QAction*>(sender()));
    if (index < 0)
        return;
    d_settings->setCurrentBank(index);
    updateBanken();
    if (!holdsScriptOf(d_settings->currentBankName()))
        setTargetApplication();
}

void DorvexAgent::notifyConfigChanged()
{
    Blocked blocked(this);
    // The success sound confirms that the configuration was read again without an error to report; with
    // no payment software chosen there is nothing in it to fail. A missing payment software gets its box
    // and then the settings at each press.
    if (setTargetApplication(MissingReport::Always))
        d_dispatcher->playSound(true);
}

// ---- commands

void DorvexAgent::runSettings()
{
    runSettingsDlg(SettingsDlg::LanguageSection);
}

void DorvexAgent::runSettingsDlg(int page)
{
    Blocked blocked(this);
    raise();
    const QLocale::Language language = d_settings->appLang();
    const auto section =
        page >= 0 && page <= 2 ? static_cast<SettingsDlg::Section>(page) : SettingsDlg::LanguageSection;
    SettingsDlg dlg(dialogParent(), d_settings, section);
    if (modal([&] { return dlg.exec(); }) != QDialog::Accepted)
        return;
    if (d_settings->appLang() != language) {
        d_settings->setTranslation(d_settings->appLang());
        renameMenus();
        renameActions();
    }
    if (!holdsScriptOf(d_settings->currentBankName()))
        setTargetApplication(MissingReport::OncePerStart);
    updateBanken();
}

void DorvexAgent::runTestcenter()
{
    runTestcenterDlg(QGuiApplication::queryKeyboardModifiers() == Qt::ShiftModifier);
}

void DorvexAgent::runTestcenterDlg(bool firstSteps)
{
    // The test center shows the scans itself, so the signals stay open and go to the dialog instead of
    // the output engine: nothing is typed while it runs.
    enableAll(false);
    disconnect(this, &DorvexAgent::notifyScan, this, &DorvexAgent::executeScan);
    raise();
    {
        TestCenterDlg dlg(dialogParent(), d_settings->d_appPath, firstSteps);
        connect(this, &DorvexAgent::notifyScan, &dlg, &TestCenterDlg::handleScan);
        connect(this, &DorvexAgent::notifyPenAvailable, &dlg, &TestCenterDlg::handlePenAvailable);
        d_settings->setPenMode(Settings::CodelineOrQr);
        updatePenMode();

        d_busy = true;
        const int result = dlg.exec();
        d_busy = false;

        if (result == QDialog::Accepted) {
            d_settings->setTestCenterDone(true);
            const QString target = dlg.getTarget();
            if (!target.isEmpty()) {
                d_settings->setBank(0, target.toLatin1());
                setTargetApplication(MissingReport::OncePerStart);
            }
            updateBanken();
        }
    }
    connect(this, &DorvexAgent::notifyScan, this, &DorvexAgent::executeScan, Qt::UniqueConnection);
    enableAll(true);
}

void DorvexAgent::runAbout()
{
    Blocked blocked(this);
    raise();
    const QByteArray configVersion =
        IniFileParser::GetValue("AktCfgVersion", "VERSION", d_settings->d_appPath.configFilePath());
    AboutDlg dlg(dialogParent(), versionText(), d_serialNumber, QString::fromLatin1(configVersion), d_updateChecker);
    modal([&] { return dlg.exec(); });
}

void DorvexAgent::runHelp()
{
    if (!QDesktopServices::openUrl(QUrl(d_settings->d_appPath.helpFilePath(), QUrl::TolerantMode)))
        modal([&] { d_settings->d_appPath.helpFileError(dialogParent()); });
}

void DorvexAgent::runScanFromFile()
{
    if (!d_scanFileAction->isEnabled() || !d_scanFromFileAllowed)
        return;
    static QString s_lastScanPath;
    if (s_lastScanPath.isEmpty()) {
        QDir dir(QCoreApplication::applicationDirPath());
        dir.cdUp();
        dir.cdUp();
        dir.cdUp();
        s_lastScanPath = dir.absolutePath();
    }
    const QString chosen = modal([&] {
        return QFileDialog::getOpenFileName(nullptr, tr("Select File to scan"), s_lastScanPath, "*.png *.jpg *.pdf");
    });
    if (chosen.isEmpty())
        return;
    s_lastScanPath = chosen;
    // The keystrokes must reach the application that was in front before the picker opened.
    readIntoFront([&] {
        if (QFileInfo(chosen).suffix().toLower() == QLatin1String("pdf"))
            d_deviceManager->readFromPdf(chosen);
        else
            d_deviceManager->loadFromFile(chosen);
    });
}

void DorvexAgent::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LocaleChange) {
        QMetaObject::invokeMethod(this, &DorvexAgent::langChanged, Qt::QueuedConnection);
        return;
    }
    QMainWindow::changeEvent(event);
}

void DorvexAgent::langChanged()
{
    if (d_settings->hasAppLang())
        return;
    d_settings->setTranslation(QLocale::system().language());
    renameMenus();
    renameActions();
}

// ---- pen mode, scanner events, window state

void DorvexAgent::modeSwitched()
{
    if (sender() == d_codelineModeAction)
        d_settings->setPenMode(Settings::CodelineOrQr);
    else if (sender() == d_ibanModeAction)
        d_settings->setPenMode(Settings::IbanOrQr);
    updatePenMode();
}

void DorvexAgent::onFullArea()
{
    d_settings->setIbanFullArea(!d_settings->ibanFullArea());
    updatePenMode();
}

void DorvexAgent::updatePenMode()
{
    d_codelineModeAction->setChecked(false);
    d_ibanModeAction->setChecked(false);
    if (d_settings->ibanFullArea())
        d_fullAreaAction->setChecked(true);

    const char* glyph = kStatusOtherMode;
    switch (d_settings->penMode()) {
    case Settings::CodelineOrQr:
        glyph = kStatusPresent;
        d_codelineModeAction->setChecked(true);
        break;
    case Settings::IbanOrQr:
        glyph = kStatusPresent;
        d_ibanModeAction->setChecked(true);
        break;
    }
    if (d_penCount < 1)
        glyph = kStatusDisconnected;
    d_statusLabel->setPixmap(QPixmap(glyph));

    const QPixmap shown = d_statusLabel->pixmap(Qt::ReturnByValue);
    if (d_trayIcon && !shown.isNull())
        d_trayIcon->setIcon(QIcon(shown));
}

void DorvexAgent::handlePenAvailable(bool yes, QByteArray sn)
{
    if (yes) {
        d_scanFromFileAllowed = true;
        d_scanFileAction->setEnabled(true);
    }
    d_serialNumber = sn;
    if (yes) {
        if (d_penCount++ >= 0)
            emit notifyPenAvailable(true);
    } else {
        if (d_penCount-- <= 1)
            emit notifyPenAvailable(false);
    }
    updatePenMode();
}

void DorvexAgent::handleCriticalMsg(QString title, QString text)
{
    // The controller's own window is hidden in tray mode: the box centres on the screen then.
    modal([&] { return MyMessageBox::critical(dialogParent(), title, text); });
}

void DorvexAgent::handleScanning(bool on)
{
    if (on)
        d_progressTimer = startTimer(100, Qt::CoarseTimer);
    else if (d_progressTimer) {
        killTimer(d_progressTimer);
        d_progressTimer = 0;
    }
    d_progressBar->setValue(0);
}

void DorvexAgent::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != d_progressTimer) {
        QMainWindow::timerEvent(event);
        return;
    }
    d_progressBar->setValue((d_progressBar->value() + 9) % 100);
}

void DorvexAgent::closeEvent(QCloseEvent* event)
{
    d_settings->setWindowMinimized(isMinimized());
    d_settings->setWindowPosition(pos());
    QMainWindow::closeEvent(event);
}

// ---- scan dispatch

void DorvexAgent::handleRecognized(QString text, QImage img, int type)
{
    // While a dialog or box of ours is open the controller's signals are blocked and the result is
    // dropped: its keystrokes would land in our own window. An open menu of ours (the tray popup, a menu
    // of the window) grabs the keyboard, so the keystrokes would go to it and could even choose one of
    // its entries: dropped too. The failure sound tells the user to scan the slip again once the window
    // is closed.
    if (type != DeviceManager::NoCode) {
        // A clipboard write waiting for its paste serves the loop: the run before is still being typed.
        const char* open = signalsBlocked()                    ? "a dialog of the program is open"
                           : QApplication::activePopupWidget() ? "a menu of the program is open"
                           : d_keyTransmitter->isPerforming()  ? "the slip before is still being typed"
                                                               : nullptr;
        if (open) {
            qWarning("Scan result dropped: %s", open);
            d_dispatcher->playSound(false);
            return;
        }
    }
    emit notifyScan(text, img, type);
}

void DorvexAgent::executeScan(QString line, QImage img, int type)
{
    Blocked blocked(this);
    d_dispatcher->executeScan(line, img, type);
}

void DorvexAgent::reportNoPaymentSoftware()
{
    raise();
    modal([&] {
        return MyMessageBox::information(dialogParent(), tr("Dorvex"),
                                         tr("Sie haben noch keine Zahlungs-Software ausgewählt. Wählen Sie bitte "
                                            "Ihre Zahlungs-Software aus."));
    });
    if (d_startFileReading.isEmpty()) {
        QMetaObject::invokeMethod(
            this, [this] { runSettingsDlg(SettingsDlg::BankingSection); }, Qt::QueuedConnection);
        return;
    }
    // The file named on the command line (first steps were closed without a choice) is not lost: it
    // waits for the settings like a first dialog and is typed into the payment software chosen there.
    // When the settings end with no script loaded (cancelled, say) and no other first dialog follows,
    // the file goes: the box has said why, and reading it again would only bring the box back.
    d_startFile->name(d_startFileReading);
    d_firstDialogs->queue([this] {
        runSettingsDlg(SettingsDlg::BankingSection);
        const QByteArray chosen = d_settings->currentBankName();
        if (d_firstDialogs->pending() == 1 && !holdsScriptOf(chosen))
            d_startFile->drop();
    });
}

void DorvexAgent::reportNoKeyboard()
{
    raise();
    modal([&] {
        return MyMessageBox::critical(dialogParent(), tr("Dorvex"),
                                      tr("Dorvex kann keine Tastenanschläge an andere Programme senden: Die Tastatur "
                                         "des Desktops ist nicht erreichbar. Es wird nichts eingetippt."));
    });
}
