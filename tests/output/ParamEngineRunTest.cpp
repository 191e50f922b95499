// Script runs: the key-event stream that QR payloads, code lines, IBANs and free text produce.
//
// Streams are written compactly: S<n> SpeedHint, D<n>/U<n> KeyDown/KeyUp of key index n, P<n> Pause,
// and "text" for consecutive Character events.
#include "output/IniFileParser.h"
#include "output/KeyEvent.h"
#include "output/ParamEngine.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QSignalSpy>
#include <sys/resource.h>

#include <gtest/gtest.h>

namespace {

class ScriptRun
{
public:
    explicit ScriptRun(const QByteArray& script = {})
    {
        QObject::connect(&d_engine, &ParamEngine::emitKeyEvent, [this](int kind, int load) {
            d_events.append({kind, load, false, {}, {}});
        });
        QObject::connect(&d_engine, &ParamEngine::emitClipboard, [this](const QString& type, const QByteArray& utf8) {
            d_events.append({0, 0, true, type, utf8});
        });
        if (!script.isEmpty())
            load(script);
    }
    void load(const QByteArray& script)
    {
        ASSERT_EQ(d_engine.setCommands("Prog:Test\n" + script), 0) << d_engine.errorText().toStdString();
    }
    ParamEngine& engine() { return d_engine; }

    // The events emitted since the last call, in the compact notation.
    std::string stream()
    {
        QStringList tokens;
        QByteArray chars;
        auto flush = [&] {
            if (!chars.isEmpty())
                tokens << "\"" + QString::fromLatin1(chars) + "\"";
            chars.clear();
        };
        for (const Event& e : d_events) {
            if (!e.clipboard && e.kind == KeyEvent::Character) {
                chars += static_cast<char>(KeyEvent::characterByte(e.load));
                continue;
            }
            flush();
            if (e.clipboard) {
                tokens << QString("C%1\"%2\"").arg(e.mimeType, QString::fromUtf8(e.utf8));
                continue;
            }
            const char* letter = e.kind == KeyEvent::KeyDown     ? "D"
                                 : e.kind == KeyEvent::KeyUp     ? "U"
                                 : e.kind == KeyEvent::Pause     ? "P"
                                 : e.kind == KeyEvent::SpeedHint ? "S"
                                                                 : "?";
            tokens << QString("%1%2").arg(letter).arg(e.load);
        }
        flush();
        d_events.clear();
        return tokens.join(' ').toStdString();
    }

    // What the events would type into a text field: characters, Return/Enter as '\n', Tab as '\t'.
    QByteArray typed()
    {
        QByteArray text;
        for (const Event& e : d_events) {
            if (e.clipboard)
                continue;
            if (e.kind == KeyEvent::Character)
                text += static_cast<char>(KeyEvent::characterByte(e.load));
            else if (e.kind == KeyEvent::KeyDown && (e.load == KeyEvent::Return || e.load == KeyEvent::Enter))
                text += '\n';
            else if (e.kind == KeyEvent::KeyDown && e.load == KeyEvent::Tab)
                text += '\t';
        }
        d_events.clear();
        return text;
    }

    int eventCount() const { return d_events.size(); }

private:
    // A key event, or a clipboard write (C in the notation, with its data type when it has one).
    struct Event
    {
        int kind;
        int load;
        bool clipboard;
        QString mimeType;
        QByteArray utf8;
    };
    ParamEngine d_engine;
    QList<Event> d_events;
};

// Each character followed by a pause of ms, in the compact notation.
std::string slow(const QString& text, int ms)
{
    QStringList tokens;
    for (const QChar c : text)
        tokens << "\"" + QString(c) + "\"" << QString("P%1").arg(ms);
    return tokens.join(' ').toStdString();
}

QByteArray latin1(const char* utf8)
{
    return QString::fromUtf8(utf8).toLatin1();
}

// A QR-bill payload of version 0200 (34 lines) with the given creditor name, amount and reference.
QString payload0200(const QString& name, const QString& amount, const QString& ref, const QString& eol = "\n")
{
    QStringList l = {"SPC",
                     "0200",
                     "1",
                     "CH4431999123000889012",
                     "S",
                     name,
                     "Bahnhofstrasse",
                     "7",
                     "8001",
                     QString::fromUtf8("Zürich"),
                     "CH",
                     "",
                     "",
                     "",
                     "",
                     "",
                     "",
                     "",
                     amount,
                     "CHF",
                     "S",
                     "Hans Muster",
                     "Weg",
                     "1",
                     "3000",
                     "Bern",
                     "CH",
                     "QRR",
                     ref,
                     "Rechnung 4711",
                     "EPD",
                     "",
                     "",
                     ""};
    return l.join(eol);
}

// The same bill in version 0100 (no address types, no trailer).
QString payload0100(const QString& name, const QString& amount, const QString& ref, const QString& eol = "\n")
{
    QStringList l = {"SPC",
                     "0100",
                     "1",
                     "CH4431999123000889012",
                     name,
                     "Bahnhofstrasse",
                     "7",
                     "8001",
                     QString::fromUtf8("Zürich"),
                     "CH",
                     "",
                     "",
                     "",
                     "",
                     "",
                     "",
                     amount,
                     "CHF",
                     "",
                     "Hans Muster",
                     "Weg",
                     "1",
                     "3000",
                     "Bern",
                     "CH",
                     "QRR",
                     ref,
                     "Rechnung 4711"};
    return l.join(eol);
}

const QString ref = "210000000003139471430009017";

} // namespace

TEST(ParamEngineRun, QrBillPayloadsOfBothVersionsAndLineEnds)
{
    const QByteArray script = "WENN_SPC...\n"
                              "EVAL:=qr('CdName')\n"
                              "TAB\n"
                              "EVAL:=qr('Amt')\n"
                              "RETURN\n"
                              "EVAL:=qr('Ref')\n"
                              "...BEDINGUNG_AUFHEBEN\n";
    const QString name = QString::fromUtf8("Müller & Söhne");
    const std::string fast = "S0 \"Müller & Söhne\" D1 U1 \"12.50\" D0 U0 \"" + ref.toStdString() + "\"";
    const std::string slow40 =
        "S20 " + slow(name, 40) + " D1 P20 U1 P20 " + slow("12.50", 40) + " D0 P20 U0 P20 " + slow(ref, 40);
    for (const QString& eol : {QString("\n"), QString("\r\n")}) {
        for (const QString& payload : {payload0200(name, "12.50", ref, eol), payload0100(name, "12.50", ref, eol)}) {
            SCOPED_TRACE(payload.left(8).toStdString());
            ScriptRun run(script);
            EXPECT_EQ(run.engine().runQrCode(payload), 0);
            EXPECT_EQ(run.stream(), fast);
            run.engine().setMinDelay(40);
            EXPECT_EQ(run.stream(), "S20");
            EXPECT_EQ(run.engine().runQrCode(payload), 0);
            EXPECT_EQ(run.stream(), slow40);
        }
    }
}

