// Loading output scripts: line syntax, block structure, result codes and the shipped configuration.
#include "output/IniFileParser.h"
#include "output/ParamEngine.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Writes the configuration under a fixed file name in the temporary directory and returns its path
// in the file system's byte encoding, the form that setTargetApplication takes.
QByteArray writeConfig(const QTemporaryDir& dir, const QByteArray& text)
{
    const QString path = dir.filePath("DorvexConfig.cci");
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text);
    return QFile::encodeName(path);
}

} // namespace

TEST(ParamEngineLoad, KeywordTableHasEveryCodeOnceOrTwice)
{
    // 114 entries over the 110 codes means exactly four codes have a second keyword: 110 + 4 =
    // 114.
    EXPECT_EQ(ParamEngine::s_commandCount, 114);
    // Sized 111 so that each code from 1 to 110 indexes its own counter directly; index 0 stays
    // unused.
    std::vector<int> perCode(111, 0);
    quint16 previous = 0;
    for (int i = 0; i < ParamEngine::s_commandCount; ++i) {
        const ParamEngine::Keyword& k = ParamEngine::s_commands[i];
        ASSERT_GE(k.d_code, 1);
        ASSERT_LE(k.d_code, 110);
        // The table must be sorted by code, non-decreasing, so equal codes are allowed but a step
        // back fails.
        EXPECT_GE(k.d_code, previous) << k.d_name;
        previous = k.d_code;
        ++perCode[k.d_code];
    }
    for (int code = 1; code <= 110; ++code) {
        // The case table below reaches 69 through two spellings, "5*tab" and "Tab_5".
        const int expected = (code == 69 || code == 77 || code == 78 || code == 90) ? 2 : 1;
        EXPECT_EQ(perCode[code], expected) << "code " << code;
    }
}

TEST(ParamEngineLoad, LinesParseToCodeAndArgumentOrMessage)
{
    // A code of 0 marks a rejected line; only then is `error` compared, and `arg` is ignored.
    struct Case
    {
        QByteArray line;
        int code;
        QVariant arg;
        QString error; // expected message of an invalid line
    };
    // An invalid QVariant: lines such as "tab:=x" must give a command with no argument at all, not
    // an empty one.
    const QVariant none;
    // Keywords match in any case and with surrounding blanks. Only the first ":=" splits, so
    // "a:=b" stays whole. An argument is unquoted only when it both starts and ends with a quote,
    // so " 12 " keeps its blanks while an unquoted one is trimmed. STRING with no ":=" gets an
    // empty argument. DELAY accepts ":=" or ":+" and stores an unsigned value up to 2147483647;
    // 2147483648, a sign, a blank inside or no digits are rejected.
    const std::vector<Case> cases = {
        {"tab", 68, none, {}},
        {" Tab ", 68, none, {}},
        {"TAB", 68, none, {}},
        {"tab:=x", 68, none, {}},
        {"5*tab", 69, none, {}},
        {"Tab_5", 69, none, {}},
        {"LeftControl", 77, none, {}},
        {"wenn_spc_0200...", 11, none, {}},
        {"...sonst...", 31, none, {}},
        {"PruefzifferGesamt(nur15_5)", 50, none, {}},
        {"STRING:=\" 12 \"", 2, QByteArray(" 12 "), {}},
        {"STRING:= 12 ", 2, QByteArray("12"), {}},
        {"STRING:=a\"b\"", 2, QByteArray("a\"b\""), {}},
        {"STRING:=\"\"", 2, QByteArray(""), {}},
        {"STRING", 2, QByteArray(""), {}},
        {"STRING:=a:=b", 2, QByteArray("a:=b"), {}},
        {"STRING:=\xe9t\xe9", 2, QByteArray("\xe9t\xe9"), {}},
        {"STRING:=\"12", 0, none, QString::fromUtf8("Ungültige Zeichenkette")},
        {"STRING:=\"", 0, none, QString::fromUtf8("Ungültige Zeichenkette")},
        {"STRING:a:=b", 0, none, "Unbekannter Befehl: STRING:A"},
        {"Blah", 0, none, "Unbekannter Befehl: BLAH"},
        {"PROG:Bank", 0, none, QString::fromUtf8("Ungültiger Befehl")},
        {"DELAY:=250", 3, 250u, {}},
        {"DELAY:+7", 3, 7u, {}},
        {"DELAY:=2147483647", 3, 2147483647u, {}},
        {"DELAY:=2147483648", 0, none, QString::fromUtf8("Ungültige Zahl")},
        {"DELAY:=4294967295", 0, none, QString::fromUtf8("Ungültige Zahl")},
        {"DELAY:=99999999999999999999", 0, none, QString::fromUtf8("Ungültige Zahl")},
        {"DELAY:=-5", 0, none, QString::fromUtf8("Ungültige Zahl")},
        {"DELAY:=2 5", 0, none, QString::fromUtf8("Ungültige Zahl")},
        {"DELAY", 0, none, QString::fromUtf8("Ungültige Zahl")},
        {"DELAY:=+", 0, none, QString::fromUtf8("Ungültige Zahl")},
        {"EVAL:=qr('IBAN') + 'x'", 4, QByteArray("qr('IBAN') + 'x'"), {}},
        {"EVAL:=x = 5", 4, QByteArray("x = 5"), {}},
        {"COMMITCB", 109, QByteArray(""), {}},
        {"COMMITCB:=text/html", 109, QByteArray("text/html"), {}},
    };
    ParamEngine engine;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.constData());
        // checkCommand clears the error text when it succeeds (see OtherLoadingEntryPoints), so
        // each case starts without the message left over from the case before it.
        ASSERT_TRUE(engine.checkCommand("TAB"));
        const ParamEngine::Command command = engine.parseCommand(c.line);
        EXPECT_EQ(command.d_code, c.code);
        if (c.code == 0) {
            EXPECT_EQ(engine.errorText(), c.error);
            continue;
        }
        EXPECT_TRUE(engine.errorText().isEmpty());
        EXPECT_EQ(command.d_arg.isValid(), c.arg.isValid());
        if (c.arg.isValid()) {
            // Types are compared as well as values, so DELAY must give an unsigned number and
            // STRING or EVAL a QByteArray, not an int or a QString.
            EXPECT_EQ(command.d_arg.userType(), c.arg.userType());
            EXPECT_EQ(command.d_arg, c.arg);
        }
    }
}

