#pragma once
// The code a read gives back when it may see more than one: the first one the caller prefers, else the first
// one found. A page can carry other codes beside the one the caller is there for (an invoice's link beside
// its bill); whichever a decoder happens to meet first must not hide the one that matters.
#include <QByteArray>
#include <QRect>
#include <functional>

// Whether a payload is one the caller looks for. Empty: any code is.
using QrPreference = std::function<bool(const QByteArray& payload)>;

class QrPick
{
public:
    explicit QrPick(const QrPreference& preferred) : d_preferred(preferred) {}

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
    const QrPreference& d_preferred;
    QByteArray d_payload;
    QRect d_bounds;
    bool d_isPreferred = false;
};
