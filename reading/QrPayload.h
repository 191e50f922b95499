#pragma once
// What a QR code's payload is to this program: a QR-bill, which is typed, a parameter code, whose
// settings are stored, or something else (a web address, a contact card) that a document may carry
// beside its bill.
#include "Linvaro/QrBill.h"

#include <QLatin1String>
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

// A QR-bill or a parameter code: what the program is there for.
inline bool isActedOn(const QString& payload)
{
    return isParameterCode(payload) || QrBill::fromPayload(payload).isSpc();
}

} // namespace qrpayload