TEST(ParamEngineLoad, ExpressionsAreCompiledAtLoad)
{
    ParamEngine engine;
    EXPECT_TRUE(engine.checkCommand("EVAL:=qr(3)"));
    EXPECT_TRUE(engine.checkCommand(QByteArray("EVAL:='Gr\xfc\xdf"
                                               "e'"))); // Latin-1 in the expression
    // A syntax error is caught when the line is checked, and the message carries text after the
    // fixed prefix.
    EXPECT_FALSE(engine.checkCommand("EVAL:=qr(3"));
    EXPECT_TRUE(engine.errorText().startsWith(QString::fromUtf8("Ungültiger Ausdruck: ")))
        << engine.errorText().toStdString();
    EXPECT_GT(engine.errorText().size(), QString::fromUtf8("Ungültiger Ausdruck: ").size());
    // Compiling never runs the code.
    EXPECT_TRUE(engine.checkCommand("EVAL:=undefinedFunction()"));
}

// One engine loads every script in turn, so an accepted script after a rejected one shows that a
// failed load leaves nothing behind.
TEST(ParamEngineLoad, BlockStructure)
{
    struct Case
    {
        const char* name;
        QByteArray script;
        QString error; // empty: accepted
    };
    const std::vector<Case> cases = {
        {"nested SONST", "WENN_SPC...\nTAB\n...SONST...\nENTER\n...SONST...\n", "Verschachtelter SONST-Abschnitt"},
        {"condition in alternative", "WENN_SPC...\nTAB\n...SONST...\nWENN_QR_BCD...\n", "WENN in SONST-Abschnitt"},
        {"SONST at the start", "...SONST...\nTAB\n...BEDINGUNG_AUFHEBEN\n", {}},
        {"stray end", "...BEDINGUNG_AUFHEBEN\nTAB\n", {}},
        {"last block left open", "WENN_SPC...\nTAB\n", {}},
        {"consecutive conditions", "WENN_SPC_0100...\nWENN_SPC_0200...\nTAB\n...SONST...\nENTER\n", {}},
        {"blocks in a row", "WENN_SPC...\n...SONST...\n...BEDINGUNG_AUFHEBEN\nWENN_SPC...\n...SONST...\n", {}},
    };
    ParamEngine engine;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every script gets a Prog header because a script without one is refused with 5 (see
        // OtherLoadingEntryPoints).
        const int result = engine.setCommands("Prog:Test\n" + c.script);
        if (c.error.isEmpty()) {
            EXPECT_EQ(result, 0);
            EXPECT_FALSE(engine.commands().isEmpty());
        } else {
            // A structural error gives 2 and empties the command list instead of keeping the lines
            // read so far.
            EXPECT_EQ(result, 2);
            EXPECT_EQ(engine.errorText(), c.error);
            EXPECT_TRUE(engine.commands().isEmpty());
        }
    }
}

