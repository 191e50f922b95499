#pragma once
// What the scan dispatcher needs from the controller to show its dialogs and boxes: a parent, a way to
// run one modally in front of the payment software and hand the focus back afterwards, the end of the
// typing, where the keystrokes of a run go and whether they may, and the reactions that belong to the
// controller (no payment software chosen: its box, then the settings).
#include "TypingRule.h"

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
    // Returns once every keystroke queued so far has been typed and taken by the desktop, or dropped
    // because the window they went to lost the keyboard (the host tells the user then): false in that
    // case. Dialogs and boxes run by the host wait for this themselves.
    virtual bool awaitTyping() = 0;
    // The engine has no script: the user is asked to choose a payment software.
    virtual void reportNoPaymentSoftware() = 0;
    // True when keystrokes can reach the desktop's keyboard.
    virtual bool canType() = 0;
    // No keystroke can reach the desktop: the controller's box says so.
    virtual void reportNoKeyboard() = 0;
    // Settles the window the next run's keystrokes go to (the application a file read by a command of
    // ours gave the focus to, else the one in front) and returns the typing rule's verdict on it; only
    // when it takes keystrokes does the run's typing go there, and only while it keeps the keyboard.
    virtual TypingRule::Verdict settleTarget() = 0;
};
