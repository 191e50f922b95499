#pragma once
// The desktop's keyboard as the keystroke transmitter needs it: which layout is in use, what text a key
// produces on it, and posting key presses to whatever application has the focus. One implementation per
// windowing system, plus one that records instead of typing for the tests; callers never see a
// windowing-system header.
#include <QString>
#include <QtGlobal>

class KeyboardLayer
{
public:
    // The layer's own code for a key. Keys that can produce characters have codes 0 to 254, so a caller
    // can try every key of the keyboard; NoKey stands for a key that does not exist here.
    using KeyCode = quint16;
    static constexpr KeyCode NoKey = 0xFFFF;

    // Identity of a keyboard layout as it is in effect now. Every change of layout (including a switch
    // back to one used before) gives a value never handed out before in this process, by any layer, so
    // a caller that remembers the last value knows exactly when to rebuild what it derived from it.
    using LayoutId = quint64;

    // Modifiers of a key translation and of a posted key. Option is the layout's third level (the key
    // that gives '@' on a Swiss keyboard); Command is the key with the system logo.
    enum Modifier : quint16
    {
        NoModifier = 0,
        Command = 0x0100,
        Shift = 0x0200,
        Option = 0x0800,
        Control = 0x1000,
    };
    using Modifiers = quint16;

    // Keys that type no character, named by what they do. Control, Shift and Alt are the left-hand
    // keys; Option is the key that selects the third level (AltGr); Return is the main return key and
    // KeypadEnter the enter key of the number pad.
    enum class NamedKey
    {
        Absent, // no such key on this system
        KeypadEnter,
        Tab,
        Home,
        End,
        ForwardDelete,
        Backspace,
        PageUp,
        PageDown,
        Control,
        Shift,
        Alt,
        Option,
        Command,
        CursorDown,
        CursorUp,
        CursorLeft,
        CursorRight,
        F1,
        F2,
        F3,
        F4,
        F5,
        F6,
        F7,
        F8,
        F9,
        F10,
        F11,
        F12,
        Escape,
        Return,
    };

    virtual ~KeyboardLayer();

    // Whether keys can be posted at all (a desktop, and on it the means to post keys). Without it
    // nothing is typed, and a caller must not report typing as done.
    virtual bool isAvailable() const = 0;

    // The layout in effect now; see LayoutId.
    virtual LayoutId currentLayout() = 0;

    // The text that pressing `code` with `modifiers` produces on the current layout, without dead-key
    // composition (a dead key produces no text). False when the key produces no text.
    virtual bool translate(KeyCode code, Modifiers modifiers, QString* text) = 0;

    // The character that `code` with `modifiers` types when a space follows it, when it is a dead key
    // on the current layout ('^' for a circumflex dead key); false for any other key. Only dead keys
    // whose combination with a space gives that same character on this system count.
    virtual bool translateDeadKey(KeyCode code, Modifiers modifiers, QChar* withSpace) = 0;

    // The code of a named key on the current layout, NoKey when the layout has no such key.
    virtual KeyCode keyCode(NamedKey key) = 0;

    // Posts one press (down) or release of `code` to the focused application. `flags` are the modifiers
    // the caller holds down at this moment, and the only ones the key must be seen with. False when
    // the event could not be posted.
    virtual bool post(KeyCode code, bool down, Modifiers flags) = 0;

    // Waits `ms` milliseconds before the next event; posted events are on their way before it waits.
    virtual void pause(int ms) = 0;

    // Returns once the desktop has taken every key posted so far: each one has gone to the application
    // that had the focus at that moment, so a window that takes the focus afterwards gets none of them.
    // A layer whose keys are taken as they are posted has nothing to wait for.
    virtual void sync();

protected:
    // A fresh layout identity, unique in this process.
    static LayoutId newLayoutId();
};
