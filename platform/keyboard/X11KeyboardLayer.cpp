#include "X11KeyboardLayer.h"

#include <QThread>
#include <QVector>

// Xlib last: its macros (None, Bool, Status, KeyPress...) would break the Qt headers.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

// What each named key is called in the X keymap. Option is the third-level shift (AltGr) because that
// is what reaches the characters the layouts put on their third level. Command is the right Control
// key: the shortcuts that scripts make with Command (paste is Command+V) are Control shortcuts here,
// and a key of its own keeps a held CONTROL and a held COMMAND apart.
KeySym keySymOf(KeyboardLayer::NamedKey key)
{
    using K = KeyboardLayer::NamedKey;
    switch (key) {
    case K::Absent:
        return NoSymbol;
    case K::KeypadEnter:
        return XK_KP_Enter;
    case K::Tab:
        return XK_Tab;
    case K::Home:
        return XK_Home;
    case K::End:
        return XK_End;
    case K::ForwardDelete:
        return XK_Delete;
    case K::Backspace:
        return XK_BackSpace;
    case K::PageUp:
        return XK_Prior;
    case K::PageDown:
        return XK_Next;
    case K::Control:
        return XK_Control_L;
    case K::Shift:
        return XK_Shift_L;
    case K::Alt:
        return XK_Alt_L;
    case K::Option:
        return XK_ISO_Level3_Shift;
    case K::Command:
        return XK_Control_R;
    case K::CursorDown:
        return XK_Down;
    case K::CursorUp:
        return XK_Up;
    case K::CursorLeft:
        return XK_Left;
    case K::CursorRight:
        return XK_Right;
    case K::F1:
        return XK_F1;
    case K::F2:
        return XK_F2;
    case K::F3:
        return XK_F3;
    case K::F4:
        return XK_F4;
    case K::F5:
        return XK_F5;
    case K::F6:
        return XK_F6;
    case K::F7:
        return XK_F7;
    case K::F8:
        return XK_F8;
    case K::F9:
        return XK_F9;
    case K::F10:
        return XK_F10;
    case K::F11:
        return XK_F11;
    case K::F12:
        return XK_F12;
    case K::Escape:
        return XK_Escape;
    case K::Return:
        return XK_Return;
    }
    return NoSymbol;
}

// The character a keysym stands for. Only keysyms that name a character count: Latin-1 keysyms equal
// their character, Unicode keysyms carry it in their low bits. Keypad keysyms are left out on purpose:
// what a keypad key types depends on the Num Lock state, which a posted key cannot rely on.
bool textOf(KeySym sym, QString* text)
{
    if ((sym >= 0x20 && sym <= 0x7E) || (sym >= 0xA0 && sym <= 0xFF)) {
        *text = QString(QChar(ushort(sym)));
        return true;
    }
    if ((sym & 0xFF000000) == 0x01000000) {
        const char32_t ucs = char32_t(sym & 0x00FFFFFF);
        *text = QString::fromUcs4(&ucs, 1);
        return true;
    }
    return false;
}

} // namespace

struct X11KeyboardLayer::Private
{
    Display* display = nullptr;
    int xkbEventBase = 0;
    bool xtest = false;
    XkbDescPtr keymap = nullptr;
    int group = -1;
    LayoutId layout = 0;
    unsigned level3Mask = 0;  // the real modifier(s) that the third-level shift sets
    QVector<KeyCode> pressed; // keys this layer holds down
    bool relockCaps = false;  // Caps Lock was unlocked for our keys and must be locked again

    void loadKeymap()
    {
        if (keymap)
            XkbFreeKeyboard(keymap, 0, True);
        keymap = XkbGetMap(display, XkbAllClientInfoMask, XkbUseCoreKbd);
        level3Mask = 0;
        if (!keymap)
            return;
        for (int kc = keymap->min_key_code; kc <= keymap->max_key_code; ++kc) {
            if (XkbKeyNumGroups(keymap, kc) > 0 && XkbKeySymEntry(keymap, kc, 0, 0) == XK_ISO_Level3_Shift)
                level3Mask |= keymap->map->modmap[kc];
        }
    }

    // The group the keymap really uses for key `kc` when `group` is in effect (out-of-range groups wrap).
    int effectiveGroup(int kc) const
    {
        const int groups = XkbKeyNumGroups(keymap, kc);
        return groups > 0 ? group % groups : -1;
    }

    KeyCode codeOf(KeySym sym) const
    {
        if (!keymap || sym == NoSymbol)
            return NoKey;
        for (int kc = keymap->min_key_code; kc <= keymap->max_key_code; ++kc) {
            const int g = effectiveGroup(kc);
            if (g >= 0 && XkbKeySymEntry(keymap, kc, 0, g) == sym)
                return KeyCode(kc);
        }
        return NoKey;
    }

    // The keysym that `code` with `modifiers` gives on the current layout; NoSymbol for none.
    KeySym symOf(KeyCode code, Modifiers modifiers) const
    {
        // Control and Command combinations are shortcuts here, not characters.
        if (!keymap || (modifiers & (Control | Command)))
            return NoSymbol;
        if (code < keymap->min_key_code || code > keymap->max_key_code || effectiveGroup(code) < 0)
            return NoSymbol;
        unsigned mods = 0;
        if (modifiers & Shift)
            mods |= ShiftMask;
        if (modifiers & Option) {
            if (!level3Mask)
                return NoSymbol; // the layout has no third-level shift
            mods |= level3Mask;
        }
        KeySym sym = NoSymbol;
        unsigned consumed = 0;
        if (!XkbTranslateKeyCode(keymap, code, XkbBuildCoreState(mods, group), &consumed, &sym))
            return NoSymbol;
        return sym;
    }

