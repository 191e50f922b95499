#include "BorderRemoval.h"

#include "Bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

uint8_t Limite16Grigi = 4;
uint8_t Limite256Grigi = 68;

namespace {

// What a unit is at each depth: how many fit in a byte, how many make a pixel, and when one is bright.
template <int Bits>
struct Depth;

template <>
struct Depth<1>
{
    static constexpr int kPerByte = 8, kPerPixel = 1;
    static bool bright(const uint8_t* row, int64_t i) { return (row[i / 8] >> (7 - i % 8)) & 1; }
};

template <>
struct Depth<4>
{
    static constexpr int kPerByte = 2, kPerPixel = 1;
    static bool bright(const uint8_t* row, int64_t i)
    {
        return (i % 2 == 0 ? row[i / 2] >> 4 : row[i / 2] & 0x0F) > Limite16Grigi;
    }
};

template <>
struct Depth<8>
{
    static constexpr int kPerByte = 1, kPerPixel = 1;
    static bool bright(const uint8_t* row, int64_t i) { return row[i] > Limite256Grigi; }
};

template <>
struct Depth<24>
{
    static constexpr int kPerByte = 1, kPerPixel = 3;
    static bool bright(const uint8_t* row, int64_t i) { return row[i] > Limite256Grigi; }
};

// Rows or columns from `first` to `last`; empty when last < first.
struct Span
{
    int64_t first = 0, last = -1;

    bool empty() const { return last < first; }
    void shift(int64_t by) { first -= by, last -= by; }
};

// What no pass may remove.
struct SlipArea
{
    Span rows, columns;
};

// One bitmap as its header describes it; store() writes the new size back.
template <int Bits>
struct Crop
{
    using D = Depth<Bits>;
    // A crop keeps whole bytes (the rows are copied bytewise) and whole pixels.
    static constexpr int kStep = D::kPerByte > D::kPerPixel ? D::kPerByte : D::kPerPixel;

    uint8_t* block;
    uint8_t* pixels;
    int64_t width, height, rowBytes;
    SlipArea slip;

    explicit Crop(uint8_t* b)
        : block(b), pixels(b + bmp::headerSize(Bits)), width(bmp::width(b)), height(bmp::height(b)),
          rowBytes(bmp::rowLength(Bits, width))
    {
    }

    uint8_t* row(int64_t y) const { return pixels + y * rowBytes; }
    int64_t rowUnits() const { return rowBytes * D::kPerByte; }
    int64_t widthUnits() const { return width * D::kPerPixel; }

    // A pixel is bright when any of its units is.
    bool brightPixel(const uint8_t* r, int64_t x) const
    {
        for (int k = 0; k < D::kPerPixel; ++k)
            if (D::bright(r, x * D::kPerPixel + k))
                return true;
        return false;
    }

    int64_t brightInRow(int64_t y, int64_t units) const
    {
        const uint8_t* r = row(y);
        int64_t n = 0;
        for (int64_t i = 0; i < units; ++i)
            n += D::bright(r, i);
        return n;
    }
    int64_t brightInColumn(int64_t i) const
    {
        int64_t n = 0;
        for (int64_t y = 0; y < height; ++y)
            n += D::bright(row(y), i);
        return n;
    }

    // Zeroes the units of row r behind the width, part bytes included, so that they count as black.
    void clearPadding(uint8_t* r) const
    {
        const int64_t first = widthUnits();
        int64_t byte = first / D::kPerByte;
        const int64_t inByte = first % D::kPerByte;
        if (inByte != 0) {
            const int kept = static_cast<int>(inByte) * (8 / D::kPerByte);
            r[byte] = static_cast<uint8_t>(r[byte] & (0xFF << (8 - kept)));
            ++byte;
        }
        if (byte < rowBytes)
            memset(r + byte, 0, static_cast<size_t>(rowBytes - byte));
    }

    // Rows of the new width, each taken from `skip` bytes into its old row.
    void repack(int64_t newWidth, int64_t skip)
    {
        const int64_t oldRow = rowBytes;
        width = newWidth;
        rowBytes = bmp::rowLength(Bits, width);
        const int64_t keep = oldRow - skip < rowBytes ? oldRow - skip : rowBytes;
        for (int64_t y = 0; y < height; ++y) {
            uint8_t* r = row(y);
            memmove(r, pixels + y * oldRow + skip, static_cast<size_t>(keep));
            memset(r + keep, 0, static_cast<size_t>(rowBytes - keep));
            clearPadding(r);
        }
    }

