// The configuration-file reader: line kinds, queries, the payment-program list and the rewrite.
#include "output/IniFileParser.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Owns one temporary folder for as long as it lives; write replaces the named file's content on
// each call, so one object serves every case of a loop and its files vanish with it.
class IniFile
{
public:
    // Writes text (taken as raw Latin-1 bytes) to a file of its own and returns its path.
    QByteArray write(const QByteArray& text, const QString& name = "test.cci")
    {
        const QString path = d_dir.filePath(name);
        QFile f(path);
        // Truncate keeps a shorter text from leaving the tail of a longer one written before to
        // the same name.
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text);
        // The path comes back as local 8-bit bytes, the form in which the parser's functions take
        // a path.
        return QFile::encodeName(path);
    }
    QString dir() const { return d_dir.path(); }

private:
    QTemporaryDir d_dir;
};

// nullptr stands for a null byte string, "" for an empty one.
struct ExpectedRecord
{
    // Comment lines gathered before the record, each with its newline; compared without telling
    // null from empty.
    const char* comment;
    const char* section;
    const char* key;
    const char* value;
};

// Checks a field and also whether it is null, since EXPECT_EQ alone would pass a null QByteArray
// where an empty one is expected: the two compare equal.
void expectBytes(const QByteArray& actual, const char* expected, const char* what)
{
    if (!expected) {
        EXPECT_TRUE(actual.isNull()) << what << " should be null, is \"" << actual.constData() << "\"";
        return;
    }
    EXPECT_FALSE(actual.isNull()) << what << " should not be null";
    EXPECT_EQ(actual, QByteArray(expected)) << what;
}

struct LoadCase
{
    const char* name;
    QByteArray text;
    std::vector<ExpectedRecord> records;
};

} // namespace

TEST(IniFileParser, LinesBecomeRecordsOfTheirKind)
{
    // Header names run from after the first '[' to the last ']', so "[a]b]c" gives "a]b", and a
    // header record has an empty key and value. When the first '=' belongs to ':=', as in
    // "STRING:=Total=5", the line stays whole as the value with a null key, as does a line with no
    // '='; otherwise it splits at the first '=' and both sides are trimmed. Commented-out records
    // and blank lines leave no record, and comments attach to the next kept record.
    const std::vector<LoadCase> cases = {
        {"header up to the last bracket", "[Bank A]x\n", {{"", "Bank A", "", ""}}},
        {"header keeps inner blanks", "[ Bank ]\n", {{"", " Bank ", "", ""}}},
        {"header with brackets inside", "[a]b]c\n", {{"", "a]b", "", ""}}},
        {"key = value trimmed", "[S]\n  Line2 = TAB \r\n", {{"", "S", "", ""}, {"", "S", "Line2", "TAB"}}},
        {"':=' keeps the line whole",
         "[S]\nSTRING:=Total=5\n",
         {{"", "S", "", ""}, {"", "S", nullptr, "STRING:=Total=5"}}},
        {"key with a ':=' value", "[S]\nLine3=STRING:=x\n", {{"", "S", "", ""}, {"", "S", "Line3", "STRING:=x"}}},
        {"plain ':' splits at '='", "[S]\nSTRING:a=b\n", {{"", "S", "", ""}, {"", "S", "STRING:a", "b"}}},
        {"line without '='", "[S]\nWENN_SPC...\n", {{"", "S", "", ""}, {"", "S", nullptr, "WENN_SPC..."}}},
        {"key with empty value", "[S]\nHelp=\n", {{"", "S", "", ""}, {"", "S", "Help", ""}}},
        {"empty key", "[S]\n=x\n", {{"", "S", "", ""}, {"", "S", "", "x"}}},
        {"records before the first header", "TAB\nA=1\n", {{"", nullptr, nullptr, "TAB"}, {"", nullptr, "A", "1"}}},
        {"comments reach the next record, dropped records vanish",
         "# one\n; two\n#Line5=TAB\n;[OLD]\n\n[S]\nTAB\n",
         {{"# one\n; two\n", "S", "", ""}, {"", "S", nullptr, "TAB"}}},
        {"comment at the end is discarded", "[S]\n# tail\n", {{"", "S", "", ""}}},
        {"CR before LF and blanks are trimmed",
         "\t[S]\r\n\r\n  TAB  \r\n",
         {{"", "S", "", ""}, {"", "S", nullptr, "TAB"}}},
        {"Latin-1 bytes unchanged",
         "[Z\xfcrich]\n\xe9=\xe0\n",
         {{"", "Z\xfcrich", "", ""}, {"", "Z\xfcrich", "\xe9", "\xe0"}}},
    };
    IniFile file;
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        QList<IniFileParser::Record> records;
        // file.write overwrites the one file, so each case loads only its own text.
        ASSERT_TRUE(IniFileParser::Load(file.write(c.text), records));
        ASSERT_EQ(records.size(), static_cast<int>(c.records.size()));
        for (int i = 0; i < records.size(); ++i) {
            const IniFileParser::Record& r = records.at(i);
            const ExpectedRecord& e = c.records.at(static_cast<size_t>(i));
            EXPECT_EQ(r.d_comment, QByteArray(e.comment));
            EXPECT_EQ(r.d_marker, ' ');
            expectBytes(r.d_section, e.section, "section");
            expectBytes(r.d_key, e.key, "key");
            expectBytes(r.d_value, e.value, "value");
        }
    }
}