TEST(ParamEngineRun, BlocksPerRunKind)
{
    struct Case
    {
        const char* name;
        QByteArray script;
        std::string qr0200, qr0100, bcd, codeline;
    };
    const QByteArray versions = "WENN_SPC_0100...\nSTRING:=A\nWENN_SPC_0200...\nSTRING:=B\n...BEDINGUNG_AUFHEBEN\n";
    const QByteArray alternative = "WENN_SPC...\nSTRING:=A\n...SONST...\nSTRING:=B\n...BEDINGUNG_AUFHEBEN\n";
    const std::vector<Case> cases = {
        {"consecutive conditions", versions, "S0 \"B\"", "S0 \"AB\"", "", "S0"},
        {"alternative only outside QR runs", alternative, "S0 \"A\"", "S0 \"A\"", "", "S0 \"B\""},
        {"commands outside blocks", "STRING:=X\nWENN_QR_CODE...\nSTRING:=Q\n...BEDINGUNG_AUFHEBEN\nSTRING:=Y\n",
         "S0 \"Q\"", "S0 \"Q\"", "S0 \"Q\"", "S0 \"XY\""},
        {"BCD and other QR kinds", "WENN_QR_BCD...\nSTRING:=E\n...BEDINGUNG_AUFHEBEN\nWENN_QR_NV01...\nSTRING:=N\n", "",
         "", "S0 \"E\"", "S0"},
        {"stray SONST switches off until the end of a block",
         "...SONST...\nSTRING:=X\n...BEDINGUNG_AUFHEBEN\nSTRING:=Y\nWENN_SPC...\nSTRING:=S\n", "S0 \"S\"", "S0 \"S\"",
         "", "S0 \"Y\""},
        {"DELAY only where output runs",
         "DELAY:=500\nWENN_QR_BCD...\nDELAY:=300\n...BEDINGUNG_AUFHEBEN\n"
         "WENN_SPC...\nDELAY:=0\nSTRING:=s\n",
         "S0 P0 \"s\"", "S0 P0 \"s\"", "S0 P300", "S0 P500"},
        {"code-line conditions",
         "WENN_ESR_27_9...\nSTRING:=e\n...SONST...\nSTRING:=o\n...BEDINGUNG_AUFHEBEN\n"
         "WENN_ESR_PRUEFUNG_OK...\nSTRING:=k\n",
         "", "", "", "S0 \"ek\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptRun run(c.script);
        run.engine().runQrCode(payload0200("A", "1.00", ref));
        EXPECT_EQ(run.stream(), c.qr0200);
        run.engine().runQrCode(payload0100("A", "1.00", ref));
        EXPECT_EQ(run.stream(), c.qr0100);
        run.engine().runQrCode("BCD\n001\n1\nSCT");
        EXPECT_EQ(run.stream(), c.bcd);
        EXPECT_EQ(run.engine().runCodeline("0100001500255>210000000003139471430009017+ 010001628>"), 0);
        EXPECT_EQ(run.stream(), c.codeline);
    }
}

TEST(ParamEngineRun, QrFunctionsByIndexAndName)
{
    struct Case
    {
        QByteArray expression;
        QString payload;
        QByteArray typed;
    };
    const QString v0200 = payload0200("Firma", "7.05", ref);
    const QString v0100 = payload0100("Firma", "7.05", ref);
    const QString v0300 = QString(v0200).replace("\n0200\n", "\n0300\n");
    const std::vector<Case> cases = {
        {"qr('amt')", v0200, "7.05"},
        {"qr('AMT')", v0100, "7.05"},
        {"qr('amt')", v0300, ""},
        {"qr('CdTyp')", v0100, ""},
        {"qr('CdTyp')", v0200, "S"},
        {"qr('Trailer')", v0200, "EPD"},
        {"qr('AltPmt2')", v0100, ""}, // beyond the last line
        {"qr('nofield')", v0200, ""},
        {"qr(18)", v0100, ""}, // unnamed line of a 0100 payload, reached by number
        {"qr(-1)", v0200, ""},
        {"qr(99)", v0200, ""},
        {"qr(1.9)", v0200, "0200"},
        {"qr(true)", v0200, "true"},
        {"qr(null) == qr()", v0200, "true"},
        {"qr()", "BCD\r\n0200\rx\n", "BCD\n0200\nx\n"},
        {"qrlc()", v0200, "34"},
        {"qrlc()", "BCD\n0200\n", "3"}, // a final line break leaves an empty last line
        {"qr('Version')", "SPC", ""},
        {"qr(0)", QString::fromUtf8("a\tb\u00adc\u0085d\u4e00e\u00e9"), latin1("a bc d e\u00e9")},
        // What shows nothing (format characters) is dropped, never typed as a blank; before composing,
        // so it keeps no letter from its mark.
        {"qr(0)", QString::fromUtf8("Fir\u200bma"), "Firma"},
        {"qr(0)", QString::fromUtf8("\ufeffM\u00fcl\u00adler"), latin1("M\u00fcller")},
        {"qr(0)", QString::fromUtf8("Ka\u200dtrin\u200c \u200eAbc\u200f \u202bX\u202c\u2060\u2066y\u2069 \u061c1"),
         "Katrin Abc Xy 1"},
        {"qr(0)", QString::fromUtf8("u\u200b\u0308ber a\U000E0001\U000E0041b"), latin1("\u00fcber ab")},
        {"qr(0).length", QString::fromUtf8("Fir\u200bma\u00ad"), "5"},
        {"qr()", QString::fromUtf8("\ufeffBCD\n02\u200b00"), "BCD\n0200"},
        {"'Fir\\u200bma\\u00ad'", "x", "Firma"},
        {"qr(0)", QString::fromUtf8("x\U0001F600y\U0001D11E"), "x y "}, // one blank per character
        // Letters beyond Latin-1 keep their base letters; Latin-1 letters stay as they are.
        {"qr(0)", QString::fromUtf8("\u0141ukasz \u017b\u00f3\u0142w"), latin1("Lukasz Z\u00f3lw")},
        {"qr(0)", QString::fromUtf8("\u0218tefan \u021ai\u021bu \u0219i \u0110or\u0111e \u0160imi\u0107"),
         "Stefan Titu si Dorde Simic"},
        {"qr(0)", QString::fromUtf8("\u0152uvre \u0153il \u20ac 5 Stra\u00dfe \u0130 \u0131 \u0149"),
         latin1("OEuvre oeil EUR 5 Stra\u00dfe I i 'n")},
        // Composed before anything else: a letter written with combining marks is one letter, and a
        // mark that composes with nothing is dropped, never a blank.
        {"qr(0)", QString::fromUtf8("Mu\u0308ller Jose\u0301 A\u030angstro\u0308m"),
         latin1("M\u00fcller Jos\u00e9 \u00c5ngstr\u00f6m")},
        {"qr(0)", QString::fromUtf8("\u0308x e\u0301\u0301 S\u0327ahin \u212b D\u0338 \u0131\u0307"),
         latin1("x \u00e9 Sahin \u00c5 D i")},
        {"qr()", QString::fromUtf8("a\n\u0301b"), "a\nb"}, // a line break composes with nothing
        // A value of an expression is typed with the same letters as a bill's line, never with '?'.
        {"qr(0) + '\\u20ac'", "x", "xEUR"},
        {"'Mu\\u0308ller \\u0141\\u00f3d\\u017a \\u4e00.'", "x", latin1("M\u00fcller L\u00f3dz  .")},
        {"var unused = 1", "x", "undefined"},
        {"(function () {})()", "x", "undefined"},
        {"qr(0).length", QString::fromUtf8("\u00e4\u00f6"), "2"},
        {"bc() + betr() + refnr() + p1() + tnr() + clrnr() + iban() + text() + esrtyp()", "x", "0"},
    };
    ScriptRun run;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression.constData());
        run.load("WENN_QR_CODE...\nEVAL:=" + c.expression + "\n");
        EXPECT_EQ(run.engine().runQrCode(c.payload), 0) << run.engine().errorText().toStdString();
        EXPECT_EQ(run.typed(), c.typed);
    }
}

