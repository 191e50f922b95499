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