TEST(ParamEngineLoad, ResultCodesOfSetTargetApplication)
{
    QTemporaryDir dir;
    // Lines of a section may carry "LineN=" or "lineN = " prefixes, which are stripped; the "a=b"
    // of STRING survives because only the first ":=" splits.
    const QByteArray path = writeConfig(dir, "[VERSION]\nAktCfgVersion=1\n"
                                             "[Gut]\nLine1=Prog:Gut\nLine2=WENN_SPC...\nHelp=gut.pdf\n"
                                             "STRING:=a=b\nline3 = TAB\n...BEDINGUNG_AUFHEBEN\n"
                                             "[NurHilfe]\nHelp=manual.pdf\n"
                                             "[NurKopf]\n"
                                             "[Zeile3]\nTAB\nENTER\nBLAH\nTAB\n"
                                             "[Bloecke]\nWENN_SPC...\n...SONST...\nWENN_SPC...\n");
    ParamEngine engine;
    EXPECT_EQ(engine.setTargetApplication("Gut", path), 0);
    EXPECT_EQ(engine.targetApplication(), QByteArray("Gut"));
    ASSERT_EQ(engine.commands().size(), 4); // Prog: and Help are no script lines
    // The four commands in file order: WENN_SPC..., STRING, TAB and ...BEDINGUNG_AUFHEBEN.
    EXPECT_EQ(engine.commands().at(0).d_code, 9);
    EXPECT_EQ(engine.commands().at(1).d_code, 2);
    EXPECT_EQ(engine.commands().at(1).d_arg.toByteArray(), QByteArray("a=b"));
    EXPECT_EQ(engine.commands().at(2).d_code, 68);
    EXPECT_EQ(engine.commands().at(3).d_code, 30);

    // A missing file keeps the script for its own program, but never hands it to another one.
    const QByteArray missing = QFile::encodeName(dir.filePath("none.cci"));
    EXPECT_EQ(engine.setTargetApplication("Gut", missing), 5);
    EXPECT_EQ(engine.commands().size(), 4);
    EXPECT_EQ(engine.setTargetApplication("Andere", missing), 5);
    EXPECT_TRUE(engine.commands().isEmpty());
    EXPECT_EQ(engine.targetApplication(), QByteArray("Andere"));
    // With no script loaded, a run returns 3.
    EXPECT_EQ(engine.runQrCode("SPC\n0200\n1"), 3);
    // Gut is reloaded before each case, so the empty list checked afterwards comes from that case
    // alone.
    EXPECT_EQ(engine.setTargetApplication("Gut", path), 0);

    // A section with only a Help line loads with 0 but gives no commands.
    EXPECT_EQ(engine.setTargetApplication("NurHilfe", path), 0);
    EXPECT_TRUE(engine.commands().isEmpty());

    EXPECT_EQ(engine.setTargetApplication("Gut", path), 0);
    // An empty section gives 3, and a section absent from the file gives 4; both still record the
    // new target name.
    EXPECT_EQ(engine.setTargetApplication("NurKopf", path), 3);
    EXPECT_TRUE(engine.commands().isEmpty());

    EXPECT_EQ(engine.setTargetApplication("Gut", path), 0);
    EXPECT_EQ(engine.setTargetApplication("Fehlt", path), 4);
    EXPECT_TRUE(engine.commands().isEmpty());
    EXPECT_EQ(engine.targetApplication(), QByteArray("Fehlt"));

    // A failed load keeps nothing, so no later run can type a truncated script.
    EXPECT_EQ(engine.setTargetApplication("Gut", path), 0);
    EXPECT_EQ(engine.setTargetApplication("Zeile3", path), 2);
    EXPECT_EQ(engine.errorText(), "Unbekannter Befehl: BLAH");
    EXPECT_TRUE(engine.commands().isEmpty());

    EXPECT_EQ(engine.setTargetApplication("Gut", path), 0);
    EXPECT_EQ(engine.setTargetApplication("Bloecke", path), 2);
    EXPECT_EQ(engine.errorText(), "WENN in SONST-Abschnitt");
    EXPECT_TRUE(engine.commands().isEmpty());

    // The name and the path end at a NUL byte.
    EXPECT_EQ(engine.setTargetApplication(QByteArray("Gut\0x", 5), path + QByteArray("\0y", 2)), 0);
    EXPECT_EQ(engine.commands().size(), 4);
}