TEST(ParamEngineRun, EveryLetterOfTheBillCharacterSetIsTyped)
{
    // Latin Extended-A, the Romanian letters with comma below and the euro sign: each gives at least
    // one plain letter, never a blank or a stand-in.
    QString letters;
    for (char32_t c = 0x0100; c <= 0x017F; ++c)
        letters += QString::fromUcs4(&c, 1);
    letters += QString::fromUtf8("\u0218\u0219\u021a\u021b\u20ac");
    ScriptRun run("WENN_QR_CODE...\nEVAL:=qr(0)\n");
    for (const QChar c : letters) {
        ASSERT_EQ(run.engine().runQrCode(c), 0);
        const QByteArray typed = run.typed();
        ASSERT_FALSE(typed.isEmpty()) << std::hex << c.unicode();
        for (const char t : typed)
            EXPECT_TRUE(QChar::fromLatin1(t).isLetter() || t == '\'')
                << std::hex << c.unicode() << " " << typed.constData();
    }
}

TEST(ParamEngineRun, GlobalsPersistBetweenEvaluationsAndLoads)
{
    ScriptRun run("WENN_QR_CODE...\nEVAL:=x = 5\n");
    EXPECT_EQ(run.engine().runQrCode("x"), 0);
    EXPECT_EQ(run.typed(), "5");
    run.load("WENN_QR_CODE...\nEVAL:=x + 1\n");
    EXPECT_EQ(run.engine().runQrCode("x"), 0);
    EXPECT_EQ(run.typed(), "6");
}

