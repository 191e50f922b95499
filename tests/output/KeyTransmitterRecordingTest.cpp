// The keystroke transmitter against a recording keyboard: which keys, modifiers and pauses each event
// of the key-event stream turns into, on small table layouts where every answer is known.
#include "output/KeyEvent.h"
#include "output/KeyTransmitter.h"
#include "output/ParamEngine.h"
#include "platform/keyboard/RecordingKeyboardLayer.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QStringList>
#include <QTimer>
#include <gtest/gtest.h>

// Shows texts as text in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

using Layer = RecordingKeyboardLayer;
using Event = Layer::Event;
using NamedKey = KeyboardLayer::NamedKey;
constexpr KeyboardLayer::Modifiers S = KeyboardLayer::Shift, O = KeyboardLayer::Option, C = KeyboardLayer::Control,
                                   M = KeyboardLayer::Command, None = KeyboardLayer::NoModifier;

// A layout like many Latin keyboards: letters on codes 10.., capitals with shift, digits on 40..,
// '@' and '#' on the third level, and a few keys placed to show which of several candidates wins.
Layer::Layout baseLayout()
{
    Layer::Layout l;
    for (int i = 0; i < 26; ++i) {
        l.insert({KeyboardLayer::KeyCode(10 + i), None}, QString(QChar('a' + i)));
        l.insert({KeyboardLayer::KeyCode(10 + i), S}, QString(QChar('A' + i)));
    }
    for (int i = 0; i < 10; ++i)
        l.insert({KeyboardLayer::KeyCode(40 + i), None}, QString(QChar('0' + i)));
    l.insert({42, O}, "@");
    l.insert({43, O | S}, "#");
    l.insert({50, None}, " ");
    l.insert({51, None}, ".");
    l.insert({52, S}, "/");
    l.insert({53, None}, "'");
    l.insert({54, S}, "(");
    l.insert({55, S}, ")");
    l.insert({5, O}, "x"); // 'x' also on 33 without modifiers: no modifier beats a lower code
    l.insert({3, S}, "-"); // '-' also on 80 without modifiers: the first combination wins
    l.insert({80, None}, "-");
    l.insert({81, None}, "-");
    l.insert({20, O}, QString(QChar(0xA7)));            // '§' with option on 20 and with control on 200:
    l.insert({200, C}, QString(QChar(0xA7)));           // control comes first in the order of combinations
    l.insert({201, C}, "k");                            // a character only reachable with control
    l.insert({60, None}, QString(QChar(0x01)));         // not printable: never typed
    l.insert({61, None}, "");                           // a key without text
    l.insert({62, None}, QString::fromUcs4(U"\u20AC")); // beyond Latin-1: ignored
    return l;
}

// The same with the Swiss letters that have keys of their own.
Layer::Layout swissLayout()
{
    Layer::Layout l = baseLayout();
    l.insert({70, None}, QString(QChar(0xE4))); // ä
    l.insert({71, None}, QString(QChar(0xF6))); // ö
    l.insert({70, S}, QString(QChar(0xE0)));    // à
    return l;
}

KeyboardLayer::KeyCode named(NamedKey key)
{
    return Layer::namedKeyCode(key);
}

// Reads back what a receiver on `layout` would see: the text of every key press, with the
// modifiers it was posted with. Named keys show as <code>.
QString typedText(const QVector<Event>& events, const Layer::Layout& layout)
{
    QString text;
    for (const Event& e : events) {
        if (e.type != Event::Key || !e.down || e.code >= 0x100)
            continue;
        text += layout.value({e.code, KeyboardLayer::Modifiers(e.flags & (S | O | C))}, "<?>");
    }
    return text;
}

class KeyTransmitterRecording : public ::testing::Test
{
protected:
    void typeLatin1(const QByteArray& bytes)
    {
        for (char b : bytes)
            transmitter.transmitKeyEvent(KeyEvent::Character, KeyEvent::characterLoad(static_cast<unsigned char>(b)));
    }
    void key(int kind, int index) { transmitter.transmitKeyEvent(kind, index); }