TEST(ParamEngineLoad, OtherLoadingEntryPoints)
{
    ParamEngine engine;
    // Empty text gives 3; text with no Prog header gives 5.
    EXPECT_EQ(engine.setCommands(""), 3);
    EXPECT_EQ(engine.setCommands("TAB\nENTER"), 5);
    // A header written as "# Prog: Bank X " still names the program, trimmed to "Bank X"; blank
    // lines and a bare "Line2" add no command, leaving TAB, ENTER and STRING.
    EXPECT_EQ(engine.setCommands("# Prog: Bank X \nLine1=TAB\nLine2\n\nENTER\nline3 = STRING:=\"a b\"\n"), 0);
    EXPECT_EQ(engine.targetApplication(), QByteArray("Bank X"));
    ASSERT_EQ(engine.commands().size(), 3);
    EXPECT_EQ(engine.commands().at(2).d_arg.toByteArray(), QByteArray("a b"));
    // A bad line in the middle discards the lines already parsed, including the valid TAB before
    // it.
    EXPECT_EQ(engine.setCommands("prog:x\nTAB\nDELAY:=x\n"), 2);
    EXPECT_EQ(engine.errorText(), QString::fromUtf8("Ungültige Zahl"));
    EXPECT_TRUE(engine.commands().isEmpty());

    // A blank line is accepted but appends nothing; the list was emptied by the failed load above,
    // so the count of 1 shows that only TAB was added.
    EXPECT_TRUE(engine.appendCommand("   "));
    EXPECT_TRUE(engine.appendCommand("TAB"));
    EXPECT_FALSE(engine.appendCommand("NOPE"));
    EXPECT_EQ(engine.commands().size(), 1);

    // checkCommand only parses: it never appends, whatever the outcome.
    EXPECT_FALSE(engine.checkCommand("NOPE"));
    EXPECT_TRUE(engine.checkCommand("ENTER"));
    EXPECT_TRUE(engine.errorText().isEmpty());
    EXPECT_EQ(engine.commands().size(), 1);
    // Only called, to exercise it; its output is not checked.
    ParamEngine::prettyPrint(engine.commands());
}

TEST(ParamEngineLoad, ShippedConfigurationLoadsEveryListedProgram)
{
    const QByteArray path = QFile::encodeName(testsupport::sourceDir() + "/Config/DorvexConfig.cci");
    // The VERSION section must exist with a value for the configuration to count as loadable.
    EXPECT_FALSE(IniFileParser::getValueOfSection("AktCfgVersion", "VERSION", path).isEmpty());
    const QList<QByteArray> programs = IniFileParser::getKrediList(path);
    // At least three programs, so an empty or truncated program list fails here instead of the
    // loop passing vacuously.
    ASSERT_GE(programs.size(), 3);
    ParamEngine engine;
    for (const QByteArray& program : programs) {
        SCOPED_TRACE(program.constData());
        EXPECT_EQ(engine.setTargetApplication(program, path), 0) << engine.errorText().toStdString();
        EXPECT_FALSE(engine.commands().isEmpty());
    }
    // Stored as Latin-1: no UTF-8 sequences for the umlauts of its texts.
    const QByteArray bytes = testsupport::readFile(QFile::decodeName(path));
    // A lone 0xE4 byte must occur while its two-byte UTF-8 form must not, and no line may end in a
    // carriage return.
    EXPECT_TRUE(bytes.contains("\xe4"));
    EXPECT_FALSE(bytes.contains("\xc3\xa4"));
    EXPECT_FALSE(bytes.contains('\r'));
}