TEST(ParamEngineRun, PausesPerSpeedCommandAndMinimumDelay)
{
    struct Case
    {
        const char* command;
        int minDelay;
        std::string stream;
    };
    const std::vector<Case> cases = {
        {"", 0, "S0 \"12\" D1 U1"},
        {"", 40, "S20 \"1\" P40 \"2\" P40 D1 P20 U1 P20"},
        {"BREMSEALLES", 0, "S0 \"12\" D1 U1"},
        {"AUSGABE10ZEICHENPROSEC", 0, "S0 S50 \"1\" P100 \"2\" P100 D1 P50 U1 P50"},
        {"AUSGABE100ZEICHENPROSEC", 0, "S0 S5 \"1\" P10 \"2\" P10 D1 P5 U1 P5"},
        {"AUSGABE30ZEICHENPROSEC", 0, "S0 S16 \"1\" P33 \"2\" P33 D1 P16 U1 P16"},
        {"AUSGABE40ZEICHENPROSEC", 30, "S15 S15 \"1\" P30 \"2\" P30 D1 P15 U1 P15"},
        {"AUSGABE50ZEICHENPROSEC", 150, "S75 S75 \"1\" P150 \"2\" P150 D1 P75 U1 P75"},
        {"AUSGABE20ZEICHENPROSEC", 0, "S0 S25 \"1\" P50 \"2\" P50 D1 P25 U1 P25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " / " + std::to_string(c.minDelay));
        ScriptRun run("WENN_QR_CODE...\n" + QByteArray(c.command) + "\nSTRING:=12\nTAB\n");
        run.engine().setMinDelay(c.minDelay);
        run.stream();
        EXPECT_EQ(run.engine().runQrCode("x"), 0);
        EXPECT_EQ(run.stream(), c.stream);
    }

    // The delay of a speed command holds for the rest of the run only; a minimum delay change is
    // announced at once with the larger of the two.
    ScriptRun run("WENN_QR_CODE...\nAUSGABE10ZEICHENPROSEC\n");
    run.engine().setMinDelay(33);
    EXPECT_EQ(run.stream(), "S16");
    EXPECT_EQ(run.engine().runQrCode("x"), 0);
    EXPECT_EQ(run.stream(), "S16 S50");
    run.engine().setMinDelay(0);
    EXPECT_EQ(run.stream(), "S50");
}

TEST(ParamEngineRun, KeyCommands)
{
    struct Case
    {
        const char* script;
        std::string stream;
    };
    const std::vector<Case> cases = {
        {"ENTER\nRETURN\nENTER2\nESCAPE", "D32 U32 D0 U0 D0 U0 D31 U31"},
        {"5*TAB", "D1 U1 D1 U1 D1 U1 D1 U1 D1 U1"},
        {"HOME\nEND\nINSERT\nDELETE\nBACKSPACE\nPAGEUP\nPAGEDOWN", "D2 U2 D3 U3 D4 U4 D5 U5 D6 U6 D7 U7 D8 U8"},
        {"LEFTCONTROL\nRIGHT_CONTROL", "D9 U9 D10 U10"},
        {"CURSORNACHUNTEN\nCURSORNACHOBEN\nCURSORNACHLINKS\nCURSORNACHRECHTS", "D11 U11 D12 U12 D13 U13 D14 U14"},
        {"CONTROL_DOWN\nCONTROL_UP\nCOMMAND_DOWN\nCOMMAND_UP\nSHIFT_DOWN\nSHIFT_UP\nALT_DOWN\nALT_UP",
         "D15 U15 D30 U30 D16 U16 D17 U17"},
        {"SHIFT_TAB", "D16 D1 U1 U16"},
        {"SHIFT_TAB_5", "D16 D1 U1 U16 D16 D1 U1 U16 D16 D1 U1 U16 D16 D1 U1 U16 D16 D1 U1 U16"},
        {"ALTGR_DOWN\nSTRING:=@\nALTGR_UP", "D17 D15 \"@\" U17 U15"},
        {"F1\nF12", "D18 U18 D29 U29"},
        {"SPACE\nPASTE", "\" \" D30 \"v\" U30"},
        {"EVAL:='A\\r\\nB\\rC\\nD'", "\"A\" D0 U0 \"B\" D0 U0 \"C\" D0 U0 \"D\""},
        {"STRING:=\xe9", "\"\xc3\xa9\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ScriptRun run("WENN_QR_CODE...\n" + QByteArray(c.script));
        EXPECT_EQ(run.engine().runQrCode("x"), 0);
        EXPECT_EQ(run.stream(), "S0 " + c.stream);
    }
    // A Character event carries the Latin-1 byte as a signed 8-bit value.
    ScriptRun run("WENN_QR_CODE...\nSTRING:=\xe9\n");
    QSignalSpy spy(&run.engine(), &ParamEngine::emitKeyEvent);
    run.engine().runQrCode("x");
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(1).at(0).toInt(), KeyEvent::Character);
    EXPECT_EQ(spy.at(1).at(1).toInt(), -23);
}

TEST(ParamEngineRun, ClipboardBlocksTypeNothing)
{
    ScriptRun run("WENN_QR_CODE...\nBEGINCB\nSTRING:=x\nTAB\nSTRING:=\xe9\nRETURN\nSHIFT_DOWN\nCOMMITCB\n");
    EXPECT_EQ(run.engine().runQrCode("q"), 0);
    EXPECT_EQ(run.stream(), "S0 C\"x\t\u00e9\n\"");

    run.load("WENN_QR_CODE...\nBEGINCB\nEVAL:=qr(0)\nPASTE\nENTER\nCOMMITCB:=text/html\n");
    EXPECT_EQ(run.engine().runQrCode(QString::fromUtf8("<b>ä</b>")), 0);
    EXPECT_EQ(run.stream(), "S0 Ctext/html\"<b>\u00e4</b>v\n\"");

    run.load("WENN_QR_CODE...\nCOMMITCB\n");
    EXPECT_EQ(run.engine().runQrCode("q"), 0);
    EXPECT_EQ(run.stream(), "S0 C\"\"");

    // The clipboard carries what keys cannot: a value of an expression goes there as it is, and so does
    // a bill's line as it shows: composed, without what shows nothing, every letter kept.
    run.load("WENN_QR_CODE...\nBEGINCB\nEVAL:=qr(0) + ' \\u20ac \\u0141'\nTAB\nEVAL:='\\ud83d\\ude00'\nCOMMITCB\n");
    EXPECT_EQ(run.engine().runQrCode(QString::fromUtf8("Mu\u0308ller")), 0);
    EXPECT_EQ(run.stream(), "S0 C\"M\u00fcller \u20ac \u0141\t\U0001F600\"");
    const struct
    {
        const char* payload; // UTF-8
        const char* pasted;
    } fields[] = {
        {"\u0141ukasz \u017b\u00f3\u0142w\n\u0152uvre \u20ac", "\u0141ukasz \u017b\u00f3\u0142w\t\u0152uvre \u20ac"},
        {"\ud55c\uad6d\u200b\uc740\ud589\nx\U0001F600y", "\ud55c\uad6d\uc740\ud589\tx\U0001F600y"},
        {"Fir\u200bma\n\ufeffMu\u0308l\u00adler\u200e", "Firma\tM\u00fcller"},
        {"a\tb\u0085c\n", "a b c\t"},
    };
    run.load("WENN_QR_CODE...\nBEGINCB\nEVAL:=qr(0)\nTAB\nEVAL:=qr(1)\nCOMMITCB\n");
    for (const auto& f : fields) {
        SCOPED_TRACE(f.payload);
        EXPECT_EQ(run.engine().runQrCode(QString::fromUtf8(f.payload)), 0);
        EXPECT_EQ(run.stream(), std::string("S0 C\"") + f.pasted + "\"");
    }

    // Text without a TEXT block is pasted: clipboard, then Command-v.
    run.load("WENN_QR_CODE...\nTAB\n");
    EXPECT_EQ(run.engine().runFreeText(QString::fromUtf8("frei €")), 0);
    EXPECT_EQ(run.stream(), "C\"frei \u20ac\" D30 \"v\" U30");

    // Each block's write stands before its own paste, so each paste gets its own block's text; a run
    // that fails writes nothing.
    run.load("WENN_QR_CODE...\nBEGINCB\nSTRING:=A\nCOMMITCB\nPASTE\nTAB\nBEGINCB\nSTRING:=B\nCOMMITCB\nPASTE\n");
    EXPECT_EQ(run.engine().runQrCode("q"), 0);
    EXPECT_EQ(run.stream(), "S0 C\"A\" D30 \"v\" U30 D1 U1 C\"B\" D30 \"v\" U30");
    run.load("WENN_QR_CODE...\nBEGINCB\nSTRING:=A\nCOMMITCB\nPASTE\nEVAL:=null.x\n");
    EXPECT_EQ(run.engine().runQrCode("q"), 2);
    EXPECT_EQ(run.eventCount(), 0);
}

TEST(ParamEngineRun, UnfinishedClipboardBlockDoesNotSwallowLaterRuns)
{
    ScriptRun run("WENN_SPC_0100...\nBEGINCB\nSTRING:=a\n...BEDINGUNG_AUFHEBEN\nWENN_SPC_0200...\nSTRING:=b\n");
    EXPECT_EQ(run.engine().runQrCode(payload0100("N", "1.00", ref)), 0);
    EXPECT_EQ(run.stream(), "S0");
    EXPECT_EQ(run.engine().runQrCode(payload0200("N", "1.00", ref)), 0);
    EXPECT_EQ(run.stream(), "S0 \"b\"");
}

TEST(ParamEngineRun, FailedRunTypesNothing)
{
    ScriptRun run("WENN_SPC...\nSHIFT_DOWN\nSTRING:=abc\nEVAL:=throw new Error('kaputt')\nSTRING:=z\n");
    EXPECT_EQ(run.engine().runQrCode(payload0200("N", "1.00", ref)), 2);
    EXPECT_EQ(run.eventCount(), 0);
    EXPECT_EQ(run.engine().errorText(), "Fehler in Ausdruck \"throw new Error('kaputt')\": Error: kaputt");

    // The error text of the engine is UTF-8; the expression comes from the Latin-1 file.
    run.load("WENN_QR_CODE...\nEVAL:=throw 'Gr\xfc\xdf"
             "e'\n");
    EXPECT_EQ(run.engine().runQrCode("x"), 2);
    EXPECT_EQ(run.engine().errorText(), QString::fromUtf8("Fehler in Ausdruck \"throw 'Grüße'\": Grüße"));

    // In a code-line run the same failure gives 5.
    run.load("EVAL:=undefinedFunction()\n");
    EXPECT_EQ(run.engine().runCodeline("010001628>"), 5);
    EXPECT_TRUE(run.engine().errorText().startsWith("Fehler in Ausdruck \"undefinedFunction()\": ReferenceError"))
        << run.engine().errorText().toStdString();
    EXPECT_EQ(run.eventCount(), 0);
    run.load("WENN_IBAN...\nEVAL:=null.x\n");
    EXPECT_EQ(run.engine().runIban("CH4431999123000889012"), 2);
    run.load("WENN_TEXT...\nEVAL:=null.x\n");
    EXPECT_EQ(run.engine().runFreeText("t"), 2);
    EXPECT_EQ(run.eventCount(), 0);
}

// An expression that never ends, or whose value is huge, ends its run with a message that quotes it; the
// run types nothing, and the engine serves the next run.
TEST(ParamEngineRun, RunawayExpressionsAreStopped)
{
    struct Case
    {
        const char* expression;
        const char* message; // %1: the expression
    };
    const char* const tooLong = "Der Ausdruck \"%1\" rechnete länger als eine Sekunde und wurde abgebrochen.";
    const char* const tooLarge = "Das Ergebnis des Ausdrucks \"%1\" ist grösser als 65536 Bytes.";
    const char* const tooMuchMemory = "Der Ausdruck \"%1\" brauchte mehr als 64 MiB Speicher und wurde abgebrochen.";
    const std::vector<Case> cases = {
        {"while(true){}", tooLong},
        {"for(;;);", tooLong},
        {"(function f(n) { return f(n + 1); })(0)", tooLong},
        {"try { while(true){} } catch (e) {} 'caught'", tooLong},
        {"({ toString: function () { for(;;); } })", tooLong},
        {"'x'.repeat(268435456)", tooMuchMemory},
        {"'x'.repeat(65537)", tooLarge},
        {"'\u00e9'.repeat(32769)", tooLarge}, // two bytes each as UTF-8
    };
    ScriptRun run;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        run.load(QByteArray("WENN_SPC...\nSTRING:=before\nEVAL:=") + c.expression + "\nSTRING:=after\n");
        EXPECT_EQ(run.engine().runQrCode(payload0200("N", "1.00", ref)), ParamEngine::RunFailed);
        EXPECT_EQ(run.engine().errorText(), QString::fromUtf8(c.message).arg(QString::fromLatin1(c.expression)));
        EXPECT_EQ(run.eventCount(), 0);

        run.load("WENN_SPC...\nEVAL:='x'.repeat(65536).length + qr('Amt')\n");
        EXPECT_EQ(run.engine().runQrCode(payload0200("N", "1.00", ref)), ParamEngine::Ok);
        EXPECT_EQ(run.typed(), "655361.00");
    }

    // The largest result allowed is typed whole.
    run.load("WENN_QR_CODE...\nEVAL:='y'.repeat(65536)\n");
    EXPECT_EQ(run.engine().runQrCode("x"), ParamEngine::Ok);
    EXPECT_EQ(run.typed(), QByteArray(65536, 'y'));
}

