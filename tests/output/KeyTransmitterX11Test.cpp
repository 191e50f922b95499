// The keystroke transmitter on a real X server: characters and keys posted through XTest into a
// focused Qt text field, read back from the field, on the Swiss and the US layout.
#include "output/KeyEvent.h"
#include "output/KeyTransmitter.h"
#include "output/ParamEngine.h"
#include "tests/platform/support/XkbState.h"
#include "platform/keyboard/X11KeyboardLayer.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

// Shows texts as text in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

QByteArray latin1(const char16_t* text)
{
    return QString::fromUtf16(text).toLatin1();
}

class KeyTransmitterX11 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(keyboard.isAvailable());
        auto* layout = new QVBoxLayout(&window);
        first = new QLineEdit(&window);
        second = new QLineEdit(&window);
        layout->addWidget(first);
        layout->addWidget(second);
        window.setWindowTitle("key transmitter test");
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        first->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return first->hasFocus(); }));
    }
    void TearDown() override
    {
        xkbstate::setCapsLocked(false);
        EXPECT_TRUE(xkbstate::setLayout({"us"}));
    }

    void useLayout(const char* layout) { ASSERT_TRUE(xkbstate::setLayout({layout})); }

    void type(const QByteArray& text)
    {
        for (char c : text)
            transmitter.transmitKeyEvent(KeyEvent::Character, KeyEvent::characterLoad(static_cast<unsigned char>(c)));
    }
    void press(int index)
    {
        transmitter.transmitKeyEvent(KeyEvent::KeyDown, index);
        transmitter.transmitKeyEvent(KeyEvent::KeyUp, index);
    }

    // Types `text` into the focused field and submits it with Enter: once the field reports the
    // submission, every key before it has arrived.
    QString typeIntoField(QLineEdit* field, const QByteArray& text)
    {
        field->clear();
        QSignalSpy submitted(field, &QLineEdit::returnPressed);
        type(text);
        press(KeyEvent::Enter);
        EXPECT_TRUE(submitted.wait(20000)) << "no submission: the keys did not reach the field";
        return field->text();
    }

    // As the program joins them: a run returns before the first of its events is performed.
    void joinAsTheProgramDoes(ParamEngine& engine) { joinAsTheProgramDoes(engine, transmitter); }
    static void joinAsTheProgramDoes(ParamEngine& engine, KeyTransmitter& to)
    {
        QObject::connect(&engine, &ParamEngine::emitKeyEvent, &to, &KeyTransmitter::transmitKeyEvent,
                         Qt::QueuedConnection);
        QObject::connect(&engine, &ParamEngine::emitClipboard, &to, &KeyTransmitter::transmitClipboard,
                         Qt::QueuedConnection);
    }

    // Runs the engine's script, which starts in the first field and submits the second, on `payload`
    // with both fields empty, and waits for the submission.
    void runIntoBothFields(ParamEngine& engine, const QString& payload)
    {
        first->clear();
        second->clear();
        first->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return first->hasFocus(); }));
        QSignalSpy submitted(second, &QLineEdit::returnPressed);
        ASSERT_EQ(engine.runQrCode(payload), 0);
        ASSERT_TRUE(submitted.wait(20000)) << "no submission: the keys did not reach the fields";
    }

    X11KeyboardLayer keyboard;
    KeyTransmitter transmitter{keyboard};
    QWidget window;
    QLineEdit* first = nullptr;
    QLineEdit* second = nullptr;
};

TEST_F(KeyTransmitterX11, TypesTheSlipTextOnTheSwissAndUsLayouts)
{
    const QByteArray text = latin1(u"Muster G\u00e4rtnerei AG 1949.75 @#");
    useLayout("ch");
    EXPECT_EQ(typeIntoField(first, text), QString::fromUtf16(u"Muster G\u00e4rtnerei AG 1949.75 @#"));
    useLayout("us");
    EXPECT_EQ(typeIntoField(first, text), "Muster Gaertnerei AG 1949.75 @#");
    useLayout("ch"); // back again: the map is rebuilt once more
    EXPECT_EQ(typeIntoField(first, text), QString::fromUtf16(u"Muster G\u00e4rtnerei AG 1949.75 @#"));
}