TEST(IniFileParser, HeaderWithoutBracketEmptiesTheWholeFile)
{
    IniFile file;
    const QByteArray path = file.write("[VERSION]\nAktCfgVersion=3\n[Bank\nTAB\n[KREDITOR_MAC]\nBank\n");
    QList<IniFileParser::Record> records;
    // Load fails on the unclosed "[Bank" line yet keeps the two records before it; every query
    // below then answers as for an empty file, not from that partial list.
    EXPECT_FALSE(IniFileParser::Load(path, records));
    EXPECT_EQ(records.size(), 2); // what came before the bad line

    EXPECT_EQ(IniFileParser::GetValue("AktCfgVersion", "VERSION", path), QByteArray(""));
    EXPECT_TRUE(IniFileParser::getValueOfSection("AktCfgVersion", "VERSION", path).isNull());
    EXPECT_TRUE(IniFileParser::getKrediList(path).isEmpty());
    EXPECT_FALSE(IniFileParser::SectionExists("VERSION", path));
    EXPECT_TRUE(IniFileParser::readAll(path).isEmpty());
    EXPECT_EQ(IniFileParser::Content(path), QByteArray(""));
    bool found = true;
    // found starts true, so the check shows that GetSection sets it to false rather than leaving
    // it alone.
    EXPECT_TRUE(IniFileParser::GetSection("VERSION", path, &found).isEmpty());
    EXPECT_FALSE(found);
}

TEST(IniFileParser, MissingFileAnswersAsEmpty)
{
    IniFile file;
    const QByteArray path = QFile::encodeName(file.dir() + "/none.cci");
    QList<IniFileParser::Record> records;
    EXPECT_FALSE(IniFileParser::Load(path, records));
    // For a missing file GetValue still answers an empty but non-null string, while
    // getValueOfSection answers a null one.
    const QByteArray value = IniFileParser::GetValue("Help", "Bank", path);
    EXPECT_FALSE(value.isNull());
    EXPECT_TRUE(value.isEmpty());
    EXPECT_TRUE(IniFileParser::getValueOfSection("Help", "Bank", path).isNull());
    EXPECT_FALSE(IniFileParser::RecordExists("Help", "Bank", path));
    EXPECT_TRUE(IniFileParser::GetSectionNames(path).isEmpty());
    EXPECT_TRUE(IniFileParser::GetAllValues(path).isEmpty());
    EXPECT_TRUE(IniFileParser::GetSections(path).isEmpty());
}