// Bill fields come from whoever issued the bill. A script's expression over a crafted field, or one that
// grows a field without bound, ends within the expression's limits (time, the executor's steps of one
// regular expression, the heap) with a message, types nothing, and leaves the engine serving the next
// run. The test only has to finish: without the bounds these cases run for minutes and take gigabytes.
TEST(ParamEngineRun, ExpressionsOverCraftedFieldsEndWithinTheLimits)
{
    const char* const tooLong = "Der Ausdruck \"%1\" rechnete länger als eine Sekunde und wurde abgebrochen.";
    const char* const tooManySteps = "Fehler in Ausdruck \"%1\": RangeError: regexp step limit";
    const char* const tooMuchMemory = "Der Ausdruck \"%1\" brauchte mehr als 64 MiB Speicher und wurde abgebrochen.";
    struct Case
    {
        const char* expression;
        std::vector<const char*> messages; // %1: the expression; a pattern ends at whichever bound comes first
    };
    const std::vector<Case> cases = {
        {"/^(a+)+$/.test(qr('CdName'))", {tooManySteps, tooLong}},      // 41 letters
        {"/^(\\w+\\s?)*$/.test(qr('Ustrd'))", {tooManySteps, tooLong}}, // 61 characters
        {"var s = qr('Ustrd'); while (true) s += s", {tooMuchMemory}},
        {"qr('Ustrd').repeat(3e7)", {tooMuchMemory}},
        {"qr('Ustrd').repeat(5e5).split('').length", {tooMuchMemory}},
        // One match per position of a long text, each well within the executor's steps.
        {"(qr('Ustrd') + 'c').repeat(1e5).replace(/a*a*b|c/g, '').length", {tooLong}},
    };
    const QString bill =
        payload0200(QString(40, 'a') + 'b', "1.00", ref).replace("Rechnung 4711", QString(60, 'a') + '!');
    ScriptRun run;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        run.load(QByteArray("WENN_SPC...\nSTRING:=before\nEVAL:=") + c.expression + "\nSTRING:=after\n");
        EXPECT_EQ(run.engine().runQrCode(bill), ParamEngine::RunFailed);
        QStringList expected;
        for (const char* message : c.messages)
            expected << QString::fromUtf8(message).arg(QString::fromLatin1(c.expression));
        EXPECT_TRUE(expected.contains(run.engine().errorText())) << run.engine().errorText().toStdString();
        EXPECT_EQ(run.eventCount(), 0);

        run.load("WENN_SPC...\nEVAL:=qr('Ustrd').length + ' ' + qr('Amt')\n");
        EXPECT_EQ(run.engine().runQrCode(bill), ParamEngine::Ok);
        EXPECT_EQ(run.typed(), "61 1.00");
    }
    // The heap's bound holds in every build: the process never came near the gigabytes these take.
    struct rusage usage = {};
    ASSERT_EQ(getrusage(RUSAGE_SELF, &usage), 0);
    EXPECT_LT(usage.ru_maxrss, 1024L * 1024L) << "peak KiB";
}

