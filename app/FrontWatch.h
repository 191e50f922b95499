#pragma once
// Waits for the user to bring another application to the front. A file named at start is not typed into
// the window that was in front then when that window belongs to a process the program was started from
// (the terminal whose shell would run the bill's lines as commands) or to one the desktop cannot name:
// it goes to the next application the user brings to the front instead. The watch looks at the desktop's
// front a few times a second; a window of the program itself or of one of its starters never counts, nor
// does the refused window coming back, and nothing is looked at while the program has a window or menu
// of its own open.
#include "platform/focus/FocusLayer.h"

#include <QObject>
#include <QTimer>
#include <functional>

class FrontWatch : public QObject
{
    Q_OBJECT

public:
    static constexpr int kIntervalMs = 250;

    // `mayLook` is asked before each look: false while a window of the program is open.
    FrontWatch(FocusLayer& focus, std::function<bool()> mayLook, QObject* parent);

    // Whether keystrokes may go to `front` at once, without the user having brought it there: only into
    // another application's window.
    static bool takesKeystrokesAtOnce(FocusLayer& focus, FocusLayer::ProcessSerial front);

    // Starts waiting for a front other than `refused`.
    void start(FocusLayer::ProcessSerial refused);
    bool isWatching() const { return d_timer.isActive(); }

signals:
    // Another application came to the front; the watch has stopped.
    void anotherApplicationInFront(FocusLayer::ProcessSerial front);

private:
    void look();

    FocusLayer& d_focus;
    std::function<bool()> d_mayLook;
    FocusLayer::ProcessSerial d_refused = FocusLayer::NoProcess;
    QTimer d_timer;
};
