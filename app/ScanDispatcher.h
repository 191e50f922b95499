#pragma once
// The road of one recognised slip after the reader: the output engine runs the payment software's
// script for it, the outcome's sound plays, the scan is saved when the settings ask for it, and the
// result dialogs (or the code-line corrections) are shown through the controller's dialog host.
// Parameter codes ("params:" QR codes) are stored instead of typed.
#include <QImage>
#include <QString>

class DialogHost;
class ParamEngine;
class Settings;
class SoundPlayer;

class ScanDispatcher
{
public:
    // The upper bound of the "mindelay" parameter: a printed code must not be able to slow every
    // keystroke of every later run down to a crawl.
    static constexpr int kMaxMinDelay = 1000;

    // Nothing is owned; all must outlive the dispatcher.
    ScanDispatcher(ParamEngine& engine, Settings& settings, DialogHost& host, SoundPlayer& sounds);

    // One result of the reader, by its kind (DeviceManager::ScanKind); other kinds do nothing.
    void executeScan(const QString& line, const QImage& img, int type);
    void executeQrCode(const QString& text, const QImage& img);
    void executeCodeline(const QString& line, const QImage& img);
    void executeIban(const QString& iban, const QImage& img);

    void playSound(bool ok);
    // The sound of the outcome, then the scan saved when the settings ask for it.
    void signalResult(bool ok, const QImage& img, const QString& text);
    // The same once the run's keystrokes are typed: for an outcome that a dialog or box shows, whose
    // sound must not announce it ahead of the typing. False, with nothing signalled, when the typing was
    // stopped: the box about the stop tells the outcome instead.
    bool signalTyped(bool ok, const QImage& img, const QString& text);
    // The typing of a run was stopped (the window it went to lost the keyboard): the failure sound and
    // the box with `text`, which names what was not typed.
    void reportTypingStopped(const QString& text);
    void saveImage(const QImage& img, const QString& text);

    // Replaces the player of the success and failure sounds; not owned.
    void setSoundPlayer(SoundPlayer& sounds) { d_sounds = &sounds; }

    // The value a "mindelay" parameter sets: an unsigned decimal number, 0 when it is none, capped at
    // kMaxMinDelay.
    static int minDelayOf(const QString& value);

private:
    void applyParameters(const QString& list);
    // A result dialog; like every window of the host, it waits until the run's keystrokes are typed.
    template <typename Dialog> void showTyped(const QString& text, const QImage& img);
    void showEngineError();
    // A box of ours in front of the payment software, which gets the focus back after it.
    void showInformation(const QString& text);
    // The failure sound once the keystrokes queued before are typed, then the host's box about it.
    void reportNoPaymentSoftware();
    void showInternalError();
    // False, with the failure told, when no keystroke could reach the desktop, or when the typing rule
    // refuses the window they would go to: the run must not start. The run before is typed first.
    bool keyboardReady(const QImage& img, const QString& text);

    ParamEngine& d_engine;
    Settings& d_settings;
    DialogHost& d_host;
    SoundPlayer* d_sounds;
};