    void store() const
    {
        bmp::setWidth(block, static_cast<int32_t>(width));
        bmp::setHeight(block, static_cast<int32_t>(height));
        bmp::setSizeImage(block, static_cast<uint32_t>(rowBytes * height));
    }

    void documentEnd(const BlackLimits& limits)
    {
        // The slip's rows never count as black, so the run that ends the document lies above it: neither
        // the margin below a slip nor a corner of one ends the document before the slip.
        int64_t run = 0, seen = 0;
        for (int64_t y = 0; y < height && run < limits.run; ++y) {
            ++seen;
            const bool black = y > slip.rows.last && brightInRow(y, rowUnits()) <= limits.row;
            run = black ? run + 1 : 0;
        }
        if (run == 0 || run >= height)
            return;
        height = seen == run ? seen : seen - run;
        store();
    }

    void bottomRows(const BlackLimits& limits)
    {
        // A 4-bit row counts its whole pixel pairs only.
        const int64_t units = Bits == 4 ? width / 2 * 2 : rowUnits();
        int64_t black = 0;
        while (black < height && brightInRow(black, units) <= limits.row)
            ++black;
        if (!slip.rows.empty() && black > slip.rows.first)
            black = slip.rows.first;
        if (black == 0 || black >= height)
            return;
        height -= black;
        memmove(pixels, row(black), static_cast<size_t>(height * rowBytes));
        slip.rows.shift(black);
        store();
    }

    void leftColumns(const BlackLimits& limits)
    {
        int64_t black = 0;
        while (black < widthUnits() && brightInColumn(black) <= limits.column)
            ++black;
        if (!slip.columns.empty() && black > slip.columns.first * D::kPerPixel)
            black = slip.columns.first * D::kPerPixel;
        if (black >= widthUnits())
            return;
        const int64_t removed = black / kStep * kStep / D::kPerPixel;
        if (removed == 0)
            return;
        repack(width - removed, removed * D::kPerPixel / D::kPerByte);
        slip.columns.shift(removed);
        store();
    }

