/*
 * Reads the fields of a QR-bill payload by name. s_slots maps each name to its line index in a
 * 01xx and in a 02xx payload, slotOf finds the row by lower-cased name, version() chooses the
 * column from the second line, and field() returns that line or empty. asShown splits at line
 * breaks first and only then cleans each line, so cleaning never merges lines.
 */
#include "QrBill.h"

#include "ShownText.h"

#include <QHash>
#include <QRegularExpression>

const QrBill::Slot QrBill::s_slots[SlotCount] = {
    {"QRType", 0, 0},        {"Version", 1, 1},          {"Coding", 2, 2},   {"IBAN", 3, 3},      {"CdTyp", Absent, 4},
    {"CdName", 4, 5},        {"CdAdr1", 5, 6},           {"CdAdr2", 6, 7},   {"CdPlz", 7, 8},     {"CdOrt", 8, 9},
    {"CdLand", 9, 10},       {"UcTyp", Absent, 11},      {"UcName", 10, 12}, {"UcAdr1", 11, 13},  {"UcAdr2", 12, 14},
    {"UcPlz", 13, 15},       {"UcOrt", 14, 16},          {"UcLand", 15, 17}, {"Amt", 16, 18},     {"Ccy", 17, 19},
    {"DbTyp", Absent, 20},   {"DbName", 19, 21},         {"DbAdr1", 20, 22}, {"DbAdr2", 21, 23},  {"DbPlz", 22, 24},
    {"DbOrt", 23, 25},       {"DbLand", 24, 26},         {"Tp", 25, 27},     {"Ref", 26, 28},     {"Ustrd", 27, 29},
    {"Trailer", Absent, 30}, {"StrdBkgInf", Absent, 31}, {"AltPmt", 28, 32}, {"AltPmt2", 29, 33},
};

namespace {

// Row of s_slots by lower-cased name.
int slotOf(const QString& name)
{
    // The table is built once on first use, and its keys are lower-cased so that lookups ignore
    // case.
    static const QHash<QString, int> rowByName = [] {
        QHash<QString, int> rows;
        for (int i = 0; i < QrBill::SlotCount; ++i)
            rows.insert(QString::fromLatin1(QrBill::s_slots[i].d_name).toLower(), i);
        return rows;
    }();
    return rowByName.value(name.toLower(), -1);
}

quint8 indexIn(const QrBill::Slot& slot, QrBill::Version version)
{
    switch (version) {
    case QrBill::Version01:
        return slot.d_index01;
    case QrBill::Version02:
        return slot.d_index02;
    default:
        return QrBill::Absent;
    }
}

} // namespace

QStringList QrBill::splitLines(const QString& payload)
{
    // "\r\n" is tried first so that such a pair counts as one break, not as a break and an empty
    // line.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    return payload.split(lineBreak);
}

QString QrBill::shownLine(const QString& line)
{
    QString shown = ShownText::of(line);
    for (QChar& c : shown) {
        if (c.unicode() < 0x20 || c.category() == QChar::Other_Control || c.isSpace())
            c = QLatin1Char(' ');
    }
    return shown;
}

QrBill QrBill::asShown(const QString& payload)
{
    // shownLine turns line-break characters into blanks, so the lines must be split before they
    // are cleaned.
    QStringList lines = splitLines(payload);
    for (QString& line : lines)
        line = shownLine(line);
    return QrBill(lines);
}

bool QrBill::isSpc() const
{
    return d_lines.value(0) == QLatin1String("SPC");
}

QrBill::Version QrBill::version() const
{
    if (d_lines.size() < 2)
        return UnknownVersion;
    const QString& version = d_lines.at(1);
    if (version.startsWith(QLatin1String("01")))
        return Version01;
    if (version.startsWith(QLatin1String("02")))
        return Version02;
    return UnknownVersion;
}

bool QrBill::isComplete() const
{
    switch (version()) {
    case Version01:
        // Ustrd stands at index 27 in 01xx, so at least 28 lines are needed; in 02xx the line at
        // index 30 must also read exactly EPD.
        return d_lines.size() > s_slots[slotOf(QStringLiteral("Ustrd"))].d_index01;
    case Version02: {
        const int trailer = s_slots[slotOf(QStringLiteral("Trailer"))].d_index02;
        return d_lines.size() > trailer && d_lines.at(trailer) == QLatin1String("EPD");
    }
    default:
        return false;
    }
}

QString QrBill::field(const QString& name) const
{
    const int row = slotOf(name);
    if (row < 0)
        return QString();
    const quint8 index = indexIn(s_slots[row], version());
    if (index == Absent || index >= d_lines.size())
        return QString();
    return d_lines.at(index);
}