    Layer layer{baseLayout()};
    KeyTransmitter transmitter{layer};
};

struct CharacterCase
{
    const char* what;
    int load;
    QVector<Event> events;
};

TEST_F(KeyTransmitterRecording, PostsEachCharacterWithTheKeysItsLayoutNeeds)
{
    const KeyboardLayer::KeyCode shift = named(NamedKey::Shift), option = named(NamedKey::Option),
                                 control = named(NamedKey::Control);
    const QVector<CharacterCase> cases = {
        {"plain key", 'a', {Event::key(10, true, None), Event::key(10, false, None)}},
        {"shift: the first three events carry it, the last none",
         'A',
         {Event::key(shift, true, S), Event::key(10, true, S), Event::key(10, false, S),
          Event::key(shift, false, None)}},
        {"option",
         '@',
         {Event::key(option, true, O), Event::key(42, true, O), Event::key(42, false, O),
          Event::key(option, false, None)}},
        {"option and shift",
         '#',
         {Event::key(option, true, O), Event::key(shift, true, O | S), Event::key(43, true, O | S),
          Event::key(43, false, O | S), Event::key(shift, false, O), Event::key(option, false, None)}},
        {"no modifier beats option even on a higher code",
         'x',
         {Event::key(33, true, None), Event::key(33, false, None)}},
        {"no modifier beats shift on a lower code; lowest code wins",
         '-',
         {Event::key(80, true, None), Event::key(80, false, None)}},
        {"control comes before option",
         KeyEvent::characterLoad(0xA7),
         {Event::key(control, true, C), Event::key(200, true, C), Event::key(200, false, C),
          Event::key(control, false, None)}},
        {"not printable, no replacement", 0x01, {}},
        {"no-break space without a key: a blank", KeyEvent::characterLoad(0xA0),
         {Event::key(50, true, None), Event::key(50, false, None)}},
        {"soft hyphen types nothing", KeyEvent::characterLoad(0xAD), {}},
        {"diaeresis types nothing", KeyEvent::characterLoad(0xA8), {}},
        {"delete character: no key, no replacement", 0x7F, {}},
    };
    for (const CharacterCase& c : cases) {
        layer.clearEvents();
        transmitter.transmitKeyEvent(KeyEvent::Character, c.load);
        EXPECT_EQ(layer.events(), c.events) << c.what;
    }
}

TEST_F(KeyTransmitterRecording, TypesReplacementsForCharactersWithoutKey)
{
    const struct
    {
        unsigned char c;
        const char* typed;
    } cases[] = {
        {0xE4, "ae"},  {0xF6, "o"},   {0xD6, "Oe"},  {0xC4, "Ae"}, {0xDC, "Ue"}, {0xFC, "ue"},
        {0xDF, "ss"},  {0xBD, "1/2"}, {0xBC, "1/4"}, {0xE9, "e"},  {0xE7, "c"},  {0xB4, "'"},
        {0xA9, "(c)"}, {0xAE, "(R)"}, {0xFF, "y"},   {0xDE, "p"},  {0xB2, "2"},
    };
    for (const auto& c : cases) {
        layer.clearEvents();
        transmitter.transmitKeyEvent(KeyEvent::Character, KeyEvent::characterLoad(c.c));
        EXPECT_EQ(typedText(layer.events(), baseLayout()), QString(c.typed)) << "byte " << int(c.c);
    }
}

