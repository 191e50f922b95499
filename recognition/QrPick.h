#pragma once
// The code a read gives back when it may see more than one: the first one the caller prefers, else the first
// one found. A page can carry other codes beside the one the caller is there for (an invoice's link beside
// its bill); whichever a decoder happens to meet first must not hide the one that matters.
#include <QByteArray>
#include <QRect>
#include <functional>
#include <utility>

// Whether a payload is one the caller looks for. Empty: any code is.
using QrPreference = std::function<bool(const QByteArray& payload)>;

class QrPick
{
public:
    // The preference is kept by value: a pick often lives longer than the expression it was built in.
    explicit QrPick(QrPreference preferred) : d_preferred(std::move(preferred)) {}

    // Offers a code found, with its bounds. True when the read can stop: a preferred code is in hand (any
    // code, without a preference).
    bool offer(const QByteArray& payload, const QRect& bounds = QRect())
    {
        if (payload.isEmpty() || d_isPreferred)
            return d_isPreferred;
        const bool preferred = !d_preferred || d_preferred(payload);
        if (d_payload.isEmpty() || preferred) {
            d_payload = payload;
            d_bounds = bounds;
            d_isPreferred = preferred;
        }
        return d_isPreferred;
    }

    bool done() const { return d_isPreferred; }

    const QByteArray& payload() const { return d_payload; }
    const QRect& bounds() const { return d_bounds; }

private:
    QrPreference d_preferred;
    QByteArray d_payload;
    QRect d_bounds;
    bool d_isPreferred = false;
};
