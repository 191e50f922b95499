#include "KeyTransmitter.h"

#include "KeyEvent.h"

#include <QByteArray>
#include <QClipboard>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHash>
#include <QMimeData>
#include <QTimer>
#include <QtDebug>
#include <array>
#include <optional>

namespace {

using NamedKey = KeyboardLayer::NamedKey;
using KeyCode = KeyboardLayer::KeyCode;

// Key index of the stream -> the key it presses (the key table says why each).
const std::array<NamedKey, KeyEvent::KeyNameCount> s_keyCode = {
#define DORVEX_KEY_LAYER_KEY(name, layerKey) NamedKey::layerKey,
    DORVEX_KEY_TABLE(DORVEX_KEY_LAYER_KEY)
#undef DORVEX_KEY_LAYER_KEY
};

// Latin-1 character -> key code (low 16 bits, NoKey when the layout has none) and the modifiers that
// produce it (high 16 bits), for the layout in s_layout.
constexpr quint32 kNoKeyEntry = KeyboardLayer::NoKey;
std::array<quint32, 256> s_keyMap = [] {
    std::array<quint32, 256> map{};
    map.fill(kNoKeyEntry);
    return map;
}();

// Latin-1 character -> the dead key that types it when a space follows, in the form of s_keyMap: for
// the characters a layout reaches only that way ('^' on a Swiss keyboard).
std::array<quint32, 256> s_deadKeyMap = s_keyMap;

// The layout s_keyMap was built for; none before the first character.
std::optional<KeyboardLayer::LayoutId> s_layout;

// The modifier keys as this program last pressed or released them. They stay down until released, so
// a script's CONTROL_DOWN reaches every key posted before its CONTROL_UP.
struct ModifierState
{
    bool shift = false;
    bool control = false;
    bool option = false;
    bool command = false;
};
ModifierState s_modifiers;

// What is typed instead of a character that the layout has no key for: plain ASCII that reads the
// same. The no-break space is a blank: typed as nothing, it would join the words it stands between
// ("Müller & Söhne AG" as "Müller&SöhneAG"). The soft hyphen, the diaeresis and control characters have
// none.
QHash<unsigned char, QByteArray> s_replacements;

const QHash<unsigned char, QByteArray>& replacements()
{
    if (s_replacements.isEmpty()) {
        static const struct
        {
            unsigned char c;
            const char* text;
        } table[] = {
            {0xA0, " "},
            {0xA1, "!"},
            {0xA2, "c"},
            {0xA3, "L"},
            {0xA4, "o"},
            {0xA5, "Y"},
            {0xA6, "|"},
            {0xA7, "S"},
            {0xA9, "(c)"},
            {0xAA, "a"},
            {0xAB, "<<"},
            {0xAC, "-"},
            {0xAE, "(R)"},
            {0xAF, "-"},
            {0xB0, "o"},
            {0xB1, "+-"},
            {0xB2, "2"},
            {0xB3, "3"},
            {0xB4, "'"},
            {0xB5, "u"},
            {0xB6, "P"},
            {0xB7, "."},
            {0xB8, ","},
            {0xB9, "1"},
            {0xBA, "o"},
            {0xBB, ">>"},
            {0xBC, "1/4"},
            {0xBD, "1/2"},
            {0xBE, "3/4"},
            {0xBF, "?"},
            {0xD7, "*"},
            {0xF7, "/"},
            // Capitals: ÀÁÂÃÄÅÆÇ ÈÉÊË ÌÍÎÏ ÐÑ ÒÓÔÕÖ Ø ÙÚÛÜ ÝÞ
            {0xC0, "A"},
            {0xC1, "A"},
            {0xC2, "A"},
            {0xC3, "A"},
            {0xC4, "Ae"},
            {0xC5, "A"},
            {0xC6, "Ae"},
            {0xC7, "C"},
            {0xC8, "E"},
            {0xC9, "E"},
            {0xCA, "E"},
            {0xCB, "E"},
            {0xCC, "I"},
            {0xCD, "I"},
            {0xCE, "I"},
            {0xCF, "I"},
            {0xD0, "D"},
            {0xD1, "N"},
            {0xD2, "O"},
            {0xD3, "O"},
            {0xD4, "O"},
            {0xD5, "O"},
            {0xD6, "Oe"},
            {0xD8, "O"},
            {0xD9, "U"},
            {0xDA, "U"},
            {0xDB, "U"},
            {0xDC, "Ue"},
            {0xDD, "Y"},
            {0xDE, "p"},
            // Small letters: ß àáâãäåæç èéêë ìíîï ðñ òóôõö ø ùúûü ýþÿ ('ö' gives "o" but 'Ö' "Oe")
            {0xDF, "ss"},
            {0xE0, "a"},
            {0xE1, "a"},
            {0xE2, "a"},
            {0xE3, "a"},
            {0xE4, "ae"},
            {0xE5, "a"},
            {0xE6, "ae"},
            {0xE7, "c"},
            {0xE8, "e"},
            {0xE9, "e"},
            {0xEA, "e"},
            {0xEB, "e"},
            {0xEC, "i"},
            {0xED, "i"},
            {0xEE, "i"},
            {0xEF, "i"},
            {0xF0, "d"},
            {0xF1, "n"},
            {0xF2, "o"},
            {0xF3, "o"},
            {0xF4, "o"},
            {0xF5, "o"},
            {0xF6, "o"},
            {0xF8, "o"},
            {0xF9, "u"},
            {0xFA, "u"},
            {0xFB, "u"},
            {0xFC, "ue"},
            {0xFD, "y"},
            {0xFE, "p"},
            {0xFF, "y"},
        };
        for (const auto& entry : table)
            s_replacements.insert(entry.c, QByteArray(entry.text));
    }
    return s_replacements;
}

KeyboardLayer::Modifiers modifierFlags()
{
    KeyboardLayer::Modifiers flags = KeyboardLayer::NoModifier;
    if (s_modifiers.shift)
        flags |= KeyboardLayer::Shift;
    if (s_modifiers.control)
        flags |= KeyboardLayer::Control;
    if (s_modifiers.option)
        flags |= KeyboardLayer::Option;
    if (s_modifiers.command)
        flags |= KeyboardLayer::Command;
    return flags;
}

// Clipboard content that notes when an application fetched it: the application that a paste reaches
// asks for the data after the keys were posted, so only then may the next write replace it.
class ServedMimeData : public QMimeData
{
public:
    bool served() const { return d_served; }
    // The loop to leave once the data has been fetched.
    void setWaiter(QEventLoop* loop) { d_waiter = loop; }

protected:
    QVariant retrieveData(const QString& mimeType, QVariant::Type type) const override
    {
        d_served = true;
        if (d_waiter)
            d_waiter->quit();
        return QMimeData::retrieveData(mimeType, type);
    }

private:
    mutable bool d_served = false;
    QPointer<QEventLoop> d_waiter;
};

} // namespace