TEST_F(KeyTransmitterRecording, TypesDeadKeyCharactersAsTheDeadKeyAndASpace)
{
    // '^', '`' and '~' only through dead keys, '~' and '´' also reachable otherwise.
    Layer::Layout layout = baseLayout();
    layout.insert({91, O}, "~");
    const Layer::DeadKeys dead = {{{90, None}, '^'}, {{90, S}, '`'}, {{90, O | S}, '~'}, {{92, None}, QChar(0xB4)}};
    layer.setLayout(layout, dead);
    typeLatin1("a^`~\xb4\xa8");
    const KeyboardLayer::KeyCode shift = named(NamedKey::Shift), option = named(NamedKey::Option);
    EXPECT_EQ(layer.events(), (QVector<Event>{
                                  Event::key(10, true, None),
                                  Event::key(10, false, None),                    // a
                                  Event::pause(KeyTransmitter::kDeadKeySettleMs), // ^ and a space
                                  Event::key(90, true, None),
                                  Event::key(90, false, None),
                                  Event::key(50, true, None),
                                  Event::key(50, false, None),
                                  Event::pause(KeyTransmitter::kDeadKeySettleMs), // ` and a space
                                  Event::key(shift, true, S),
                                  Event::key(90, true, S),
                                  Event::key(90, false, S),
                                  Event::key(shift, false, None),
                                  Event::key(50, true, None),
                                  Event::key(50, false, None),
                                  Event::key(option, true, O),
                                  Event::key(91, true, O), // ~ on a key of its own
                                  Event::key(91, false, O),
                                  Event::key(option, false, None),
                                  Event::key(53, true, None),
                                  Event::key(53, false, None), // ´ has its replacement
                                  // the diaeresis has neither key, replacement nor dead key: nothing
                              }));
}

TEST_F(KeyTransmitterRecording, TakesANegativeCharacterLoadAsItsByte)
{
    layer.setLayout(swissLayout());
    transmitter.transmitKeyEvent(KeyEvent::Character, -28); // 0xE4 'ä'
    EXPECT_EQ(layer.events(), (QVector<Event>{Event::key(70, true, None), Event::key(70, false, None)}));
    layer.clearEvents();
    transmitter.transmitKeyEvent(KeyEvent::Character, 0xE4 - 256 - 256); // only the low byte counts
    EXPECT_EQ(typedText(layer.events(), swissLayout()), QString(QChar(0xE4)));
}

TEST_F(KeyTransmitterRecording, TypesATextOnTwoLayouts)
{
    const QByteArray text = QByteArray("Muster G") + char(0xE4) + "rtnerei AG 1949.75 @#" + char(0xD6) + char(0xF6);
    typeLatin1(text);
    EXPECT_EQ(typedText(layer.events(), baseLayout()), "Muster Gaertnerei AG 1949.75 @#Oeo");

    layer.setLayout(swissLayout());
    layer.clearEvents();
    typeLatin1(text);
    EXPECT_EQ(typedText(layer.events(), swissLayout()), "Muster G\u00e4rtnerei AG 1949.75 @#Oe\u00f6");
}

// A bill's line on its way from the payload to the keys: a letter written as a base letter and
// combining marks arrives as that letter, a mark that composes with nothing is dropped, a character that
// shows nothing arrives as nothing, and nothing beyond Latin-1 arrives as a blank or a stand-in.
TEST_F(KeyTransmitterRecording, LettersWrittenWithCombiningMarksAreTypedComposed)
{
    Layer::Layout layout = swissLayout();
    layout.insert({72, None}, QString(QChar(0xFC))); // ü
    layout.insert({73, None}, QString(QChar(0xE9))); // é
    layout.insert({74, None}, QString(QChar(0xE8))); // è
    layer.setLayout(layout);
    ParamEngine engine;
    QObject::connect(&engine, &ParamEngine::emitKeyEvent, &transmitter, &KeyTransmitter::transmitKeyEvent);
    ASSERT_EQ(engine.setCommands("Prog:Test\nWENN_QR_CODE...\nEVAL:=qr(0)\nSTRING:=.\nEVAL:=qr(1) + '\\u20ac'\n"), 0);

    const struct
    {
        const char* line; // UTF-8
        const char* typed;
    } cases[] = {
        {"Mu\u0308ller", "M\u00fcller"},
        {"Jose\u0301 Ste\u0300phane", "Jos\u00e9 St\u00e8phane"},
        {"\u0308Zu\u0308\u0308rich", "Z\u00fcrich"}, // marks on nothing, and one too many
        {"Gr\u00fc\u0308n", "Gr\u00fcn"},
        {"S\u0327ahin Z\u030cupan", "Sahin Zupan"}, // composed beyond Latin-1: the base letters
        {"A\u030angstro\u0308m", "Angstr\u00f6m"},  // composed in Latin-1, then its replacement
        {"\u212bngstro\u0308m", "Angstr\u00f6m"},   // the Angstrom sign is the letter
        {"D\u0338", "D"},                           // a mark that composes with nothing at all
        {"\ufeffFir\u200bma\u00ad\u200e", "Firma"}, // what shows nothing arrives as nothing
    };
    for (const auto& c : cases) {
        layer.clearEvents();
        ASSERT_EQ(engine.runQrCode(QString::fromUtf8(c.line) + "\n5 "), ParamEngine::Ok) << c.line;
        EXPECT_EQ(typedText(layer.events(), layout), QString::fromUtf8(c.typed) + ".5 EUR") << c.line;
    }
}