TEST_F(KeyTransmitterX11, TypesWhatEachLayoutHasAndReplacesTheRest)
{
    QByteArray ascii;
    for (int c = 0x20; c < 0x7F; ++c)
        ascii += char(c);
    // The characters of the Swiss dead keys have a test of their own (below).
    const QByteArray swissAscii = QByteArray(ascii).replace('^', "").replace('`', "").replace('~', "");

    const struct
    {
        const char* layout;
        QByteArray typed;
        QString arrives;
    } cases[] = {
        {"us", ascii, QString::fromLatin1(ascii)},
        {"ch", swissAscii, QString::fromLatin1(swissAscii)},
        {"ch",
         latin1(
             u"\u00e4\u00f6\u00fc\u00e9\u00e8\u00e0\u00c4\u00d6\u00dc\u00a7\u00b0\u00a3\u00bd\u00a0\u00b4\u00a1\u00ac"),
         QString::fromUtf16(u"\u00e4\u00f6\u00fc\u00e9\u00e8\u00e0AeOeUe\u00a7\u00b0\u00a3\u00bd '\u00a1\u00ac")},
        {"us",
         latin1(
             u"\u00e4\u00f6\u00fc\u00e9\u00e8\u00e0\u00c4\u00d6\u00dc\u00a7\u00b0\u00a3\u00bd\u00a0\u00b4\u00a1\u00ac"),
         QString("aeoueeeaAeOeUeSoL1/2 '!-")},
    };
    for (const auto& c : cases) {
        useLayout(c.layout);
        EXPECT_EQ(typeIntoField(first, c.typed), c.arrives) << c.layout;
    }
}

TEST_F(KeyTransmitterX11, DeadKeyCharactersArriveInTheirPlace)
{
    // The field's toolkit composes a dead key with the space as soon as it reads them, ahead of keys
    // it read with them but has not handled yet; here the field runs in this very process, so each
    // character is let in before the next one is typed.
    // Letters with a mark that a layout reaches only through a dead key take their replacement.
    const QByteArray text = latin1(u"1^2`3~4 \u00ea\u00e8");
    const struct
    {
        const char* layout;
        const char16_t* arrives;
    } cases[] = {{"ch", u"1^2`3~4 e\u00e8"}, {"de", u"1^2`3~4 ee"}, {"fr", u"1^2`3~4 e\u00e8"}};
    for (const auto& [layout, arrives] : cases) {
        useLayout(layout);
        first->clear();
        QSignalSpy submitted(first, &QLineEdit::returnPressed);
        for (const char c : text) {
            const int before = first->text().size();
            type(QByteArray(1, c));
            ASSERT_TRUE(QTest::qWaitFor([&] { return first->text().size() > before; }, 20000)) << layout << c;
        }
        press(KeyEvent::Enter);
        ASSERT_TRUE(submitted.wait(20000));
        EXPECT_EQ(first->text(), QString::fromUtf16(arrives)) << layout;
    }
}

TEST_F(KeyTransmitterX11, TabMovesTheFocusAndBothEnterKeysSubmit)
{
    useLayout("ch");
    QSignalSpy firstSubmitted(first, &QLineEdit::returnPressed);
    QSignalSpy secondSubmitted(second, &QLineEdit::returnPressed);
    type("12");
    press(KeyEvent::Tab);
    type("34");
    press(KeyEvent::Return); // the keypad's enter key
    ASSERT_TRUE(secondSubmitted.wait(20000));
    EXPECT_EQ(first->text(), "12");
    EXPECT_EQ(second->text(), "34");
    EXPECT_EQ(firstSubmitted.count(), 0);

    // Backspace and the cursor keys edit like a person would.
    type("5");
    press(KeyEvent::CursorLeft);
    press(KeyEvent::Backspace);
    press(KeyEvent::End);
    press(KeyEvent::Enter);
    ASSERT_TRUE(QTest::qWaitFor([&] { return secondSubmitted.count() == 2; }, 20000));
    EXPECT_EQ(second->text(), "35");
}