KeyTransmitter::KeyTransmitter(KeyboardLayer& keyboard, QObject* parent) : QObject(parent), d_keyboard(keyboard) {}

void KeyTransmitter::transmitKeyEvent(int kind, int load)
{
    Event event;
    event.kind = kind;
    event.load = load;
    perform(event);
}

void KeyTransmitter::transmitClipboard(const QString& mimeType, const QByteArray& utf8)
{
    Event event;
    event.clipboard = true;
    event.mimeType = mimeType;
    event.utf8 = utf8;
    perform(event);
}

void KeyTransmitter::catchUp()
{
    if (d_performing)
        return;
    // The stream's events are queued calls of this object; delivered here, they keep their order.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    d_keyboard.sync();
}

void KeyTransmitter::beginRun()
{
    d_lineStart = true;
    d_fieldSoFar.clear();
}

void KeyTransmitter::perform(const Event& event)
{
    if (d_dropping) {
        describe(event, &d_untypedShortcut, &d_untyped);
        return;
    }
    d_backlog.append(event);
    if (d_performing)
        return;
    d_performing = true;
    while (!d_backlog.isEmpty()) {
        const Event next = d_backlog.takeFirst();
        if (!guardAllows(next)) {
            stop(next);
            break;
        }
        performNow(next);
    }
    d_performing = false;
}

bool KeyTransmitter::guardAllows(const Event& event)
{
    const bool postsKeys = !event.clipboard && (event.kind == KeyEvent::KeyDown || event.kind == KeyEvent::KeyUp ||
                                                event.kind == KeyEvent::Character);
    if (!d_guard || !postsKeys)
        return true;
    // The guard looks at where keys go now: the keys posted before must have gone already, or a change of
    // focus the guard sees could still take them.
    d_keyboard.sync();
    return d_guard(d_lineStart);
}

