#pragma once
// What a QR code's payload is to this program: a QR-bill, which is typed, a parameter code, whose
// settings are stored, or something else (a web address, a contact card) that a document may carry
// beside its bill.
#include "Linvaro/QrBill.h"
#include "recognition/QrPick.h"

#include <QByteArray>
#include <QLatin1String>
#include <QList>
#include <QString>

namespace qrpayload {

// A parameter code: this prefix, then its key=value lines.
constexpr char kParameterPrefix[] = "params:";

inline bool isParameterCode(const QString& payload)
{
    return payload.startsWith(QLatin1String(kParameterPrefix));
}

// The key=value lines of a parameter code.
inline QString parameterLines(const QString& payload)
{
    return payload.mid(QLatin1String(kParameterPrefix).size());
}

// Which code of a document is acted on when it holds more than one: a QR-bill, what the program is there
// for, wherever it stands; else a parameter code, whose settings must not come from a document that also
// holds a bill; else any other code.
enum Rank
{
    Other = 0,
    Parameters = 1,
    Bill = 2
};

// Judged on the text that is acted on: a bill as the output engine reads it (a byte-order mark before
// "SPC" shows nothing and is not typed), a parameter code as the controller stores it.
inline Rank rankOf(const QString& payload)
{
    if (QrBill::asShown(payload).isSpc())
        return Bill;
    if (isParameterCode(payload))
        return Parameters;
    return Other;
}

// A decoder's bytes as the text that is reported: UTF-8, ending at a zero byte, as it would in the payment
// software.
inline QString textOf(const QByteArray& payload)
{
    const int end = payload.indexOf('\0');
    return QString::fromUtf8(end < 0 ? payload : payload.left(end));
}

inline Rank rankOf(const QByteArray& payload)
{
    return rankOf(textOf(payload));
}

inline bool isBill(const QByteArray& payload)
{
    return !payload.isEmpty() && rankOf(payload) == Bill;
}

// Which of a document's answers, in the order they were read, is reported: the one of the highest rank, the
// first among equals. -1 when none holds a code.
inline int chosenAnswer(const QList<QByteArray>& answers)
{
    int chosen = -1;
    int best = -1;
    for (int i = 0; i < answers.size(); ++i) {
        if (answers[i].isEmpty())
            continue;
        const int rank = rankOf(answers[i]);
        if (rank > best) {
            best = rank;
            chosen = i;
        }
    }
    return chosen;
}

// What a document's reads look for: every decoder lists the codes it finds and hands back the one of the
// highest rank, so that another code beside a bill never hides it; a bill ends the read.
inline QrPreference documentPreference()
{
    return {[](const QByteArray& payload) { return int(rankOf(payload)); }, Bill};
}

} // namespace qrpayload