TEST_F(KeyTransmitterX11, ControlHeldAcrossCharactersMakesShortcuts)
{
    useLayout("ch");
    EXPECT_EQ(typeIntoField(first, "Muster"), "Muster");
    // CONTROL_DOWN 'a' CONTROL_UP selects all, so the next character replaces the text.
    transmitter.transmitKeyEvent(KeyEvent::KeyDown, KeyEvent::Control);
    type("a");
    transmitter.transmitKeyEvent(KeyEvent::KeyUp, KeyEvent::Control);
    QSignalSpy submitted(first, &QLineEdit::returnPressed);
    type("X");
    press(KeyEvent::Enter);
    ASSERT_TRUE(submitted.wait(20000));
    EXPECT_EQ(first->text(), "X");
}

TEST_F(KeyTransmitterX11, CommandVPastesTheClipboard)
{
    // What the script engine sends for PASTE: Command held across 'v'.
    useLayout("ch");
    QGuiApplication::clipboard()->setText(QStringLiteral("CH44 3199 9123 0008 8901 2"));
    // One character first: the field's toolkit reloads its keymap after the layout switch, and a
    // modifier pressed before it has done so would be forgotten on its side.
    EXPECT_EQ(typeIntoField(first, "x"), "x");
    first->clear();
    transmitter.transmitKeyEvent(KeyEvent::KeyDown, KeyEvent::Command);
    type("v");
    transmitter.transmitKeyEvent(KeyEvent::KeyUp, KeyEvent::Command);
    QSignalSpy submitted(first, &QLineEdit::returnPressed);
    press(KeyEvent::Enter);
    ASSERT_TRUE(submitted.wait(20000));
    EXPECT_EQ(first->text(), "CH44 3199 9123 0008 8901 2");
}

// A program just started, whose first run begins with a paste: Command is held across the 'v' although
// no character was typed before it, so the field gets the clipboard, not a 'v'.
TEST_F(KeyTransmitterX11, APasteAsTheFirstKeysOfAFreshProgramPastes)
{
    useLayout("ch");
    EXPECT_EQ(typeIntoField(first, "x"), "x"); // the field's toolkit has the new keymap (see above)
    first->clear();
    X11KeyboardLayer freshKeyboard;
    KeyTransmitter freshTransmitter{freshKeyboard};
    ParamEngine engine;
    ASSERT_EQ(engine.setCommands("Prog:Test\nWENN_QR_CODE...\nBEGINCB\nEVAL:=qr(0)\nCOMMITCB\nPASTE\nENTER\n"), 0);
    joinAsTheProgramDoes(engine, freshTransmitter);
    QSignalSpy submitted(first, &QLineEdit::returnPressed);
    ASSERT_EQ(engine.runQrCode(QString::fromUtf8("\u0141ukasz M\u00fcller")), 0);
    ASSERT_TRUE(submitted.wait(20000));
    EXPECT_EQ(first->text(), QString::fromUtf8("\u0141ukasz M\u00fcller"));
}

TEST_F(KeyTransmitterX11, EachPasteOfAScriptPastesItsOwnClipboardBlock)
{
    useLayout("ch");
    EXPECT_EQ(typeIntoField(first, "x"), "x"); // the field's toolkit has the new keymap (see above)
    ParamEngine engine;
    ASSERT_EQ(engine.setCommands("Prog:Test\nWENN_QR_CODE...\n"
                                 "BEGINCB\nEVAL:=qr(0)\nCOMMITCB\nPASTE\nTAB\n"
                                 "BEGINCB\nEVAL:=qr(1)\nCOMMITCB\nPASTE\nENTER\n"),
              0);
    joinAsTheProgramDoes(engine);
    // The second run shows that the next slip is pasted as well.
    const QStringList values[] = {{"CH44 3199 9123 0008 8901 2", "1949.75"}, {"CH93 0076 2011 6238 5295 7", "5.10"}};
    for (const QStringList& value : values) {
        ASSERT_NO_FATAL_FAILURE(runIntoBothFields(engine, value.join('\n')));
        EXPECT_EQ(first->text(), value[0]);
        EXPECT_EQ(second->text(), value[1]);
    }
}