    void rightColumns(const BlackLimits& limits)
    {
        const int64_t last = widthUnits() - 1;
        int64_t black = 0;
        while (black <= last && brightInColumn(last - black) <= limits.column)
            ++black;
        if (!slip.columns.empty() && black > (width - 1 - slip.columns.last) * D::kPerPixel)
            black = (width - 1 - slip.columns.last) * D::kPerPixel;
        if (black > last)
            return;
        // The 4-bit member takes an odd count down to an even one.
        if (Bits == 4)
            black -= black % 2;
        const int64_t removed = black / D::kPerPixel;
        if (removed == 0)
            return;
        repack(width - removed, 0);
        store();
    }
};

// ---- Where the slip lies ----

// A run of bright pixels in one row, and the run it is joined to (itself when it leads its object).
struct Run
{
    int32_t y, x0, x1;
    int32_t parent;
};

int32_t leader(std::vector<Run>& runs, int32_t i)
{
    while (runs[static_cast<size_t>(i)].parent != i) {
        Run& r = runs[static_cast<size_t>(i)];
        r.parent = runs[static_cast<size_t>(r.parent)].parent;
        i = r.parent;
    }
    return i;
}

void join(std::vector<Run>& runs, int32_t a, int32_t b)
{
    a = leader(runs, a);
    b = leader(runs, b);
    if (a != b)
        runs[static_cast<size_t>(a < b ? b : a)].parent = a < b ? a : b;
}

// The bright runs of every row, joined into objects where they touch, corners included.
template <int Bits>
std::vector<Run> brightRuns(const Crop<Bits>& crop)
{
    std::vector<Run> runs;
    size_t above = 0, aboveEnd = 0;
    for (int64_t y = 0; y < crop.height; ++y) {
        const uint8_t* r = crop.row(y);
        const size_t begin = runs.size();
        for (int64_t x = 0; x < crop.width;) {
            if (!crop.brightPixel(r, x)) {
                ++x;
                continue;
            }
            const int64_t x0 = x;
            while (x < crop.width && crop.brightPixel(r, x))
                ++x;
            runs.push_back({static_cast<int32_t>(y), static_cast<int32_t>(x0), static_cast<int32_t>(x - 1),
                            static_cast<int32_t>(runs.size())});
        }
        // Both rows' runs lie from left to right: one walk joins every pair that touches.
        size_t q = above;
        for (size_t i = begin; i < runs.size(); ++i) {
            while (q < aboveEnd && runs[q].x1 < runs[i].x0 - 1)
                ++q;
            for (size_t k = q; k < aboveEnd && runs[k].x0 <= runs[i].x1 + 1; ++k)
                join(runs, static_cast<int32_t>(k), static_cast<int32_t>(i));
        }
        above = begin;
        aboveEnd = runs.size();
    }
    return runs;
}

struct Point
{
    int64_t x, y;
};

int64_t cross(const Point& o, const Point& a, const Point& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The convex hull, counter-clockwise.
std::vector<Point> hullOf(std::vector<Point> points)
{
    std::sort(points.begin(), points.end(),
              [](const Point& a, const Point& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    std::vector<Point> hull(2 * points.size());
    size_t k = 0;
    for (const Point& p : points) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0)
            --k;
        hull[k++] = p;
    }
    const size_t lower = k + 1;
    for (size_t i = points.size() - 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    hull.resize(k > 1 ? k - 1 : k);
    return hull;
}

// Whether the smallest rectangle around the points is the upright one: the slip lies squared. A turned
// slip's smallest rectangle follows its edges, and every upright one around it is larger.
bool liesUpright(const std::vector<Point>& points)
{
    const std::vector<Point> hull = hullOf(points);
    if (hull.size() < 3)
        return true;
    int64_t x0 = hull[0].x, x1 = x0, y0 = hull[0].y, y1 = y0;
    for (const Point& p : hull) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    const double upright = static_cast<double>(x1 - x0) * static_cast<double>(y1 - y0);
    double smallest = upright;
    for (size_t i = 0; i < hull.size(); ++i) {
        const Point& a = hull[i];
        const Point& b = hull[(i + 1) % hull.size()];
        const double dx = static_cast<double>(b.x - a.x), dy = static_cast<double>(b.y - a.y);
        const double length = std::sqrt(dx * dx + dy * dy);
        if (length == 0)
            continue;
        const double ux = dx / length, uy = dy / length;
        double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
        for (const Point& p : hull) {
            const double px = static_cast<double>(p.x - a.x), py = static_cast<double>(p.y - a.y);
            const double u = px * ux + py * uy, v = py * ux - px * uy;
            u0 = std::min(u0, u), u1 = std::max(u1, u);
            v0 = std::min(v0, v), v1 = std::max(v1, v);
        }
        smallest = std::min(smallest, (u1 - u0) * (v1 - v0));
    }
    // Rounding aside, an upright slip's own rectangle is the smallest.
    return upright <= smallest * 1.001;
}

// The rows and columns an object reaches.
struct Box
{
    int64_t left, right, bottom, top;

    void add(const Box& b)
    {
        left = std::min(left, b.left), right = std::max(right, b.right);
        bottom = std::min(bottom, b.bottom), top = std::max(top, b.top);
    }
    bool contains(const Box& b) const
    {
        return b.left >= left && b.right <= right && b.bottom >= bottom && b.top <= top;
    }
    // Overlapping, or next to each other.
    bool touches(const Box& b) const
    {
        return b.left <= right + 1 && b.right + 1 >= left && b.bottom <= top + 1 && b.top + 1 >= bottom;
    }
};

// The rows and columns of the slip that no pass may remove; nothing when there is no slip.
template <int Bits>
SlipArea findSlip(const Crop<Bits>& crop, const BlackLimits& limits)
{
    std::vector<Run> runs = brightRuns(crop);
    if (runs.empty())
        return {};
    // Each object's pixels and reach, kept at its leading run.
    std::vector<int64_t> size(runs.size(), 0);
    std::vector<Box> reach(runs.size(), Box{crop.width, -1, crop.height, -1});
    for (size_t i = 0; i < runs.size(); ++i) {
        const size_t lead = static_cast<size_t>(leader(runs, static_cast<int32_t>(i)));
        size[lead] += runs[i].x1 - runs[i].x0 + 1;
        reach[lead].add({runs[i].x0, runs[i].x1, runs[i].y, runs[i].y});
    }
    const int32_t slip = static_cast<int32_t>(std::max_element(size.begin(), size.end()) - size.begin());
    const Box& body = reach[static_cast<size_t>(slip)];
    // Specks, streaks and strips narrower than a document's row or column are no slip.
    if (body.right - body.left + 1 <= limits.column || body.top - body.bottom + 1 <= limits.column)
        return {};

    // Its pixels by row and by column, and its outline: the ends of each row.
    std::vector<int64_t> inRow(static_cast<size_t>(crop.height), 0);
    std::vector<int64_t> columnStep(static_cast<size_t>(crop.width) + 1, 0);
    std::vector<int64_t> rowStart(static_cast<size_t>(crop.height), crop.width);
    std::vector<int64_t> rowEnd(static_cast<size_t>(crop.height), -1);
    for (size_t i = 0; i < runs.size(); ++i) {
        if (leader(runs, static_cast<int32_t>(i)) != slip)
            continue;
        const Run& r = runs[i];
        const size_t y = static_cast<size_t>(r.y);
        inRow[y] += r.x1 - r.x0 + 1;
        ++columnStep[static_cast<size_t>(r.x0)];
        --columnStep[static_cast<size_t>(r.x1) + 1];
        rowStart[y] = std::min<int64_t>(rowStart[y], r.x0);
        rowEnd[y] = std::max<int64_t>(rowEnd[y], r.x1);
    }
    std::vector<Point> outline;
    for (int64_t y = body.bottom; y <= body.top; ++y)
        if (rowEnd[static_cast<size_t>(y)] >= 0) {
            outline.push_back({rowStart[static_cast<size_t>(y)], y});
            outline.push_back({rowEnd[static_cast<size_t>(y)], y});
        }

    SlipArea area;
    if (liesUpright(outline)) {
        // The rows and columns that hold more than the limit of its pixels, as the passes would keep them.
        int64_t inColumn = 0;
        for (int64_t x = 0; x < crop.width; ++x) {
            inColumn += columnStep[static_cast<size_t>(x)];
            if (inColumn > limits.column) {
                if (area.columns.empty())
                    area.columns.first = x;
                area.columns.last = x;
            }
        }
        for (int64_t y = body.bottom; y <= body.top; ++y)
            if (inRow[static_cast<size_t>(y)] > limits.column) {
                if (area.rows.empty())
                    area.rows.first = y;
                area.rows.last = y;
            }
        return area;
    }
    // Turned: all it reaches, and the bits of paper that print running off its edge cut from it, which
    // lie next to it or within its reach.
    Box whole = body;
    for (bool grown = true; grown;) {
        grown = false;
        for (size_t i = 0; i < runs.size(); ++i)
            if (runs[i].parent == static_cast<int32_t>(i) && whole.touches(reach[i]) && !whole.contains(reach[i])) {
                whole.add(reach[i]);
                grown = true;
            }
    }
    area.rows = {whole.bottom, whole.top};
    area.columns = {whole.left, whole.right};
    return area;
}

template <int Bits, typename Pass>
void onDepth(uint8_t* block, Pass pass)
{
    Crop<Bits> crop(block);
    // A bitmap without columns still has rows to crop; a negative size is no bitmap of ours.
    if (crop.width >= 0 && crop.height > 0)
        pass(crop);
}

template <typename Pass>
void byDepth(uint8_t* block, Pass pass)
{
    switch (bmp::bitCount(block)) {
    case 1:
        onDepth<1>(block, pass);
        break;
    case 4:
        onDepth<4>(block, pass);
        break;
    case 8:
        onDepth<8>(block, pass);
        break;
    case 24:
        onDepth<24>(block, pass);
        break;
    default:
        break;
    }
}

} // namespace

void removeBorders(uint8_t* block, const BlackLimits& limits, std::initializer_list<BorderPass> passes)
{
    byDepth(block, [&](auto& crop) {
        crop.slip = findSlip(crop, limits);
        for (BorderPass pass : passes) {
            switch (pass) {
            case BorderPass::DocumentEnd:
                crop.documentEnd(limits);
                break;
            case BorderPass::BottomRows:
                crop.bottomRows(limits);
                break;
            case BorderPass::LeftColumns:
                crop.leftColumns(limits);
                break;
            case BorderPass::RightColumns:
                crop.rightColumns(limits);
                break;
            }
        }
    });
}
