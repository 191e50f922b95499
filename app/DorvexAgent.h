#pragma once
// The controller of the running program: the one object behind the tray icon (or, on a desktop without
// a system tray, behind the small window with its menu bar). It owns the output engine, the keystroke
// transmitter, the settings and the document reader, builds the actions and menus, hands every scan
// result to its scan dispatcher and runs the settings, test-center and about dialogs.
#include "DialogHost.h"
#include "TypingRule.h"
#include "platform/focus/FocusLayer.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMainWindow>
#include <QString>
#include <QSystemTrayIcon>
#include <functional>
#include <memory>

class DeviceManager;
class FirstDialogs;
class KeyboardLayer;
class KeyTransmitter;
class ParamEngine;
class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class ScanDispatcher;
class Settings;
class SoundPlayer;
class StartFile;
class StartNotice;
class TrayMenu2;
class TypingWatch;
class UpdateChecker;

// Appended to the version text; empty for a release.
extern const QString s_versionPostfix;

class DorvexAgent : public QMainWindow, private DialogHost
{
    Q_OBJECT

public:
    static const int s_versionMajor = 1;
    static const int s_versionMinor = 7;
    static const int s_versionBuild = 3;
    // "1.7.3" followed by the postfix.
    static QString versionText();

    // The payment-software slots of the settings, one action each.
    static constexpr int kBankCount = 6;

    // The desktop's keyboard and front-application layers (platform/DesktopLayers.h makes the
    // desktop's own); they must outlive the controller.
    DorvexAgent(KeyboardLayer& keyboard, FocusLayer& focus);
    ~DorvexAgent() override;

    static DorvexAgent* inst() { return s_instance; }
    // The controller when its window is visible (menu-bar mode), else null.
    DorvexAgent* me() const;

    void enableAll(bool on);
    // Opens the tray popup, or closes it when it is open.
    void activateMenu();

    // Reads the file named on the command line: at once, or after the first dialogs when any are due.
    // Its keystrokes go to the application in front at start only when the typing rule lets it have them;
    // a terminal, the desktop or a window the desktop cannot tell about passes the file on to the next
    // application the user brings to the front that the rule lets have it, and the program says so without
    // taking the focus (StartFile).
    void scanFileAtStart(const QString& path);
    // True while the file named at start waits for another application to come to the front.
    bool startFileWaits() const;
    // What tells where the file named at start goes: beside the tray icon, or in the small window's line
    // (menu-bar mode), hidden when there is nothing to tell.
    const StartNotice& startNotice() const;
    QLabel* noticeLabel() const { return d_noticeLabel; }

    // Whether a payment software that the configuration lacks is named in a box on every load or once
    // per start and name. The loads a user asks for (the reload shortcut, a payment-software action)
    // always say why nothing was loaded; the loads the program starts by itself after the settings or
    // first steps closed do so once, so a user who keeps the name is not asked again each time.
    enum class MissingReport
    {
        Always,
        OncePerStart
    };
    // Loads the script of the active payment software; false when a configuration error was reported
    // (or, once reported, would have been).
    bool setTargetApplication(MissingReport report = MissingReport::Always);
    void updateBanken();
    void updatePenMode();

    // The road of every scan result after the reader.
    ScanDispatcher& scanDispatcher() const { return *d_dispatcher; }
    // The document reader; start-up hands it the file named on the command line.
    DeviceManager* deviceManager() const { return d_deviceManager; }

    // Replaces the player of the success and failure sounds (the tests listen there); not owned.
    void setSoundPlayer(SoundPlayer* player);

    bool isTrayMode() const { return d_trayMode; }
    bool isBusy() const { return d_busy; }
    int penCount() const { return d_penCount; }
    const QByteArray& serialNumber() const { return d_serialNumber; }
    ParamEngine* paramEngine() const { return d_paramEngine; }
    UpdateChecker* updateChecker() const { return d_updateChecker; }
    Settings* settings() const { return d_settings; }
    QLabel* statusLabel() const { return d_statusLabel; }
    QSystemTrayIcon* trayIcon() const { return d_trayIcon; }
    TrayMenu2* trayMenu() const { return d_trayMenu; }
    QMenu* fileMenu() const { return d_fileMenu; }
    QMenu* modeMenu() const { return d_modeMenu; }
    QMenu* helpMenu() const { return d_helpMenu; }
    QList<QAction*> actionList() const;
    const QList<QAction*>& bankActions() const { return d_bankActions; }
    QAction* quitAction() const { return d_quitAction; }
    QAction* settingsAction() const { return d_settingsAction; }
    QAction* testCenterAction() const { return d_testCenterAction; }
    QAction* helpAction() const { return d_helpAction; }
    QAction* aboutAction() const { return d_aboutAction; }
    QAction* codelineModeAction() const { return d_codelineModeAction; }
    QAction* ibanModeAction() const { return d_ibanModeAction; }
    QAction* fullAreaAction() const { return d_fullAreaAction; }
    QAction* scanFileAction() const { return d_scanFileAction; }

