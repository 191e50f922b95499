#pragma once
// Reader of the installed configuration file: sections, records and the payment programs' scripts.
//
// The class holds no state. Every query opens the file, parses it whole and answers from what it just
// read, so an edited file is seen at once and nothing can go stale between calls. Text is handled as
// Latin-1 bytes throughout; no character-set conversion happens here.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

class IniFileParser
{
public:
    // One header, key = value line or line without key, in file order.
    struct Record
    {
        QByteArray d_comment; // comment lines since the previous record, each ended by '\n'
        char d_marker = ' ';
        QByteArray d_section; // null before the first header
        QByteArray d_key;     // empty for a header, null for a line without key
        QByteArray d_value;   // empty for a header (so an empty value reads as a header)
    };

    enum KrediList
    {
        Kreditor = 0,   // section "KREDITOR"
        KreditorMac = 1 // section "KREDITOR_MAC"
    };

    using Pair = QPair<QByteArray, QByteArray>;
    using SectionHash = QHash<QByteArray, QList<Pair>>;

    // Fills records from the file; false when it cannot be opened or a header has no ']'.
    static bool Load(const QByteArray& path, QList<Record>& records);

    static QList<Record> GetSection(const QByteArray& section, const QByteArray& path, bool* found = nullptr);
    static QList<Record> GetRecord(const QByteArray& key, const QByteArray& section, const QByteArray& path);
    static QByteArray GetValue(const QByteArray& key, const QByteArray& section, const QByteArray& path);
    static SectionHash readAll(const QByteArray& path);
    static QByteArray getValueOfSection(const QByteArray& key, const QByteArray& section, const QByteArray& path);

    static QList<QByteArray> getKrediList(const QByteArray& listName, const QByteArray& path);
    static QList<QByteArray> getKrediList(const QByteArray& path);
    static QList<QByteArray> getKrediList(KrediList list, const QByteArray& path);

    static QList<Pair> GetAllValues(const QByteArray& path);
    static QList<QByteArray> GetSectionNames(const QByteArray& path);
    static bool RecordExists(const QByteArray& key, const QByteArray& section, const QByteArray& path);
    static bool SectionExists(const QByteArray& section, const QByteArray& path);
    static QList<Record> GetSections(const QByteArray& path);
    static QByteArray Content(const QByteArray& path);
    static bool convertToCci2(const QByteArray& source, const QByteArray& target);

    // Sections that are not payment programs.
    static const QList<QByteArray> knownSections;

    // The file name to open for a configuration path: the bytes cut at their first NUL, decoded the way
    // the file system names files, so a folder with characters beyond Latin-1 still opens. Bytes that
    // only make sense as Latin-1 are tried as such when the decoded name does not exist.
    static QString localPath(const QByteArray& path);

    // Ascending, case-insensitive on Latin-1 letters.
    static void sortNames(QList<QByteArray>& names);

private:
    static QList<Record> records(const QByteArray& path);
};
