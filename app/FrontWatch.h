#pragma once
// Waits for the user to bring an application to the front that takes keystrokes. A file named at start is
// not typed into the window that was in front then when the typing rule refuses it (a terminal, the
// desktop, a window it cannot tell about): it goes to the next application the user brings to the front
// that the rule lets have it. The watch looks at the desktop's front a few times a second, and at nothing
// while the program has a window or menu of its own open or is typing.
#include "TypingRule.h"
#include "platform/focus/FocusLayer.h"

#include <QObject>
#include <QTimer>
#include <functional>

class FrontWatch : public QObject
{
    Q_OBJECT

public:
    static constexpr int kIntervalMs = 250;

    // `mayLook` is asked before each look: false while a window of the program is open. `focus` and
    // `rule` must outlive the watch.
    FrontWatch(FocusLayer& focus, const TypingRule& rule, std::function<bool()> mayLook, QObject* parent);

    void start() { d_timer.start(); }
    void stop() { d_timer.stop(); }
    bool isWatching() const { return d_timer.isActive(); }

signals:
    // An application that takes keystrokes came to the front; the watch has stopped.
    void takerInFront(FocusLayer::ProcessSerial front);

private:
    void look();

    FocusLayer& d_focus;
    const TypingRule& d_rule;
    std::function<bool()> d_mayLook;
    QTimer d_timer;
};
