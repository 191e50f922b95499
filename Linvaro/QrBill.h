#pragma once
// The payload of a Swiss QR-bill: its lines, split once, and its fields by their position in the
// payload's version. The output engine's script functions and the test center read bills through it,
// so both agree on where a field stands and on when a bill is whole.
#include <QString>
#include <QStringList>

class QrBill
{
public:
    // One field of the bill: its line index in a payload of version 01xx and of version 02xx.
    struct Slot
    {
        const char* d_name;
        quint8 d_index01; // Absent: the field does not exist in that version
        quint8 d_index02;
    };
    static constexpr quint8 Absent = 0xFF;
    static constexpr int SlotCount = 34;
    static const Slot s_slots[SlotCount];

    // The column of s_slots that the second line (the version) chooses.
    enum Version
    {
        UnknownVersion,
        Version01,
        Version02
    };

    // The payload's lines, broken at every "\r\n", "\n" or "\r"; empty lines are kept, so a payload that
    // ends in a line break has an empty last line.
    static QStringList splitLines(const QString& payload);

    QrBill() = default;
    explicit QrBill(const QStringList& lines) : d_lines(lines) {}
    static QrBill fromPayload(const QString& payload) { return QrBill(splitLines(payload)); }
    // The bill as the program acts on it: each line as shownLine gives it. The output engine types these
    // lines, the reader ranks a code by them and the test center shows them, so that a code is a bill to
    // all three or to none.
    static QrBill asShown(const QString& payload);
    // A payload's line as it shows (ShownText::of), each control character (U+0000..U+001F,
    // U+007F..U+009F), which has no place in a field, one blank, and so is every space of another kind (the
    // no-break space, the narrow and the figure space, ...). Typed or pasted, a payee's words then arrive
    // apart and as a person would type them: a no-break or narrow space in a payment field looks like a
    // blank but is none to the bank's character check or to the payee already stored.
    static QString shownLine(const QString& line);

    const QStringList& lines() const { return d_lines; }

    // The first line is exactly "SPC".
    bool isSpc() const;
    // By the first two characters of the second line: "01" or "02".
    Version version() const;
    // The payload reaches every line its version requires: up to the unstructured message in 01xx, up
    // to the trailer "EPD" in 02xx, and the trailer stands where it belongs. Fields of a shorter payload, or of
    // one whose lines have slipped, would be read from the wrong lines.
    bool isComplete() const;

    // The line of the field of that name (compared case-insensitively); empty when the name is unknown,
    // the version is unknown, the field does not exist in that version or the payload is too short.
    QString field(const QString& name) const;

private:
    QStringList d_lines;
};