// The heap full while a script function hands back its value: the expression fails like any other
// that runs out of memory, without reaching the engine's fatal handler, and once its values are gone
// the engine serves the next run.
TEST(ParamEngineRun, AHeapFullInsideAScriptFunctionFailsTheExpression)
{
    const QByteArray fillThenRead = "(function () { var keep = [], size = 1 << 20;"
                                    " while (size > 0) { try { keep.push('y'.repeat(size) + keep.length); }"
                                    " catch (e) { size >>= 1; } }"
                                    " return qr(0); })()";
    ScriptRun run("WENN_QR_CODE...\nEVAL:=" + fillThenRead + "\n");
    const QString longLine = QString(20000, 'z');
    EXPECT_EQ(run.engine().runQrCode(longLine), ParamEngine::RunFailed);
    EXPECT_EQ(run.engine().errorText(),
              QString::fromUtf8("Der Ausdruck \"%1\" brauchte mehr als 64 MiB Speicher und wurde abgebrochen.")
                  .arg(QString::fromLatin1(fillThenRead)));
    EXPECT_EQ(run.eventCount(), 0);

    run.load("WENN_QR_CODE...\nEVAL:=qr(0).length\n");
    EXPECT_EQ(run.engine().runQrCode(longLine), ParamEngine::Ok);
    EXPECT_EQ(run.typed(), "20000");
}

TEST(ParamEngineRun, ModifiersLeftDownAreReleased)
{
    ScriptRun run("WENN_QR_CODE...\nSHIFT_DOWN\nSTRING:=a\nALTGR_DOWN\nCOMMAND_DOWN\nCOMMAND_UP\n");
    EXPECT_EQ(run.engine().runQrCode("x"), 0);
    EXPECT_EQ(run.stream(), "S0 D16 \"a\" D17 D15 D30 U30 U15 U17 U16");
    run.engine().setMinDelay(10);
    run.stream();
    run.load("WENN_QR_CODE...\nCONTROL_DOWN\n");
    EXPECT_EQ(run.engine().runQrCode("x"), 0);
    EXPECT_EQ(run.stream(), "S5 D15 P5 U15 P5");
}

// A bill of a known version that lacks lines its version requires is refused whole: typing its first
// fields and skipping the rest would enter a payment without amount or reference.
TEST(ParamEngineRun, TruncatedQrBillTypesNothing)
{
    struct Case
    {
        const char* block; // the last block that is still there
        QString payload;
        int lines;
    };
    const QString v0200 = payload0200("Firma", "7.05", ref);
    const QString v0100 = payload0100("Firma", "7.05", ref);
    const std::vector<Case> cases = {
        {"0200 header", v0200, 3},         {"0200 account", v0200, 4},     {"0200 creditor", v0200, 11},
        {"0200 ultimate creditor", v0200, 18}, {"0200 amount", v0200, 20}, {"0200 debtor", v0200, 27},
        {"0200 reference", v0200, 29},     {"0200 message", v0200, 30},    {"0100 header", v0100, 3},
        {"0100 account", v0100, 4},        {"0100 creditor", v0100, 10},   {"0100 ultimate creditor", v0100, 16},
        {"0100 amount", v0100, 19},        {"0100 debtor", v0100, 25},     {"0100 reference type", v0100, 26},
    };
    const QString message = QString::fromUtf8("Der QR Code enthält keine vollständige QR-Rechnung. Es wurde nichts eingegeben.");
    ScriptRun run("WENN_SPC...\nEVAL:=qr('IBAN')\nTAB\nEVAL:=qr('Amt')\nTAB\nEVAL:=qr('Ref')\n");
    for (const Case& c : cases) {
        for (const QString& end : {QString(), QString("\n")}) {
            const QString payload = c.payload.section('\n', 0, c.lines - 1) + end;
            SCOPED_TRACE(std::string(c.block) + (end.isEmpty() ? "" : " with a final line break"));
            EXPECT_EQ(run.engine().runQrCode(payload), ParamEngine::RunFailed);
            EXPECT_EQ(run.engine().errorText(), message);
            EXPECT_EQ(run.eventCount(), 0);
        }
    }

    // Lines that have slipped (one too many before the trailer) are no bill either.
    QStringList shifted = v0200.split('\n');
    shifted.insert(5, "S");
    EXPECT_EQ(run.engine().runQrCode(shifted.join('\n')), ParamEngine::RunFailed);
    EXPECT_EQ(run.eventCount(), 0);

    // The next whole bill is typed, and so is a QR code that is no bill or of a version unknown here.
    EXPECT_EQ(run.engine().runQrCode(v0200), ParamEngine::Ok);
    EXPECT_EQ(run.typed(), "CH4431999123000889012\t7.05\t" + ref.toLatin1());
    EXPECT_EQ(run.engine().runQrCode(v0100), ParamEngine::Ok);
    EXPECT_EQ(run.typed(), "CH4431999123000889012\t7.05\t" + ref.toLatin1());
    EXPECT_EQ(run.engine().runQrCode("SPC\n0300\n1"), ParamEngine::Ok);
    EXPECT_EQ(run.typed(), "\t\t");
}

TEST(ParamEngineRun, ResultCodesAndMessages)
{
    ScriptRun run;
    ParamEngine& engine = run.engine();
    EXPECT_EQ(engine.runQrCode("SPC"), 3);
    EXPECT_EQ(engine.runCodeline("010001628>"), 3);
    EXPECT_EQ(engine.runCodeline("nonsense"), 1);
    EXPECT_EQ(engine.runCodeline("010001627>"), 2);

    run.load("WENN_IBAN...\nSTRING:=i\n");
    EXPECT_EQ(engine.runQrCode("SPC"), 2);
    EXPECT_EQ(engine.errorText(),
              QString::fromUtf8("Für die gewählte Kreditoren-Software sind keine QR Codes konfiguriert."));

    run.load("WENN_SPC...\nSTRING:=s\n");
    EXPECT_EQ(engine.runQrCode(""), 2);
    EXPECT_EQ(engine.errorText(), "Es konnte kein QR Code gefunden werden.");

    // A QR code that no block of the script takes (a web address) types nothing and says so.
    EXPECT_EQ(engine.runQrCode("https://example.com/rechnung"), 2);
    EXPECT_EQ(engine.errorText(),
              QString::fromUtf8("Die gewählte Kreditoren-Software hat für diesen QR Code keine Ausgabe konfiguriert."));
    EXPECT_EQ(run.eventCount(), 0);

    // A run clears the message of the run before.
    EXPECT_EQ(engine.runQrCode("SPC"), 0);
    EXPECT_TRUE(engine.errorText().isEmpty());
    run.stream();

    // Without an IBAN block the IBAN is typed as it is, with the pauses the last run left.
    run.load("WENN_QR_CODE...\nAUSGABE100ZEICHENPROSEC\n");
    EXPECT_EQ(engine.runQrCode("x"), 0);
    run.stream();
    EXPECT_EQ(engine.runIban("CH44"), 0);
    EXPECT_EQ(run.stream(), "\"C\" P10 \"H\" P10 \"4\" P10 \"4\" P10");
    run.load("WENN_IBAN...\nSTRING:=<\nEVAL:=iban()\nSTRING:=>\n");
    EXPECT_EQ(engine.runIban("CH44"), 0);
    EXPECT_EQ(run.stream(), "S0 \"<CH44>\"");
    run.load("WENN_TEXT...\nEVAL:=text()\n");
    EXPECT_EQ(engine.runFreeText(QString::fromUtf8("Grüsse")), 0);
    EXPECT_EQ(run.stream(), "S0 \"Grüsse\"");
}

