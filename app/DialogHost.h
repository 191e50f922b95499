#pragma once
// What the scan dispatcher needs from the controller to show its dialogs and boxes: a parent, a way to
// run one modally in front of the payment software and hand the focus back afterwards, the end of the
// typing, whether keystrokes may go where the focus is, and the reactions that belong to the controller
// (no payment software chosen: its box, then the settings).
#include <functional>

class QWidget;

class DialogHost
{
public:
    virtual ~DialogHost();

    // The parent of a dialog or box: the controller's window when that is shown, else none.
    virtual QWidget* dialogParent() = 0;
    // Runs a dialog or box modally, the controller busy and its signals blocked; returns its result.
    virtual int runModal(const std::function<int()>& run) = 0;
    // The same in front, then the focus goes back to the application that had it (normally the
    // payment software).
    virtual int runInFront(const std::function<int()>& run) = 0;
    // Gives the focus back to the application that had it before our dialogs.
    virtual void giveFocusBack() = 0;
    // Returns once every keystroke queued so far has been typed and taken by the desktop. Dialogs and
    // boxes run by the host wait for this themselves.
    virtual void awaitTyping() = 0;
    // The engine has no script: the user is asked to choose a payment software.
    virtual void reportNoPaymentSoftware() = 0;
    // True when keystrokes can reach the desktop's keyboard.
    virtual bool canType() = 0;
    // No keystroke can reach the desktop: the controller's box says so.
    virtual void reportNoKeyboard() = 0;
    // False when the keystrokes would go to a window of a process that the program was started from (the
    // terminal whose shell would run a bill's lines as commands): nothing may be typed now.
    virtual bool frontTakesKeystrokes() = 0;
    // A read was not typed for that reason: the controller's box says so.
    virtual void reportStarterInFront() = 0;
};
