#pragma once
// Where a bill's keystrokes may go: only into a window of another application that is no terminal and
// not the desktop. A terminal's shell (or whatever runs in it: tmux, screen, an editor) would run the
// bill's lines as commands, whoever started the terminal and whether or not it started this program; a
// bill's text comes from whoever sent the bill. The desktop, or no window at all, is no place for a bill
// either, nor is a window of this program or of the program that started it (a file manager, say), and
// a window the desktop cannot tell about gets the same answer as a terminal. Every road asks this one
// rule: the file named at start, the tray's file, the scanned slip, and the typing as it goes.
#include "platform/focus/FocusLayer.h"

#include <QCoreApplication>
#include <QString>

class TypingRule
{
    Q_DECLARE_TR_FUNCTIONS(TypingRule)

public:
    enum class Verdict
    {
        Takes,       // another application's window, no terminal: the keystrokes may go there
        NoWindow,    // no window is in front
        Desktop,     // the desktop itself
        ThisProgram, // a window of this program
        Terminal,    // a terminal, or a program holding one
        Starter,     // the program that started this one (a file manager or launcher)
        CannotTell   // whose the window is, or whether it is a terminal, cannot be told
    };

    // `focus` must outlive the rule.
    explicit TypingRule(FocusLayer& focus) : d_focus(focus) {}

    Verdict verdictOn(FocusLayer::ProcessSerial window) const;
    bool takes(FocusLayer::ProcessSerial window) const { return verdictOn(window) == Verdict::Takes; }

    // Why a window with `verdict` gets no keystrokes, in one sentence for the user; empty for Takes.
    static QString reasonOf(Verdict verdict);
    // The box of a slip or file that was not typed for that reason.
    static QString refusalText(Verdict verdict);

private:
    FocusLayer& d_focus;
};