// A space of any width or kind keeps a payee's words apart: a bill's line carries a blank in its place,
// typed and on the clipboard alike, and a no-break space of the script's own text or of the stream is
// typed as a blank on a layout without a key for it. Where the layout has that key, it types it.
TEST_F(KeyTransmitterRecording, SpacesBeyondAsciiAreTypedAsBlanks)
{
    ParamEngine engine;
    QObject::connect(&engine, &ParamEngine::emitKeyEvent, &transmitter, &KeyTransmitter::transmitKeyEvent);
    QObject::connect(&engine, &ParamEngine::emitClipboard, &transmitter, &KeyTransmitter::transmitClipboard);
    ASSERT_EQ(engine.setCommands("Prog:Test\nWENN_QR_CODE...\nEVAL:=qr(0)\nSTRING:=\xa0x\n"
                                 "BEGINCB\nEVAL:=qr(0)\nCOMMITCB\n"),
              0);
    const struct
    {
        const char* name;
        char16_t space;
    } spaces[] = {
        {"no-break space", 0x00A0},         {"en quad", 0x2000},         {"en space", 0x2002},
        {"em space", 0x2003},               {"figure space", 0x2007},    {"punctuation space", 0x2008},
        {"thin space", 0x2009},             {"hair space", 0x200A},      {"narrow no-break space", 0x202F},
        {"medium mathematical space", 0x205F}, {"ideographic space", 0x3000}, {"ogham space mark", 0x1680},
    };
    for (const auto& s : spaces) {
        layer.clearEvents();
        const QString sp(QChar(s.space));
        ASSERT_EQ(engine.runQrCode("Rechnung" + sp + "Nr." + sp + "4711"), ParamEngine::Ok) << s.name;
        EXPECT_EQ(typedText(layer.events(), baseLayout()), QString("Rechnung Nr. 4711 x")) << s.name;
        EXPECT_EQ(QGuiApplication::clipboard()->text(), "Rechnung Nr. 4711") << s.name;
    }

    Layer::Layout withKey = baseLayout();
    withKey.insert({50, O}, QString(QChar(0xA0)));
    layer.setLayout(withKey);
    layer.clearEvents();
    typeLatin1("a\xa0z");
    EXPECT_EQ(typedText(layer.events(), withKey), QString::fromUtf16(u"a\u00a0z"));
}

TEST_F(KeyTransmitterRecording, RebuildsTheCharacterMapOnlyWhenTheLayoutChanged)
{
    const int fullBuild = 8 * 255; // every key under every modifier combination
    typeLatin1("ab");
    EXPECT_EQ(layer.translations(), fullBuild); // built on the first character, not again

    layer.setLayout(swissLayout());
    layer.setLayout(baseLayout()); // two switches without typing cost nothing
    EXPECT_EQ(layer.translations(), fullBuild);
    typeLatin1("a");
    EXPECT_EQ(layer.translations(), 2 * fullBuild);

    layer.setLayout(swissLayout());
    layer.clearEvents();
    transmitter.transmitKeyEvent(KeyEvent::Character, KeyEvent::characterLoad(0xE4));
    EXPECT_EQ(layer.translations(), 3 * fullBuild);
    EXPECT_EQ(typedText(layer.events(), swissLayout()), QString(QChar(0xE4)));

    layer.setLayout(baseLayout()); // switching back rebuilds again: 'ä' has no key there any more
    layer.clearEvents();
    transmitter.transmitKeyEvent(KeyEvent::Character, KeyEvent::characterLoad(0xE4));
    EXPECT_EQ(layer.translations(), 4 * fullBuild);
    EXPECT_EQ(typedText(layer.events(), baseLayout()), "ae");

    key(KeyEvent::KeyDown, KeyEvent::Tab); // keys and pauses never look at the layout
    transmitter.transmitKeyEvent(KeyEvent::Pause, 5);
    EXPECT_EQ(layer.translations(), 4 * fullBuild);
}