// A bill's line is typed as it shows: letters written with combining marks arrive composed, and what shows
// nothing (a byte-order mark, a zero-width space, a soft hyphen, a direction mark) does not arrive at all.
// The clipboard carries a line with every letter it has, the euro sign of an expression too.
TEST_F(KeyTransmitterX11, BillLinesArriveAsTheyShowAndTheClipboardCarriesEveryLetter)
{
    useLayout("ch");
    EXPECT_EQ(typeIntoField(first, "x"), "x"); // the field's toolkit has the new keymap (see above)
    ParamEngine engine;
    ASSERT_EQ(engine.setCommands("Prog:Test\nWENN_QR_CODE...\nEVAL:=qr(0)\nTAB\n"
                                 "BEGINCB\nEVAL:=qr(1) + ' \\u20ac'\nCOMMITCB\nPASTE\nENTER\n"),
              0);
    joinAsTheProgramDoes(engine);
    // A bill's line written with combining marks, then the next slip written with composed letters.
    const struct
    {
        const char16_t* payload;
        const char16_t* typed;
        const char16_t* pasted;
    } slips[] = {
        {u"Mu\u0308ller Jose\u0301 Zu\u0308\u0308rich \u0308x\n12.50", u"M\u00fcller Jos\u00e9 Z\u00fcrich x",
         u"12.50 \u20ac"},
        {u"G\u00e4rtnerei M\u00fcller\n7.05", u"G\u00e4rtnerei M\u00fcller", u"7.05 \u20ac"},
        {u"\ufeffFir\u200bma M\u00fc\u00adller\u200e\n\u0141ukasz \u017b\u00f3\u0142w \ud55c\uad6d\u200b",
         u"Firma M\u00fcller", u"\u0141ukasz \u017b\u00f3\u0142w \ud55c\uad6d \u20ac"},
    };
    for (const auto& slip : slips) {
        ASSERT_NO_FATAL_FAILURE(runIntoBothFields(engine, QString::fromUtf16(slip.payload)));
        EXPECT_EQ(first->text(), QString::fromUtf16(slip.typed));
        EXPECT_EQ(second->text(), QString::fromUtf16(slip.pasted));
    }
}

// A bill whose creditor and message have their words apart by no-break, narrow and figure spaces, on the
// Swiss layout, which has no key for any of them: the name is typed and the message pasted with blanks.
TEST_F(KeyTransmitterX11, BillWithNoBreakSpacesArrivesWithBlanks)
{
    useLayout("ch");
    EXPECT_EQ(typeIntoField(first, "x"), "x"); // the field's toolkit has the new keymap (see above)
    ParamEngine engine;
    ASSERT_EQ(engine.setCommands("Prog:Test\nWENN_SPC...\nEVAL:=qr('CdName')\nTAB\n"
                                 "BEGINCB\nEVAL:=qr('Ustrd')\nCOMMITCB\nPASTE\nENTER\n"),
              0);
    joinAsTheProgramDoes(engine);
    QString bill = QString::fromUtf8(
        testsupport::readFile(testsupport::fixture("/qrbills/set-b/qrbill_ex1-png.payload.txt")));
    bill.replace("Robert Schneider AG", QString::fromUtf16(u"M\u00fcller\u00a0&\u00a0S\u00f6hne\u202fAG"))
        .replace("Instruction of 15.09.2019", QString::fromUtf16(u"Rechnung\u00a0Nr.\u20074711\u00a0vom 15.09.2019"));
    ASSERT_NO_FATAL_FAILURE(runIntoBothFields(engine, bill));
    EXPECT_EQ(first->text(), QString::fromUtf16(u"M\u00fcller & S\u00f6hne AG"));
    EXPECT_EQ(second->text(), "Rechnung Nr. 4711 vom 15.09.2019");
}

TEST_F(KeyTransmitterX11, CapsLockDoesNotChangeWhatIsTyped)
{
    useLayout("ch");
    xkbstate::setCapsLocked(true);
    EXPECT_EQ(typeIntoField(first, latin1(u"Muster G\u00e4rtnerei AG")),
              QString::fromUtf16(u"Muster G\u00e4rtnerei AG"));
    EXPECT_TRUE(xkbstate::capsLocked()); // the user's Caps Lock is as it was
}

} // namespace