    void setCapsLock(bool locked) { XkbLockModifiers(display, XkbUseCoreKbd, LockMask, locked ? LockMask : 0); }
};

X11KeyboardLayer::X11KeyboardLayer() : d(new Private)
{
    d->layout = newLayoutId();
    d->display = XOpenDisplay(nullptr);
    if (!d->display)
        return;
    int opcode = 0, errorBase = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (!XkbQueryExtension(d->display, &opcode, &d->xkbEventBase, &errorBase, &major, &minor)) {
        XCloseDisplay(d->display);
        d->display = nullptr;
        return;
    }
    int eventBase = 0;
    d->xtest = XTestQueryExtension(d->display, &eventBase, &errorBase, &major, &minor);
    // A new keymap (setxkbmap, a layout switch that loads a map) must be seen so the caller rebuilds.
    const unsigned long notify = XkbNewKeyboardNotifyMask | XkbMapNotifyMask;
    XkbSelectEvents(d->display, XkbUseCoreKbd, notify, notify);
}

X11KeyboardLayer::~X11KeyboardLayer()
{
    if (!d->display)
        return;
    // Keys posted through XTest stay down after we are gone; a Control left pressed by a script that
    // never released it would spoil every later keystroke of the user.
    const QVector<KeyCode> held = d->pressed;
    for (KeyCode code : held)
        post(code, false, NoModifier);
    if (d->relockCaps)
        d->setCapsLock(true);
    XSync(d->display, False);
    if (d->keymap)
        XkbFreeKeyboard(d->keymap, 0, True);
    XCloseDisplay(d->display);
}

bool X11KeyboardLayer::isAvailable() const
{
    return d->display && d->xtest;
}

KeyboardLayer::LayoutId X11KeyboardLayer::currentLayout()
{
    if (!d->display)
        return d->layout;
    // The state request is a round trip: every keymap notification sent before it is queued after it.
    XkbStateRec state{};
    if (XkbGetState(d->display, XkbUseCoreKbd, &state) != Success)
        return d->layout;
    bool changed = !d->keymap;
    while (XPending(d->display)) {
        XEvent event;
        XNextEvent(d->display, &event);
        if (event.type == d->xkbEventBase) {
            const int kind = reinterpret_cast<XkbEvent*>(&event)->any.xkb_type;
            changed |= kind == XkbNewKeyboardNotify || kind == XkbMapNotify;
        } else if (event.type == MappingNotify) {
            XRefreshKeyboardMapping(&event.xmapping);
            changed = true;
        }
    }
    if (changed)
        d->loadKeymap();
    if (changed || state.group != d->group) {
        d->group = state.group;
        d->layout = newLayoutId();
    }
    return d->layout;
}

bool X11KeyboardLayer::translate(KeyCode code, Modifiers modifiers, QString* text)
{
    const KeySym sym = d->symOf(code, modifiers);
    return sym != NoSymbol && textOf(sym, text);
}

bool X11KeyboardLayer::translateDeadKey(KeyCode code, Modifiers modifiers, QChar* withSpace)
{
    // Only the dead keys that the desktop's compose tables turn into their own accent when a space
    // follows: others give a different character (a dead acute and a space give an apostrophe).
    switch (d->symOf(code, modifiers)) {
    case XK_dead_circumflex:
        *withSpace = QLatin1Char('^');
        return true;
    case XK_dead_grave:
        *withSpace = QLatin1Char('`');
        return true;
    case XK_dead_tilde:
        *withSpace = QLatin1Char('~');
        return true;
    default:
        return false;
    }
}

KeyboardLayer::KeyCode X11KeyboardLayer::keyCode(NamedKey key)
{
    // The keymap is read when the layout is asked for. A run may press a key before it types its first
    // character (a paste, a Tab first): without a keymap that key would be lost, and the 'v' of the
    // paste typed as a letter.
    currentLayout();
    const KeyCode code = d->codeOf(keySymOf(key));
    // A third-level key that sets no modifier would type the wrong level.
    if (key == NamedKey::Option && !d->level3Mask)
        return NoKey;
    return code;
}

bool X11KeyboardLayer::post(KeyCode code, bool down, Modifiers flags)
{
    Q_UNUSED(flags) // the server derives the modifiers from the keys this layer holds down
    if (!isAvailable() || code < 8 || code > 255)
        return false;
    // The key must be seen with our modifiers only: a locked Caps Lock would turn "Muster" into
    // "mUSTER". It is unlocked while any of our keys is down and locked again when the last is up.
    if (down && d->pressed.isEmpty() && !d->relockCaps) {
        XkbStateRec state{};
        if (XkbGetState(d->display, XkbUseCoreKbd, &state) == Success && (state.locked_mods & LockMask)) {
            d->setCapsLock(false);
            d->relockCaps = true;
        }
    }
    XTestFakeKeyEvent(d->display, code, down ? True : False, CurrentTime);
    if (down) {
        if (!d->pressed.contains(code))
            d->pressed.append(code);
    } else {
        d->pressed.removeAll(code);
        if (d->pressed.isEmpty() && d->relockCaps) {
            d->setCapsLock(true);
            d->relockCaps = false;
        }
    }
    XFlush(d->display);
    return true;
}

void X11KeyboardLayer::sync()
{
    // Flushed is not taken: the server serves its clients in turns, and requests of another client
    // (the toolkit's connection mapping a dialog, the window manager focusing it) may be handled before
    // keys still waiting on this connection.
    if (d->display)
        XSync(d->display, False);
}

void X11KeyboardLayer::pause(int ms)
{
    if (d->display)
        XFlush(d->display);
    if (ms > 0)
        QThread::msleep(ulong(ms));
}
