#pragma once
// The code a read gives back when it may see more than one: the one the caller wants most, the first found
// among equals. A page can carry other codes beside the one the caller is there for (an invoice's link beside
// its bill); whichever a decoder happens to meet first must not hide the one that matters.
#include <QByteArray>
#include <QRect>
#include <functional>
#include <utility>

// What a caller looks for when a read may see more than one code. Without a rank, the first code found ends
// the read.
struct QrPreference
{
    // How much the caller wants a payload: a code of a higher rank wins over one of a lower rank wherever the
    // two were found; among codes of one rank the first found wins.
    std::function<int(const QByteArray& payload)> rank;
    // A code of this rank ends the read at once: nothing found after it could beat it.
    int best = 1;

    explicit operator bool() const { return bool(rank); }
};

class QrPick
{
public:
    // The preference is kept by value: a pick often lives longer than the expression it was built in.
    explicit QrPick(QrPreference preference) : d_preference(std::move(preference)) {}

    // Offers a code found, with its bounds. True when the read can stop: a code of the best rank is in hand
    // (any code, without a preference).
    bool offer(const QByteArray& payload, const QRect& bounds = QRect())
    {
        if (payload.isEmpty() || done())
            return done();
        const int rank = d_preference ? d_preference.rank(payload) : d_preference.best;
        if (d_payload.isEmpty() || rank > d_rank) {
            d_payload = payload;
            d_bounds = bounds;
            d_rank = rank;
        }
        return done();
    }

    bool done() const { return !d_payload.isEmpty() && d_rank >= d_preference.best; }

    const QByteArray& payload() const { return d_payload; }
    const QRect& bounds() const { return d_bounds; }

private:
    QrPreference d_preference;
    QByteArray d_payload;
    QRect d_bounds;
    int d_rank = 0;
};
