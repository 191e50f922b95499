#pragma once
// Watches where a run's keystrokes go while they are typed. A run is settled on one window, the one the
// typing rule let it type into; before every key the watch makes sure that this window still has the
// keyboard, and before every line that the rule still lets it have keystrokes. When not (the user
// clicked into a terminal while a script with pauses was typing, say), the transmitter types nothing more
// of what is queued, and the watch says which fields were not typed.
#include "TypingRule.h"
#include "platform/focus/FocusLayer.h"

#include <QObject>
#include <QString>

class KeyTransmitter;

class TypingWatch : public QObject
{
    Q_OBJECT

public:
    // How long the first key of a run waits for its window to get the keyboard: a file read by a command
    // of ours goes to the application it just asked the desktop to bring to the front.
    static constexpr int kSettleMs = 3000;
    // The fields a stop names at most; the box tells how many more there were.
    static constexpr int kFieldsTold = 12;

    // Guards `transmitter`; all must outlive the watch.
    TypingWatch(FocusLayer& focus, const TypingRule& rule, KeyTransmitter& transmitter, QObject* parent);

    // The rule's verdict on `window`; when it takes keystrokes, the keys queued from now on go there only.
    TypingRule::Verdict settleOn(FocusLayer::ProcessSerial window);
    // Whether the typing of the run settled last was stopped.
    bool stopped() const { return d_stopped; }

    // What the user is told of a stop: `reason`, then the fields not typed, whole, from what was typed of
    // the field being typed (`fieldSoFar`) and what was not (`untyped`), both as KeyTransmitter::stopped
    // gives them.
    static QString stopText(const QString& reason, const QString& fieldSoFar, const QString& untyped);

signals:
    // Typing was stopped; `text` says why and what was not typed.
    void typingStopped(const QString& text);

private:
    bool mayGoOn(bool lineStart);
    bool refuse();

    FocusLayer& d_focus;
    const TypingRule& d_rule;
    FocusLayer::ProcessSerial d_target = FocusLayer::NoProcess;
    bool d_settling = false;
    bool d_stopped = false;
    QString d_reason;
};