TEST(IniFileParser, QueriesAnswerFromTheFileAsItIsNow)
{
    IniFile file;
    const QByteArray text = "[VERSION]\n"
                            "AktCfgVersion=7.1\n"
                            "[Bank A]\n"
                            "Help=bank.pdf\n"
                            "Line1=Prog:Bank A\n"
                            "TAB\n"
                            "[[Alt]]\n"
                            "Key=v\n"
                            "[Bank B]\n"
                            "Help=\n"
                            "ENTER\n";
    const QByteArray path = file.write(text);

    bool found = false;
    // GetSection yields the records after the header up to the next header, without the header
    // itself: Help, Line1 and TAB.
    QList<IniFileParser::Record> section = IniFileParser::GetSection("Bank A", path, &found);
    EXPECT_TRUE(found);
    ASSERT_EQ(section.size(), 3);
    EXPECT_EQ(section.at(0).d_key, QByteArray("Help"));
    EXPECT_EQ(section.at(2).d_value, QByteArray("TAB"));
    EXPECT_TRUE(IniFileParser::GetSection("Nowhere", path, &found).isEmpty());
    EXPECT_FALSE(found);

    EXPECT_EQ(IniFileParser::GetValue("Help", "Bank A", path), QByteArray("bank.pdf"));
    // A key absent from its section and a key with an empty value both give GetValue an empty,
    // non-null answer; GetRecord and RecordExists tell the two apart.
    EXPECT_EQ(IniFileParser::GetValue("Help", "VERSION", path), QByteArray(""));
    EXPECT_FALSE(IniFileParser::GetValue("Help", "VERSION", path).isNull());
    EXPECT_EQ(IniFileParser::GetValue("Help", "Bank B", path), QByteArray(""));
    EXPECT_EQ(IniFileParser::GetRecord("Help", "Bank B", path).size(), 1);

    EXPECT_EQ(IniFileParser::getValueOfSection("AktCfgVersion", "VERSION", path), QByteArray("7.1"));
    EXPECT_EQ(IniFileParser::getValueOfSection("Key", "Alt", path), QByteArray("v")); // found as "[Alt]"
    // Unlike GetValue, getValueOfSection answers null for a key whose value is empty.
    EXPECT_TRUE(IniFileParser::getValueOfSection("Help", "Bank B", path).isNull());

    EXPECT_TRUE(IniFileParser::RecordExists("Help", "Bank B", path));
    EXPECT_FALSE(IniFileParser::RecordExists("Help", "VERSION", path));
    EXPECT_TRUE(IniFileParser::SectionExists("Bank B", path));
    EXPECT_FALSE(IniFileParser::SectionExists("Bank C", path));

    // "Help=" has an empty value and so counts as a header of its section.
    EXPECT_EQ(IniFileParser::GetSectionNames(path),
              (QList<QByteArray>{"VERSION", "Bank A", "[Alt]", "Bank B", "Bank B"}));
    EXPECT_EQ(IniFileParser::GetAllValues(path).size(), 4);
    EXPECT_EQ(IniFileParser::GetSections(path).size(), 6);

    const IniFileParser::SectionHash all = IniFileParser::readAll(path);
    // One entry per distinct section name: VERSION, Bank A, [Alt] and Bank B, though
    // GetSectionNames lists Bank B twice.
    EXPECT_EQ(all.size(), 4);
    // Bank B's pairs hold only ENTER, with a null key: the empty-valued "Help=" is not among them.
    EXPECT_EQ(all.value("Bank B"), (QList<IniFileParser::Pair>{{QByteArray(), "ENTER"}}));

    // Every query reads the file again.
    file.write(text + "[Bank C]\nTAB\n");
    EXPECT_TRUE(IniFileParser::SectionExists("Bank C", path));
}

TEST(IniFileParser, ContentRebuildsTheRecords)
{
    IniFile file;
    const QByteArray path = file.write("# head\n[S]\n  A = 1 \n#B=2\nTAB\nSTRING:=x=y\n# tail\n");
    // Traced: "# head" stays before the header, "  A = 1 " is rebuilt trimmed as "A=1", the
    // commented "#B=2" and the trailing "# tail" vanish, a line without a key is written as
    // "=TAB", and no newline follows the last record.
    EXPECT_EQ(IniFileParser::Content(path), QByteArray("# head\n[S]\nA=1\n=TAB\n=STRING:=x=y"));
}