TEST_F(KeyTransmitterRecording, WithoutLayoutDataNothingIsTyped)
{
    layer.setLayout({});
    typeLatin1(QByteArray("a1 ") + char(0xE4));
    EXPECT_TRUE(layer.events().isEmpty());
}

// Catches the warnings of the transmitter.
struct WarningLog
{
    static QStringList& lines()
    {
        static QStringList l;
        return l;
    }
    static void handler(QtMsgType type, const QMessageLogContext&, const QString& msg)
    {
        if (type == QtWarningMsg)
            lines().append(msg);
    }
    WarningLog() : previous(qInstallMessageHandler(handler)) { lines().clear(); }
    ~WarningLog() { qInstallMessageHandler(previous); }
    QtMessageHandler previous;
};

TEST_F(KeyTransmitterRecording, PostsTheKeyOfEachIndex)
{
    const struct
    {
        int index;
        NamedKey key;
    } cases[] = {
        {KeyEvent::Return, NamedKey::KeypadEnter},
        {KeyEvent::Enter, NamedKey::Return},
        {KeyEvent::Tab, NamedKey::Tab},
        {KeyEvent::Delete, NamedKey::ForwardDelete},
        {KeyEvent::Backspace, NamedKey::Backspace},
        {KeyEvent::Escape, NamedKey::Escape},
        {KeyEvent::CursorLeft, NamedKey::CursorLeft},
        {KeyEvent::PageDown, NamedKey::PageDown},
        {KeyEvent::F1, NamedKey::F1},
        {KeyEvent::F12, NamedKey::F12},
    };
    WarningLog log;
    for (const auto& c : cases) {
        layer.clearEvents();
        key(KeyEvent::KeyDown, c.index);
        key(KeyEvent::KeyUp, c.index);
        EXPECT_EQ(layer.events(),
                  (QVector<Event>{Event::key(named(c.key), true, None), Event::key(named(c.key), false, None)}))
            << "index " << c.index;
    }
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(KeyTransmitterRecording, DropsInsertSilentlyAndWarnsOfUnknownIndexes)
{
    WarningLog log;
    key(KeyEvent::KeyDown, KeyEvent::Insert);
    key(KeyEvent::KeyUp, KeyEvent::Insert);
    EXPECT_TRUE(layer.events().isEmpty());
    EXPECT_TRUE(log.lines().isEmpty());

    key(KeyEvent::KeyDown, KeyEvent::Paste);
    key(KeyEvent::KeyUp, -1);
    EXPECT_TRUE(layer.events().isEmpty());
    EXPECT_EQ(log.lines(), (QStringList{"Unknown key code 33", "Unknown key code -1"}));

    // A key the keyboard does not have is dropped like Insert.
    layer.setNamedKeyMissing(NamedKey::F12, true);
    key(KeyEvent::KeyDown, KeyEvent::F12);
    EXPECT_TRUE(layer.events().isEmpty());
}

TEST_F(KeyTransmitterRecording, HeldModifiersReachEveryKeyUntilReleased)
{
    const KeyboardLayer::KeyCode control = named(NamedKey::Control);
    key(KeyEvent::KeyDown, KeyEvent::Control);
    typeLatin1("c");
    key(KeyEvent::KeyUp, KeyEvent::Control);
    EXPECT_EQ(layer.events(), (QVector<Event>{Event::key(control, true, C), Event::key(12, true, C),
                                              Event::key(12, false, C), Event::key(control, false, None)}));

    // ControlR presses the same control key as ControlL and Control; Alt holds option.
    layer.clearEvents();
    key(KeyEvent::KeyDown, KeyEvent::ControlR);
    key(KeyEvent::KeyDown, KeyEvent::Alt);
    key(KeyEvent::KeyDown, KeyEvent::Shift);
    key(KeyEvent::KeyDown, KeyEvent::Command);
    typeLatin1("z");
    key(KeyEvent::KeyUp, KeyEvent::ControlL);
    key(KeyEvent::KeyUp, KeyEvent::Alt);
    key(KeyEvent::KeyUp, KeyEvent::Shift);
    typeLatin1("z");
    key(KeyEvent::KeyUp, KeyEvent::Command);
    const QVector<Event> expected = {
        Event::key(control, true, C),
        Event::key(named(NamedKey::Alt), true, C | O),
        Event::key(named(NamedKey::Shift), true, C | O | S),
        Event::key(named(NamedKey::Command), true, C | O | S | M),
        Event::key(35, true, C | O | S | M),
        Event::key(35, false, C | O | S | M),
        Event::key(control, false, O | S | M),
        Event::key(named(NamedKey::Alt), false, S | M),
        Event::key(named(NamedKey::Shift), false, M),
        Event::key(35, true, M), // a forgotten COMMAND_UP keeps the flag on every later key
        Event::key(35, false, M),
        Event::key(named(NamedKey::Command), false, None),
    };
    EXPECT_EQ(layer.events(), expected);
}

TEST_F(KeyTransmitterRecording, PausesAndIgnoresSpeedHintsAndUnknownKinds)
{
    transmitter.transmitKeyEvent(KeyEvent::Pause, 40);
    transmitter.transmitKeyEvent(KeyEvent::SpeedHint, 20);
    transmitter.transmitKeyEvent(7, 1);
    transmitter.transmitKeyEvent(-1, 1);
    transmitter.transmitKeyEvent(KeyEvent::Pause, 0);
    transmitter.transmitKeyEvent(KeyEvent::Pause, -2147483647);
    EXPECT_EQ(layer.events(), (QVector<Event>{Event::pause(40)}));
}

TEST_F(KeyTransmitterRecording, PerformsQueuedEventsInOrder)
{
    // The controller's wiring: the engine's whole sequence is queued before the first is performed.
    const QVector<QPair<int, int>> events = {{KeyEvent::Character, '1'},
                                             {KeyEvent::Pause, 40},
                                             {KeyEvent::KeyDown, KeyEvent::Tab},
                                             {KeyEvent::KeyUp, KeyEvent::Tab}};
    for (const auto& e : events)
        QMetaObject::invokeMethod(&transmitter, "transmitKeyEvent", Qt::QueuedConnection, Q_ARG(int, e.first),
                                  Q_ARG(int, e.second));
    EXPECT_TRUE(layer.events().isEmpty());
    QCoreApplication::processEvents();
    const KeyboardLayer::KeyCode tab = named(NamedKey::Tab);
    EXPECT_EQ(layer.events(), (QVector<Event>{Event::key(41, true, None), Event::key(41, false, None), Event::pause(40),
                                              Event::key(tab, true, None), Event::key(tab, false, None)}));
}

TEST_F(KeyTransmitterRecording, ClipboardWritesKeepTheirPlaceAmongTheKeys)
{
    // A write with a paste after it that nobody fetches holds the stream back for a while, never for
    // good; events that arrive meanwhile follow in their order.
    QClipboard* clipboard = QGuiApplication::clipboard();
    QList<int> keysBeforeWrite;
    QObject::connect(clipboard, &QClipboard::dataChanged, &transmitter,
                     [&] { keysBeforeWrite << layer.events().size(); });
    auto queueWrite = [&](const QString& type, const QByteArray& utf8) {
        QMetaObject::invokeMethod(&transmitter, "transmitClipboard", Qt::QueuedConnection, Q_ARG(QString, type),
                                  Q_ARG(QByteArray, utf8));
    };
    auto queueKeyDown = [&](int index) {
        QMetaObject::invokeMethod(&transmitter, "transmitKeyEvent", Qt::QueuedConnection, Q_ARG(int, KeyEvent::KeyDown),
                                  Q_ARG(int, index));
    };
    queueWrite({}, "A");
    queueKeyDown(KeyEvent::Tab);
    queueWrite(QStringLiteral("text/html"), "<b>\xc3\xa4</b>");
    queueKeyDown(KeyEvent::F1);
    QCoreApplication::processEvents();
    EXPECT_EQ(keysBeforeWrite, (QList<int>{0, 1}));
    EXPECT_EQ(layer.events(), (QVector<Event>{Event::key(named(NamedKey::Tab), true, None),
                                              Event::key(named(NamedKey::F1), true, None)}));
    ASSERT_NE(clipboard->mimeData(), nullptr);
    EXPECT_EQ(clipboard->mimeData()->data("text/html"), QByteArray("<b>\xc3\xa4</b>"));
    key(KeyEvent::KeyUp, KeyEvent::Tab);
    key(KeyEvent::KeyUp, KeyEvent::F1);
}

// Before a window of the program takes the focus: every queued event is performed at once, pauses
// included, and then the desktop is waited for. Asked from inside the wait for a paste (whose loop may
// serve the controller), nothing queued after that paste is performed early; it follows the wait.
TEST_F(KeyTransmitterRecording, CatchUpPerformsTheQueueThenWaitsForTheDesktop)
{
    auto queue = [&](int kind, int load) {
        QMetaObject::invokeMethod(&transmitter, "transmitKeyEvent", Qt::QueuedConnection, Q_ARG(int, kind),
                                  Q_ARG(int, load));
    };
    auto queueWrite = [&](const QByteArray& utf8) {
        QMetaObject::invokeMethod(&transmitter, "transmitClipboard", Qt::QueuedConnection, Q_ARG(QString, {}),
                                  Q_ARG(QByteArray, utf8));
    };
    queue(KeyEvent::Character, '1');
    queue(KeyEvent::Pause, 40);
    queue(KeyEvent::KeyDown, KeyEvent::Tab);
    queue(KeyEvent::KeyUp, KeyEvent::Tab);
    transmitter.catchUp();
    const KeyboardLayer::KeyCode tab = named(NamedKey::Tab), f1 = named(NamedKey::F1), f2 = named(NamedKey::F2);
    EXPECT_EQ(layer.events(), (QVector<Event>{Event::key(41, true, None), Event::key(41, false, None), Event::pause(40),
                                              Event::key(tab, true, None), Event::key(tab, false, None)}));
    EXPECT_EQ(layer.syncs(), QVector<int>({5}));

    layer.clearEvents();
    queueWrite("A");
    queue(KeyEvent::KeyDown, KeyEvent::F1); // the paste of "A"
    queueWrite("B");                        // waits for "A" to be fetched
    queue(KeyEvent::KeyDown, KeyEvent::F2);
    QVector<Event> beforeInner, afterInner;
    int syncsInside = -1;
    QTimer::singleShot(20, [&] {
        beforeInner = layer.events();
        transmitter.catchUp();
        afterInner = layer.events();
        syncsInside = layer.syncs().size();
        QGuiApplication::clipboard()->mimeData()->text(); // the application the paste reached fetches "A"
    });
    transmitter.catchUp();
    EXPECT_EQ(beforeInner, (QVector<Event>{Event::key(f1, true, None)}));
    EXPECT_EQ(afterInner, beforeInner);
    EXPECT_EQ(syncsInside, 0);
    EXPECT_EQ(layer.events(), (QVector<Event>{Event::key(f1, true, None), Event::key(f2, true, None)}));
    EXPECT_EQ(layer.syncs(), QVector<int>({2}));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "B");
    key(KeyEvent::KeyUp, KeyEvent::F1);
    key(KeyEvent::KeyUp, KeyEvent::F2);
}