void KeyTransmitter::stop(const Event& refused)
{
    d_untyped.clear();
    d_untypedShortcut = s_modifiers.control || s_modifiers.option || s_modifiers.command;
    describe(refused, &d_untypedShortcut, &d_untyped);
    for (const Event& e : qAsConst(d_backlog))
        describe(e, &d_untypedShortcut, &d_untyped);
    d_backlog.clear();
    // The rest of the stream waits in the event queue: delivered now, it only adds to what is described.
    d_dropping = true;
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    d_dropping = false;
    // A key left down would stay down for the user's own typing; releasing it types nothing.
    while (!d_held.isEmpty())
        postNamedKey(d_held.takeLast(), false);
    d_keyboard.sync();
    const QString fieldSoFar = d_fieldSoFar;
    const QString untyped = d_untyped;
    beginRun();
    d_untyped.clear();
    emit stopped(fieldSoFar, untyped);
}

void KeyTransmitter::describe(const Event& event, bool* shortcut, QString* text)
{
    if (event.clipboard) {
        if (event.mimeType.isEmpty())
            *text += QString::fromUtf8(event.utf8);
        return;
    }
    const bool down = event.kind == KeyEvent::KeyDown;
    switch (event.kind) {
    case KeyEvent::KeyDown:
    case KeyEvent::KeyUp:
        switch (event.load) {
        case KeyEvent::Control:
        case KeyEvent::ControlL:
        case KeyEvent::ControlR:
        case KeyEvent::Alt:
        case KeyEvent::Command:
            *shortcut = down;
            return;
        case KeyEvent::Return:
        case KeyEvent::Enter:
            if (down && !*shortcut)
                *text += QLatin1Char('\n');
            return;
        case KeyEvent::Tab:
            if (down && !*shortcut)
                *text += QLatin1Char('\t');
            return;
        default:
            return;
        }
    case KeyEvent::Character:
        if (!*shortcut)
            *text += QChar::fromLatin1(char(KeyEvent::characterByte(event.load)));
        return;
    default:
        return;
    }
}

void KeyTransmitter::performNow(const Event& event)
{
    if (event.clipboard) {
        writeClipboard(event.mimeType, event.utf8);
        return;
    }
    const int kind = event.kind;
    const int load = event.load;
    switch (kind) {
    case KeyEvent::KeyDown:
    case KeyEvent::KeyUp:
        if (load < KeyEvent::FirstKey || load > KeyEvent::LastKey) {
            qWarning("Unknown key code %d", load);
            return;
        }
        postNamedKey(s_keyCode[size_t(load)], kind == KeyEvent::KeyDown);
        // The guard asks about the next line once, with the first key after the one that ended a field.
        d_lineStart =
            kind == KeyEvent::KeyDown && (load == KeyEvent::Return || load == KeyEvent::Enter || load == KeyEvent::Tab);
        if (d_lineStart)
            d_fieldSoFar.clear();
        return;
    case KeyEvent::Character: {
        const unsigned char c = KeyEvent::characterByte(load);
        typeCharacter(c);
        d_lineStart = false;
        if (!s_modifiers.control && !s_modifiers.option && !s_modifiers.command)
            d_fieldSoFar += QChar::fromLatin1(char(c));
        return;
    }
    case KeyEvent::Pause:
        // A pause of zero or less (a delay switched off, or a value that wrapped) waits for nothing.
        if (load > 0)
            d_keyboard.pause(load);
        return;
    default:
        return; // speed hints and unknown kinds carry nothing to do
    }
}

void KeyTransmitter::postNamedKey(NamedKey key, bool down)
{
    if (key == NamedKey::Absent)
        return;
    switch (key) {
    case NamedKey::Shift:
        s_modifiers.shift = down;
        break;
    case NamedKey::Control:
        s_modifiers.control = down;
        break;
    case NamedKey::Alt:
    case NamedKey::Option:
        s_modifiers.option = down;
        break;
    case NamedKey::Command:
        s_modifiers.command = down;
        break;
    default:
        break;
    }
    d_held.removeAll(key);
    if (down)
        d_held.append(key);
    const KeyCode code = d_keyboard.keyCode(key);
    if (code != KeyboardLayer::NoKey)
        postKey(code, down);
}

void KeyTransmitter::postKey(KeyCode code, bool down)
{
    // A key that cannot be posted is dropped: the engine's run does not depend on what was typed.
    d_keyboard.post(code, down, modifierFlags());
    d_keysSinceWrite = true;
}