TEST(IniFileParser, KrediListInBothFormsSorted)
{
    struct Case
    {
        const char* name;
        QByteArray text;
        QList<QByteArray> expected;
    };
    // A KREDITOR_MAC list takes both "KredN=name" and bare names, sorted without regard to case,
    // Latin-1 letters included, which come after the ASCII ones; a "Kred2=<nicht definiert>" entry
    // and other keys such as Help are left out, but a bare "<nicht definiert>" is kept. Without a
    // list, or with one holding no records, the names of the program sections stand in: not
    // VERSION, KREDITOR, a double-bracketed or an empty section; records before any header give
    // the empty name.
    const std::vector<Case> cases = {
        {"old and new form mixed",
         "[KREDITOR_MAC]\nKred1=Zeta\nKred2=<nicht definiert>\nalpha\nHelp=x\n",
         {"alpha", "Zeta"}},
        {"bare name <nicht definiert> stays", "[KREDITOR_MAC]\n<nicht definiert>\n", {"<nicht definiert>"}},
        {"duplicates stay", "[KREDITOR_MAC]\nKred1=B\nB\n", {"B", "B"}},
        {"Latin-1 letters folded",
         "[KREDITOR_MAC]\n\xd6lbank\nZeta\n\xf6ko\napfel\n",
         {"apfel", "Zeta", "\xf6ko", "\xd6lbank"}},
        {"no list: program sections",
         "[VERSION]\nAktCfgVersion=1\n[KREDITOR]\nK\n[Bank B]\nTAB\n[bank a]\nTAB\n[[Old]]\nTAB\n[Empty]\n",
         {"bank a", "Bank B"}},
        {"list with only a header counts as missing", "[KREDITOR_MAC]\n[Bank]\nTAB\n", {"Bank"}},
        {"records before the first header add an empty name", "TAB\n[Bank]\nTAB\n", {"", "Bank"}},
    };
    IniFile file;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray path = file.write(c.text);
        EXPECT_EQ(IniFileParser::getKrediList(path), c.expected);
        // The overload without a list kind must give the same as KreditorMac.
        EXPECT_EQ(IniFileParser::getKrediList(IniFileParser::KreditorMac, path), c.expected);
    }

    const QByteArray path = file.write("[KREDITOR]\nKred1=Alt\n[KREDITOR_MAC]\nNeu\n");
    // Kreditor reads the other section, a byte string names a section directly, and a value
    // outside the enum gives no list.
    EXPECT_EQ(IniFileParser::getKrediList(IniFileParser::Kreditor, path), (QList<QByteArray>{"Alt"}));
    EXPECT_EQ(IniFileParser::getKrediList(QByteArray("KREDITOR_MAC"), path), (QList<QByteArray>{"Neu"}));
    EXPECT_TRUE(IniFileParser::getKrediList(static_cast<IniFileParser::KrediList>(7), path).isEmpty());
}

TEST(IniFileParser, ConvertToCci2WritesTheNewForm)
{
    IniFile file;
    const QByteArray source = file.write("[VERSION]\nAktCfgVersion=5\n"
                                         "[KREDITOR_MAC]\nKred1=b\nKred2=A\n"
                                         "[b]\nLine1=Prog:b\nLine2=TAB\nHelp=h.pdf\nENTER\n"
                                         "[A]\nLine1=Prog:other\nLine2=STRING:=x\n",
                                         "old.cci");
    const QByteArray target = QFile::encodeName(file.dir() + "/new.cci");
    // Traced: both lists are written sorted, A before b, even KREDITOR, which the source lacks;
    // program sections follow sorted, their LineN= records reduced to bare values while the Line1
    // and Help records vanish, and each section ends with a blank line.
    ASSERT_TRUE(IniFileParser::convertToCci2(source, target));
    QFile out(QFile::decodeName(target));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    // Without a "KREDITOR" section its list falls back to the program sections, as every list does.
    EXPECT_EQ(out.readAll(), QByteArray("[VERSION]\nAktCfgVersion=5\n\n"
                                        "[KREDITOR]\nA\nb\n\n"
                                        "[KREDITOR_MAC]\nA\nb\n\n"
                                        "[A]\nSTRING:=x\n\n"
                                        "[b]\nTAB\nENTER\n\n"));
    // A target in a folder that does not exist makes the conversion fail.
    EXPECT_FALSE(IniFileParser::convertToCci2(source, QFile::encodeName(file.dir() + "/no/such/dir.cci")));
}

TEST(IniFileParser, OpensFoldersBeyondLatin1AndLatin1BytePaths)
{
    IniFile file;
    // A folder name with a character outside Latin-1, given in the local encoding, and one of
    // Latin-1 letters only, given as raw Latin-1 bytes: the file in each must open.
    const QString euroDir = file.dir() + QString::fromUtf8("/Gebühr €");
    const QString latinDir = file.dir() + QString::fromUtf8("/Zürich");
    for (const QString& dir : {euroDir, latinDir}) {
        ASSERT_TRUE(QDir().mkpath(dir));
        QFile f(dir + "/DorvexConfig.cci");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[VERSION]\nAktCfgVersion=9\n");
    }
    EXPECT_EQ(IniFileParser::GetValue("AktCfgVersion", "VERSION", QFile::encodeName(euroDir + "/DorvexConfig.cci")),
              QByteArray("9"));
    EXPECT_EQ(IniFileParser::GetValue("AktCfgVersion", "VERSION", (latinDir + "/DorvexConfig.cci").toLatin1()),
              QByteArray("9"));
    // Anything after a NUL byte is no part of the path.
    EXPECT_EQ(IniFileParser::GetValue("AktCfgVersion", "VERSION",
                                      QFile::encodeName(euroDir + "/DorvexConfig.cci") + QByteArray("\0x", 2)),
              QByteArray("9"));
}