// A guard is asked before every key, with the first key of a run and the first after a Return, an Enter or
// a Tab as line starts. Once it refuses, neither that event nor any queued behind it is performed: the keys
// held down are released, and the transmitter tells what was typed of the field cut short and what the rest
// would have typed (a clipboard write its text, a key pressed with Control held nothing). The next run is
// typed again.
TEST_F(KeyTransmitterRecording, AGuardThatRefusesStopsTheRestOfTheQueue)
{
    QList<bool> asked;
    int allowed = 1000;
    transmitter.setGuard([&](bool lineStart) {
        asked << lineStart;
        return asked.size() <= allowed;
    });
    QStringList stops;
    QObject::connect(&transmitter, &KeyTransmitter::stopped,
                     [&](const QString& fieldSoFar, const QString& untyped) { stops << fieldSoFar << untyped; });
    auto queue = [&](int kind, int load) {
        QMetaObject::invokeMethod(&transmitter, "transmitKeyEvent", Qt::QueuedConnection, Q_ARG(int, kind),
                                  Q_ARG(int, load));
    };
    auto queueAll = [&](const QVector<QPair<int, int>>& events) {
        for (const QPair<int, int>& e : events)
            queue(e.first, e.second);
    };
    const KeyboardLayer::KeyCode control = named(NamedKey::Control);

    transmitter.beginRun();
    // The first line, "ab", then "c" of the second.
    const QVector<QPair<int, int>> firstLine = {{KeyEvent::Character, 'a'},
                                                {KeyEvent::Character, 'b'},
                                                {KeyEvent::KeyDown, KeyEvent::Return},
                                                {KeyEvent::KeyUp, KeyEvent::Return},
                                                {KeyEvent::Character, 'c'}};
    queueAll(firstLine);
    queueAll({{KeyEvent::Pause, 5},
              {KeyEvent::KeyDown, KeyEvent::Tab},
              {KeyEvent::KeyUp, KeyEvent::Tab},
              {KeyEvent::Character, 'd'}});
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, (QList<bool>{true, false, false, true, false, false, true, false}));
    EXPECT_EQ(typedText(layer.events(), baseLayout()), "abcd");
    EXPECT_TRUE(stops.isEmpty());

    // Refused at the 'v' of a paste, while Control is held.
    asked.clear();
    allowed = 6;
    layer.clearEvents();
    transmitter.beginRun();
    queueAll(firstLine);
    queueAll({{KeyEvent::KeyDown, KeyEvent::ControlL},
              {KeyEvent::Character, 'v'},
              {KeyEvent::KeyUp, KeyEvent::ControlL},
              {KeyEvent::Character, 'd'},
              {KeyEvent::KeyDown, KeyEvent::Tab},
              {KeyEvent::KeyUp, KeyEvent::Tab}});
    QMetaObject::invokeMethod(&transmitter, "transmitClipboard", Qt::QueuedConnection, Q_ARG(QString, {}),
                              Q_ARG(QByteArray, "Rest"));
    queue(KeyEvent::Character, 'e');
    QCoreApplication::processEvents();
    EXPECT_EQ(asked.size(), 7);
    EXPECT_EQ(stops, QStringList({"c", "d\tReste"}));
    ASSERT_FALSE(layer.events().isEmpty());
    EXPECT_EQ(layer.events().last(), Event::key(control, false, None));
    EXPECT_EQ(layer.events().value(layer.events().size() - 2), Event::key(control, true, C));
    EXPECT_EQ(typedText(layer.events(), baseLayout()), "abc");
    // Nothing was left in the queue.
    layer.clearEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(layer.events().isEmpty());

    asked.clear();
    allowed = 1000;
    transmitter.beginRun();
    queue(KeyEvent::Character, 'f');
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, QList<bool>({true}));
    EXPECT_EQ(typedText(layer.events(), baseLayout()), "f");
    EXPECT_EQ(stops.size(), 2);
}

} // namespace