TEST(ParamEngineRun, ScriptValuesDoNotOutliveTheirRun)
{
    ScriptRun run("WENN_IBAN...\nEVAL:=iban()\n...BEDINGUNG_AUFHEBEN\n"
                  "WENN_QR_CODE...\nEVAL:='[' + iban() + betr() + refnr() + bc() + esrtyp() + ']'\n"
                  "...BEDINGUNG_AUFHEBEN\n"
                  "WENN_ESR_27_9...\nEVAL:='<' + qr() + qrlc() + betr() + '>'\n");
    EXPECT_EQ(run.engine().runIban("CH44"), 0);
    EXPECT_EQ(run.typed(), "CH44");
    EXPECT_EQ(run.engine().runCodeline("0100001500255>210000000003139471430009017+ 010001628>"), 0);
    EXPECT_EQ(run.typed(), "<01500.25>");
    EXPECT_EQ(run.engine().runQrCode("x"), 0);
    EXPECT_EQ(run.typed(), "[0]");
}

TEST(ParamEngineRun, CodeLineFields)
{
    struct Case
    {
        const char* line;
        const char* command;
        QByteArray typed;
    };
    const char* esr27 = "0100001500255>210000000003139471430009017+ 010001628>";
    const char* esr16 = "0100003949753>0000082077912254+ 300123454>";
    const char* esr15 = "<040001000012345> 123456789012345+ 01236>";
    const char* rot27 = "000000000000000000123456786+ 071234574>";
    const char* euroBank = "431>700000000000000000000000057+ 071234566>";
    const char* euro16 = "2100000001058>1234567890123456+ 010001628>";
    const std::vector<Case> cases = {
        {esr27, "KOMPLETTEKODIERZEILE", esr27},
        {esr27, "KOMPLETTEKODIERZEILEOHNELEERZEICHEN", "0100001500255>210000000003139471430009017+010001628>"},
        {esr27, "KOMPLETTEKODIERZEILENURZIFFERN", "0100001500255210000000003139471430009017010001628"},
        {esr27, "PUNKTBETRAG", "1500.25"},
        {esr27, "KOMMABETRAG", "1500,25"},
        {esr15, "PUNKTBETRAGMITVORNULLEN", "0000123.45"},
        {esr16, "PUNKTBETRAGMITVORNULLEN", "00003949.75"},
        {rot27, "PUNKTBETRAGMITVORNULLEN", ""},
        {esr27, "FRANKENBETRAG", "1500"},
        {esr27, "RAPPENBETRAG", "25"},
        {rot27, "RAPPENBETRAG", ""},
        {esr27, "REFERENZNR", "210000000003139471430009017"},
        {esr27, "TEILNEHMERNR", "010001628"},
        {esr27, "TEILNEHMERNRFORMAT", "01-000162-8"},
        {esr27, "TEILNEHMERNRFORMATNN", "01-162-8"},
        {esr27, "TEILNEHMERNRFORMATMITTABULATOR", "01\t000162\t8"},
        {esr15, "TEILNEHMERNRFORMATMITTABULATOR", "01236"},
        {rot27, "TEILNEHMERNRFORMATMITTABULATOR", ""},
        {rot27, "CLEARINGNR", "12345"},
        {euroBank, "CLEARINGNR", "12345"},
        {esr27, "CLEARINGNR", ""},
        {rot27, "CLEARINGNRFORMATMITTABULATOR", "07\t12345\t74"},
        {esr27, "CLEARINGNRFORMATMITTABULATOR", ""},
        {rot27, "SPEZIAL_FUNKTION_VRSG_MINUS", "07-123457-4"},
        {esr27, "SPEZIAL_FUNKTION_VRSG_MINUS", ""},
        {esr27, "BELEGARTENCODE", "01"},
        {esr27, "PRUEFZIFFERBETRAG_BELEGARTENCODE", "5"},
        {esr15, "PRUEFZIFFERGESAMT(NUR15_5)", "04"},
        {esr27, "ESR_TYP_NORMAL", "2"},
        {esr16, "ESR_TYP_NORMAL", "1"},
        {rot27, "ESR_TYP_UMSETZUNG1", "4"},
        {esr15, "ESR_TYP_UMSETZUNG1", "1"},
        {esr16, "ESR_TYP_UMSETZUNG2", "A"},
        {euroBank, "ESR_TYP_NORMAL", ""},
        {esr27, "SPEZIAL_FUNKTION_5", "21\n00000\n00003\n13947\n14300\n09017"},
        {esr16, "SPEZIAL_FUNKTION_5", "0\n00008\n20779\n12254"},
        {esr15, "SPEZIAL_FUNKTION_5", "12345\n67890\n12345"},
        {esr16, "BC_BETRAG_BEI_16_9", "010000394975"},
        {euro16, "BC_BETRAG_BEI_16_9", "210000000105"},
        {esr27, "BC_BETRAG_BEI_16_9", ""},
        {esr15, "P4_K_BC_BETRAG_BEI_15_5", "040001000012345"},
        {esr27, "EVAL:=[bc(), betr(), refnr(), p1(), tnr(), clrnr(), esrtyp()].join('|')",
         "01|1500.25|210000000003139471430009017|5|010001628||1"},
        {rot27, "EVAL:=[tnr(), clrnr(), esrtyp()].join('|')", "|071234574|7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " " + c.command);
        ScriptRun run(c.command);
        EXPECT_EQ(run.engine().runCodeline(c.line), 0) << run.engine().errorText().toStdString();
        EXPECT_EQ(run.typed(), c.typed);
    }
    // A Tab inside a field is a real key press with its pauses.
    ScriptRun run("AUSGABE100ZEICHENPROSEC\nTEILNEHMERNRFORMATMITTABULATOR\n");
    EXPECT_EQ(run.engine().runCodeline("042>0000082077912254+ 010001628>"), 0);
    EXPECT_EQ(run.stream(), "S0 S5 \"0\" P10 \"1\" P10 D1 P5 U1 P5 \"0\" P10 \"0\" P10 \"0\" P10 \"1\" P10 \"6\" P10 "
                            "\"2\" P10 D1 P5 U1 P5 \"8\" P10");
}

TEST(ParamEngineRun, OperationsOutsideRuns)
{
    ScriptRun run;
    ParamEngine& engine = run.engine();
    EXPECT_TRUE(engine.executeSingleCommand(""));
    EXPECT_EQ(run.stream(), "");
    EXPECT_TRUE(engine.executeSingleCommand("STRING:=ab"));
    EXPECT_EQ(run.stream(), "S0 \"ab\"");
    EXPECT_TRUE(engine.executeSingleCommand("DELAY:=100"));
    EXPECT_EQ(run.stream(), "S0");
    EXPECT_FALSE(engine.executeSingleCommand("NOPE"));
    EXPECT_FALSE(engine.executeSingleCommand("EVAL:=null.x"));
    run.stream();
    engine.setDelay(30);
    EXPECT_EQ(run.stream(), "S15");
    engine.signalDelay();
    EXPECT_EQ(run.stream(), "S15");
    engine.sendPause(70, true);
    EXPECT_EQ(run.stream(), "P70");
    EXPECT_TRUE(engine.checkCodeLine("010001628>"));
    EXPECT_FALSE(engine.checkCodeLine("010001627>"));
    QByteArrayList names;
    for (int i = 0; i < KeyEvent::KeyNameCount; ++i)
        names << ParamEngine::s_keyName[i];
    EXPECT_EQ(names.join(' '), "Return Tab Home End Insert Delete Backspace PageUp PageDown ControlL ControlR "
                               "CursorDown CursorUp CursorLeft CursorRight Control Shift Alt F1 F2 F3 F4 F5 F6 F7 "
                               "F8 F9 F10 F11 F12 Command Escape Enter Paste");
}

// Every payment program of the shipped configuration, on every QR-bill of the corpus.
TEST(ParamEngineRun, ShippedProgramsTypeTheFieldsOfRealBills)
{
    const QByteArray config = QFile::encodeName(testsupport::sourceDir() + "/Config/DorvexConfig.cci");
    const QList<QByteArray> programs = IniFileParser::getKrediList(config);
    ASSERT_EQ(programs, (QList<QByteArray>{"E-Banking Formular", "Texteditor Kontrolle", "Zahlprogramm Klassik"}));

    QList<QByteArray> payloads;
    for (const testsupport::QrBillFixture& f : testsupport::qrBillCorpus())
        payloads.append(f.payload);
    ASSERT_GE(payloads.size(), 20);

    for (const QByteArray& bytes : payloads) {
        // The lines as the engine cleans them: the letters beyond Latin-1 that the corpus holds become
        // their base letters, anything else that is no printable Latin-1 a blank.
        QString text = QString::fromUtf8(bytes);
        text.replace(QChar(0x0142), "l").replace(QChar(0x0105), "a").replace(QChar(0x20AC), "EUR");
        QStringList lines = text.split('\n');
        QList<QByteArray> field;
        for (QString line : lines) {
            for (QChar& c : line) {
                if (c.unicode() > 0xFF || c.unicode() < 0x20)
                    c = ' ';
            }
            field.append(line.toLatin1());
        }
        while (field.size() < 34)
            field.append(QByteArray());
        SCOPED_TRACE(field.at(5).constData());
        const QString payload = QString::fromUtf8(bytes);
        const QString crlf = QString(payload).replace("\n", "\r\n");
        QStringList strewnLines = payload.split('\n');
        for (int i = 0; i < strewnLines.size(); ++i) {
            static const char16_t invisible[] = {0xFEFF, 0x200B, 0x00AD, 0x200D, 0x200E, 0x2060};
            strewnLines[i].insert(std::min(1, int(strewnLines[i].size())), QChar(invisible[i % 6]));
        }
        const QString strewn = QChar(0xFEFF) + strewnLines.join('\n');

        for (const QByteArray& program : programs) {
            ScriptRun run;
            ASSERT_EQ(run.engine().setTargetApplication(program, config), 0);
            ASSERT_EQ(run.engine().runQrCode(payload), 0) << run.engine().errorText().toStdString();
            const QByteArray typed = run.typed();
            ASSERT_EQ(run.engine().runQrCode(crlf), 0);
            EXPECT_EQ(run.typed(), typed) << program.constData();
            // Characters that show nothing, strewn into every line, change nothing that is typed.
            ASSERT_EQ(run.engine().runQrCode(strewn), 0);
            EXPECT_EQ(run.typed(), typed) << program.constData();

            if (program == "Texteditor Kontrolle") {
                // Every field on its own line, labelled, in the order of the bill.
                QList<QByteArray> shown = typed.split('\n');
                ASSERT_EQ(shown.size(), 35);
                EXPECT_TRUE(shown.last().isEmpty());
                for (int i = 0; i < 34; ++i) {
                    const int colon = shown.at(i).indexOf(": ");
                    ASSERT_GT(colon, 0) << shown.at(i).constData();
                    EXPECT_EQ(shown.at(i).mid(colon + 2), field.at(i)) << i;
                }
                EXPECT_TRUE(typed.startsWith("QR-Typ: SPC\nVersion: 0200\n"));
                EXPECT_TRUE(typed.contains(latin1("\nWährung: ") + field.at(19) + "\n"));
            } else if (program == "E-Banking Formular") {
                EXPECT_EQ(typed, field.at(3) + "\t" + field.at(5) + "\t" + field.at(18) + "\t" + field.at(28) + "\t" +
                                     field.at(29));
            } else {
                QByteArray amount = field.at(18);
                amount.replace('.', ',');
                EXPECT_EQ(typed, field.at(3) + "\n" + amount + "\n" + field.at(28) + "\n" + field.at(29) + "\n");
            }
        }
    }

    // The e-banking form waits after the account and types at 50 characters a second.
    ScriptRun run;
    ASSERT_EQ(run.engine().setTargetApplication("E-Banking Formular", config), 0);
    ASSERT_EQ(run.engine().runQrCode(QString::fromUtf8(payloads.first())), 0);
    const std::string stream = run.stream();
    EXPECT_EQ(stream.rfind("S0 S10 \"C\" P20 \"H\" P20", 0), 0u) << stream;
    EXPECT_NE(stream.find("D1 P10 U1 P10 P300 "), std::string::npos) << stream;

    // A bill of a version the field names do not know would give empty fields: the forms type nothing
    // and the run fails instead of reporting success.
    const QString unknownVersion = QString::fromUtf8(payloads.first()).replace("\n0200\n", "\n0300\n");
    ASSERT_NE(unknownVersion, QString::fromUtf8(payloads.first()));
    for (const char* program : {"E-Banking Formular", "Zahlprogramm Klassik"}) {
        ASSERT_EQ(run.engine().setTargetApplication(program, config), 0);
        EXPECT_EQ(run.engine().runQrCode(unknownVersion), 2) << program;
        EXPECT_EQ(run.eventCount(), 0) << program;
    }

    // The old program also takes code lines.
    ASSERT_EQ(run.engine().setTargetApplication("Zahlprogramm Klassik", config), 0);
    EXPECT_EQ(run.engine().runCodeline("0100001500255>210000000003139471430009017+ 010001628>"), 0);
    EXPECT_EQ(run.typed(), "01-000162-8\n1500,25\n210000000003139471430009017\n");
}
