#pragma once
// Performs the key events of the output engine on the desktop: presses and releases keys, types
// characters with whatever keys and modifiers the current keyboard layout needs, and waits for pauses.
// It reaches the keyboard only through a KeyboardLayer, so it runs the same against the real desktop
// and against the recording keyboard of the tests. A guard may be asked before every key whether it may
// still go out; once it says no, nothing of what is queued is typed, and the transmitter says what that was.
#include "platform/keyboard/KeyboardLayer.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QMimeData;

class KeyTransmitter : public QObject
{
    Q_OBJECT
public:
    // How long a clipboard write waits at most for the paste of the previous one to be served.
    static constexpr int kPasteWaitMs = 2000;
    // How long the keys before a dead key are given to reach the application before it.
    static constexpr int kDeadKeySettleMs = 30;

    // `keyboard` must outlive the transmitter.
    explicit KeyTransmitter(KeyboardLayer& keyboard, QObject* parent = nullptr);

    // Whether keys reach the desktop at all; without it every event is lost.
    bool canType() const { return d_keyboard.isAvailable(); }

    // Performs now every event queued for the transmitter, pauses included, and returns once the
    // desktop has taken every key: a window that takes the focus afterwards gets none of them. Called
    // from inside the transmitter's own wait for a paste (the loop it runs there may serve anything),
    // it returns at once: the events after that paste are held here until the wait is over, so no
    // window shown meanwhile gets them either.
    void catchUp();

    // Asked before every event that posts keys, once the desktop has taken the keys posted before it:
    // whether they may still go out. `lineStart` is true for the first such event after beginRun() and
    // for the first after a Return, an Enter or a Tab. Without a guard everything is typed.
    using Guard = std::function<bool(bool lineStart)>;
    void setGuard(Guard guard) { d_guard = std::move(guard); }
    // The events from now on are a new run's: its first key starts a line, and the field that a stop
    // reports as cut short is counted from here.
    void beginRun();
    // True while an event is being performed: a clipboard write waiting for a paste serves the event loop.
    bool isPerforming() const { return d_performing; }

signals:
    // The guard refused a key: that event and every one queued behind it were dropped, the keys this
    // transmitter held down released. `fieldSoFar` is what was typed of the field being typed then,
    // `untyped` what the dropped events would have typed; in both, Return and Enter stand as line breaks
    // and Tab as a tab, keys typed with Control, Alt or Command held leave nothing, and a clipboard write
    // of text leaves its text.
    void stopped(const QString& fieldSoFar, const QString& untyped);

public slots:
    // One event of the key-event stream (see KeyEvent.h); the engine learns nothing of the outcome.
    void transmitKeyEvent(int kind, int load);
    // A clipboard write of the stream: the UTF-8 text as plain text when `mimeType` is empty, else as
    // the data of that type. A paste posted since the previous write is given the time to fetch its
    // own text first.
    void transmitClipboard(const QString& mimeType, const QByteArray& utf8);

private:
    struct Event
    {
        int kind = 0;
        int load = 0;
        bool clipboard = false;
        QString mimeType;
        QByteArray utf8;
    };
    // Performs `event` after every event received before it; see d_backlog.
    void perform(const Event& event);
    void performNow(const Event& event);
    // Whether the guard lets `event` go out; true for an event that posts no key.
    bool guardAllows(const Event& event);
    // Drops `refused` and everything queued behind it, releases the keys held down, and says so.
    void stop(const Event& refused);
    // Adds what `event` would have typed to `text`; `shortcut` follows the modifiers it presses.
    static void describe(const Event& event, bool* shortcut, QString* text);
    void writeClipboard(const QString& mimeType, const QByteArray& utf8);
    void postNamedKey(KeyboardLayer::NamedKey key, bool down);
    void postKey(KeyboardLayer::KeyCode code, bool down);
    void typeCharacter(unsigned char c);
    // Presses the key of a character-map entry with the modifiers it needs; false when it has no key.
    bool pressMapped(quint32 entry);
    void buildCharacterMap();

    KeyboardLayer& d_keyboard;
    // Waiting for a paste runs the event loop, which delivers the next queued events of the stream
    // before this one is done: they wait here and are performed in their order afterwards.
    QList<Event> d_backlog;
    bool d_performing = false;
    // The clipboard content this transmitter wrote last (gone once the clipboard replaced it), and
    // whether keys were posted since: only then can a paste still be on its way to fetch it.
    QPointer<QMimeData> d_written;
    bool d_keysSinceWrite = false;

    Guard d_guard;
    bool d_lineStart = true;
    // The characters typed since the last Return, Enter or Tab of this run.
    QString d_fieldSoFar;
    // While a stop drops the queued events: what they would have typed, and whether a Control, Alt or
    // Command key is held among them.
    bool d_dropping = false;
    QString d_untyped;
    bool d_untypedShortcut = false;
    // The named keys pressed and not yet released.
    QList<KeyboardLayer::NamedKey> d_held;
};