void KeyTransmitter::writeClipboard(const QString& mimeType, const QByteArray& utf8)
{
    // The keys of a paste are on their way, but the application they reach fetches the clipboard only
    // when it handles them. Replacing the text before would paste the new text in the old place.
    auto* previous = static_cast<ServedMimeData*>(d_written.data());
    if (previous && d_keysSinceWrite && !previous->served()) {
        QEventLoop loop;
        previous->setWaiter(&loop);
        QTimer::singleShot(kPasteWaitMs, &loop, &QEventLoop::quit);
        loop.exec();
        if (d_written)
            previous->setWaiter(nullptr);
    }

    auto* data = new ServedMimeData;
    if (mimeType.isEmpty())
        data->setText(QString::fromUtf8(utf8));
    else
        data->setData(mimeType, utf8);
    QGuiApplication::clipboard()->setMimeData(data);
    d_written = data;
    d_keysSinceWrite = false;
}

void KeyTransmitter::typeCharacter(unsigned char c)
{
    const KeyboardLayer::LayoutId layout = d_keyboard.currentLayout();
    if (!s_layout || *s_layout != layout) {
        s_layout = layout;
        buildCharacterMap();
    }

    if (pressMapped(s_keyMap[c]))
        return;

    // No key for it: type the replacement, which is plain ASCII.
    const auto it = replacements().constFind(c);
    if (it != replacements().constEnd()) {
        for (const char r : *it)
            typeCharacter(static_cast<unsigned char>(r));
        return;
    }

    // Nor a replacement: a dead key that gives the character with a space. A character without any of
    // these is lost silently, like any other character the layout cannot type.
    if (s_deadKeyMap[c] == kNoKeyEntry)
        return;
    // An application composes the dead key with the space as soon as it reads them, ahead of keys it
    // read with them but has not handled yet: the keys before get the time to be handled first.
    d_keyboard.pause(kDeadKeySettleMs);
    pressMapped(s_deadKeyMap[c]);
    typeCharacter(' ');
}

bool KeyTransmitter::pressMapped(quint32 entry)
{
    const KeyCode code = KeyCode(entry & 0xFFFF);
    if (code == KeyboardLayer::NoKey)
        return false;
    const KeyboardLayer::Modifiers m = KeyboardLayer::Modifiers(entry >> 16);
    const bool control = m & KeyboardLayer::Control;
    const bool option = m & KeyboardLayer::Option;
    if (control)
        postNamedKey(NamedKey::Control, true);
    if (option)
        postNamedKey(NamedKey::Option, true);
    if (m & KeyboardLayer::Shift) {
        postNamedKey(NamedKey::Shift, true);
        postKey(code, true);
        postKey(code, false);
        postNamedKey(NamedKey::Shift, false);
    } else {
        postKey(code, true);
        postKey(code, false);
    }
    if (option)
        postNamedKey(NamedKey::Option, false);
    if (control)
        postNamedKey(NamedKey::Control, false);
    return true;
}

void KeyTransmitter::buildCharacterMap()
{
    s_keyMap.fill(kNoKeyEntry);
    s_deadKeyMap.fill(kNoKeyEntry);
    // The first combination that produces a character wins, and within it the lowest key code: plain
    // keys before shifted ones, and the third level only for what no simpler combination types.
    static const KeyboardLayer::Modifiers combinations[] = {
        KeyboardLayer::NoModifier,
        KeyboardLayer::Shift,
        KeyboardLayer::Control,
        KeyboardLayer::Option,
        KeyboardLayer::Control | KeyboardLayer::Shift,
        KeyboardLayer::Option | KeyboardLayer::Shift,
        KeyboardLayer::Control | KeyboardLayer::Option,
        KeyboardLayer::Control | KeyboardLayer::Option | KeyboardLayer::Shift,
    };
    for (const KeyboardLayer::Modifiers combination : combinations) {
        for (KeyCode code = 0; code < 255; ++code) {
            const quint32 entry = (quint32(combination) << 16) | code;
            QString text;
            QChar withSpace;
            if (d_keyboard.translate(code, combination, &text) && !text.isEmpty()) {
                const ushort u = text.at(0).unicode();
                if (u < 256 && text.at(0).isPrint() && s_keyMap[u] == kNoKeyEntry)
                    s_keyMap[u] = entry;
            } else if (d_keyboard.translateDeadKey(code, combination, &withSpace)) {
                const ushort u = withSpace.unicode();
                if (u < 256 && s_deadKeyMap[u] == kNoKeyEntry)
                    s_deadKeyMap[u] = entry;
            }
        }
    }
}