    // The application that was in front when the controller last looked, before its own dialogs took
    // the focus; it gets the focus back afterwards.
    static FocusLayer::ProcessSerial s_frontProcess;

signals:
    void notifyScan(QString text, QImage img, int type);
    void notifyPenAvailable(bool yes);

public slots:
    void handleScanning(bool on);
    void handlePenAvailable(bool yes, QByteArray sn);
    void handleCriticalMsg(QString title, QString text);
    void handleRecognized(QString text, QImage img, int type);
    void onPing(QString);
    void runTestcenter();
    void runTestcenterDlg(bool firstSteps);
    void runSettings();
    void runSettingsDlg(int page);
    void runHelp();
    void runAbout();
    void runScanFromFile();
    void executeScan(QString line, QImage img, int type);
    void notifyConfigChanged();
    void langChanged();
    void modeSwitched();
    void switchCurrentBank();
    void onFullArea();
    void trayActivated(QSystemTrayIcon::ActivationReason reason);

protected:
    void timerEvent(QTimerEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Everything a dialog command does around its dialog: actions disabled, the controller's signals
    // blocked (scan results arriving meanwhile are dropped), and both undone afterwards. Nests.
    class Blocked
    {
    public:
        explicit Blocked(DorvexAgent* agent);
        ~Blocked();

    private:
        DorvexAgent* d_agent;
        bool d_wasBlocked;
    };
    friend class Blocked;

    void createActions();
    void createSystray();
    void createMenus();
    void renameMenus();
    void renameActions();
    void placeWindow();

    // The dispatcher's dialogs and boxes: the parent is the window when that is shown, else none.
    QWidget* dialogParent() override;
    int runModal(const std::function<int()>& run) override;
    int runInFront(const std::function<int()>& run) override;
    void giveFocusBack() override;
    bool awaitTyping() override;
    void reportNoPaymentSoftware() override;
    bool canType() override;
    void reportNoKeyboard() override;
    TypingRule::Verdict settleTarget() override;

    void rememberFront();
    // False when the focus could not be given back (no application remembered, or it has gone).
    bool restoreFront();
    // Gives the focus back to the application remembered in front and reads a file for it: the read's
    // keystrokes are meant for that application.
    template <typename Read> void readIntoFront(Read read);
    // Runs a modal dialog or box with d_busy set.
    template <typename Run> auto modal(Run run) -> decltype(run());
    // Runs a result dialog or box modally in front, then gives the focus back to the application that
    // had it (normally the payment software).
    template <typename Run> auto inFront(Run run) -> decltype(run());
    void readStartFile();
    // True when the engine holds the script of the payment software `name`, loaded without error.
    bool holdsScriptOf(const QByteArray& name) const;

    ParamEngine* d_paramEngine = nullptr;
    DeviceManager* d_deviceManager = nullptr;
    KeyTransmitter* d_keyTransmitter = nullptr;
    QLabel* d_logoLabel = nullptr;
    QLabel* d_statusLabel = nullptr;
    QLabel* d_noticeLabel = nullptr;
    QProgressBar* d_progressBar = nullptr;
    int d_progressTimer = 0;
    QAction* d_quitAction = nullptr;
    QAction* d_settingsAction = nullptr;
    QAction* d_testCenterAction = nullptr;
    QAction* d_helpAction = nullptr;
    QAction* d_aboutAction = nullptr;
    QAction* d_codelineModeAction = nullptr;
    QAction* d_ibanModeAction = nullptr;
    QAction* d_fullAreaAction = nullptr;
    QAction* d_scanFileAction = nullptr;
    QList<QAction*> d_bankActions;
    QMenu* d_fileMenu = nullptr;
    QMenu* d_modeMenu = nullptr;
    QMenu* d_helpMenu = nullptr;
    QSystemTrayIcon* d_trayIcon = nullptr;
    TrayMenu2* d_trayMenu = nullptr;
    Settings* d_settings = nullptr;
    int d_penCount = 0;
    UpdateChecker* d_updateChecker = nullptr;
    QByteArray d_serialNumber;
    bool d_busy = false;
    bool d_scanFromFileAllowed = false;
    int d_blockDepth = 0;
    // The start file is read when the last of them has closed.
    FirstDialogs* d_firstDialogs = nullptr;
    StartFile* d_startFile = nullptr;
    // The start file while it is being read: when no payment software is chosen yet, it waits for the
    // settings that the box about it opens.
    QString d_startFileReading;
    TypingWatch* d_typingWatch = nullptr;
    // The application that a file read by a command of ours is meant for, given the focus just before;
    // NoProcess while no such read runs (a slip's keystrokes go to the application in front).
    FocusLayer::ProcessSerial d_readTarget = FocusLayer::NoProcess;
    // The missing payment software already reported in this run.
    QByteArray d_reportedMissingSoftware;
    // Fixed at construction: a desktop with a system tray gets the icon and popup, others the window.
    bool d_trayMode = false;

    FocusLayer* d_focus = nullptr;
    TypingRule d_rule;
    std::unique_ptr<SoundPlayer> d_ownSoundPlayer;
    std::unique_ptr<ScanDispatcher> d_dispatcher;

    static DorvexAgent* s_instance;
};
