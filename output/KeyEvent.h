#pragma once
// The key-event stream between the output engine and the keystroke transmitter.
//
// The engine never touches the keyboard: everything a script run wants typed, pressed or waited for
// leaves it as a pair (kind, load) through ParamEngine::emitKeyEvent(int kind, int load), and the
// transmitter performs each pair in KeyTransmitter::transmitKeyEvent(int kind, int load). The controller
// joins the two with a queued connection, so a run emits its whole sequence before the first event is
// performed, and the events arrive one by one, in emission order, on the GUI thread.
//
// A clipboard write travels the same road as an event of its own (ParamEngine::emitClipboard to
// KeyTransmitter::transmitClipboard, queued as well): queued calls to one thread keep their order, so
// a paste that follows a write pastes that write's text, and the next write waits its turn.
//
// This header is the one place where the kinds, their loads and the key indexes are defined; both
// sides include it so they cannot drift apart.

namespace KeyEvent {

// Kind of an event. The receiver ignores any other value.
enum Kind : int
{
    KeyDown = 0,   // load: key index 0..32, press the key
    KeyUp = 1,     // load: key index 0..32, release the key
    Character = 2, // load: one Latin-1 byte as a signed 8-bit value (-128..127), see characterLoad()
    Pause = 3,     // load: milliseconds to block before the next event
    SpeedHint = 4, // load: half the delay now in force in ms; information only, the receiver ignores it
};

// The key table: one row per key index, in index order (the row's position is its index). A row gives
// the index's name, which is also the key's name in this system (ParamEngine::s_keyName), and the key
// of the keyboard layer that the transmitter presses for it (KeyboardLayer::NamedKey; Absent for none).
// Return is the keypad's enter key and Enter the main return key, as the scripts were written for; all
// three control indexes press the left control key; Delete deletes forward and Backspace backward;
// Insert has no key. Paste is named by the script language but never sent: the receiver rejects it
// like any index above LastKey.
// Each user expands ROW(name, layerKey) into what it needs, so adding a key is adding a row.
// clang-format off
#define DORVEX_KEY_TABLE(ROW) \
    ROW(Return, KeypadEnter)       \
    ROW(Tab, Tab)                  \
    ROW(Home, Home)                \
    ROW(End, End)                  \
    ROW(Insert, Absent)            \
    ROW(Delete, ForwardDelete)     \
    ROW(Backspace, Backspace)      \
    ROW(PageUp, PageUp)            \
    ROW(PageDown, PageDown)        \
    ROW(ControlL, Control)         \
    ROW(ControlR, Control)         \
    ROW(CursorDown, CursorDown)    \
    ROW(CursorUp, CursorUp)        \
    ROW(CursorLeft, CursorLeft)    \
    ROW(CursorRight, CursorRight)  \
    ROW(Control, Control)          \
    ROW(Shift, Shift)              \
    ROW(Alt, Alt)                  \
    ROW(F1, F1)                    \
    ROW(F2, F2)                    \
    ROW(F3, F3)                    \
    ROW(F4, F4)                    \
    ROW(F5, F5)                    \
    ROW(F6, F6)                    \
    ROW(F7, F7)                    \
    ROW(F8, F8)                    \
    ROW(F9, F9)                    \
    ROW(F10, F10)                  \
    ROW(F11, F11)                  \
    ROW(F12, F12)                  \
    ROW(Command, Command)          \
    ROW(Escape, Escape)            \
    ROW(Enter, Return)             \
    ROW(Paste, Absent)
// clang-format on

// Key indexes: the loads of KeyDown and KeyUp.
enum Key : int
{
#define DORVEX_KEY_INDEX(name, layerKey) name,
    DORVEX_KEY_TABLE(DORVEX_KEY_INDEX)
#undef DORVEX_KEY_INDEX
        KeyNameCount // the names, Paste included
};

constexpr int FirstKey = Return;
constexpr int LastKey = Enter; // the highest index the receiver accepts

// The indexes are the protocol: scripts and the receiver rely on these numbers.
static_assert(Tab == 1 && F1 == 18 && Command == 30 && Enter == 32 && Paste == 33 && KeyNameCount == 34,
              "a row of the key table moved");

// Load of a Character event: the Latin-1 byte as a signed 8-bit value, so bytes 0x80..0xFF travel as
// -128..-1 (0xE9 'é' is -23).
constexpr int characterLoad(unsigned char latin1)
{
    return static_cast<signed char>(latin1);
}

// The receiver's side: the load taken as a byte again.
constexpr unsigned char characterByte(int load)
{
    return static_cast<unsigned char>(load & 0xFF);
}

} // namespace KeyEvent
