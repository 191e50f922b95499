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

// Key indexes: the loads of KeyDown and KeyUp, in the order of ParamEngine::s_keyName. Return and Enter
// are different keys; which physical key each index means is the transmitter's business.
enum Key : int
{
    Return = 0,
    Tab = 1,
    Home = 2,
    End = 3,
    Insert = 4,
    Delete = 5,
    Backspace = 6,
    PageUp = 7,
    PageDown = 8,
    ControlL = 9,
    ControlR = 10,
    CursorDown = 11,
    CursorUp = 12,
    CursorLeft = 13,
    CursorRight = 14,
    Control = 15,
    Shift = 16,
    Alt = 17,
    F1 = 18,
    F2 = 19,
    F3 = 20,
    F4 = 21,
    F5 = 22,
    F6 = 23,
    F7 = 24,
    F8 = 25,
    F9 = 26,
    F10 = 27,
    F11 = 28,
    F12 = 29,
    Command = 30,
    Escape = 31,
    Enter = 32,
    // Named by the script language but never sent: the receiver rejects it like any index above
    // LastKey.
    Paste = 33,
};

constexpr int KeyNameCount = 34; // the names, Paste included
constexpr int FirstKey = Return;
constexpr int LastKey = Enter; // the highest index the receiver accepts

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
