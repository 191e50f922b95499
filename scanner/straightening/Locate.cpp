/*
 * Turns the ordered edge points of one slip side into fitted lines, then picks the four lines that
 * form the squarest rectangle. LOCATE_FindLines groups each point with the recent line it
 * continues best, merges pieces whose angle and offset agree, and returns a set the caller frees.
 * A vertical flag quarter-turns the points first, so steep edges are fitted as shallow ones.
 * LOCATE_RemoveRedundantPLines keeps the outer line of near-parallel pairs, and
 * LOCATE_FindRectangle scores every combination of one line per side and intersects the winner.
 */
#include "Locate.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr float kMaximumAngle = 0.7330383f;           // 42 degrees
constexpr float kMergeAngle = 0.0174532924f;          // 1 degree
constexpr float kMergeAngleCoarse = 0.0261799395f;    // 1.5 degrees at 60 dpi
constexpr float kRedundancyAngle = 0.0872664675f;     // 5 degrees
constexpr float kRedundancyMmPerDegree = 2.5f;
constexpr float kPi = 3.14159265f;
constexpr float kFullTurn = 6.2831855f;
constexpr int64_t kSixtyDpiPelsPerMeter = 2362;
constexpr int kMaximumGap = 1;
constexpr int kMinimumPoints = 3;
// Intersections further out than this are not corners of anything scanned; near-parallel lines meet there.
constexpr float kInterceptLimit = 1048576.0f;

// The result lies in -pi/2..pi/2, so opposite steps give the same direction; a zero dx gives plus
// or minus half pi, plus when dy is 0.
float directionTo(int64_t dx, int64_t dy)
{
    if (dx == 0)
        return dy < 0 ? -kHalfPi : kHalfPi;
    return static_cast<float>(std::atan(static_cast<double>(static_cast<float>(dy) / static_cast<float>(dx))));
}

// The first qualifying line, replaced by a later one that is at least as close in angle and distance.
struct BestLine
{
    int index = -1;
    float difference = 0.0f;
    float distance = 0.0f;

    // Ties replace the current line, so among equally close candidates the last one offered wins.
    void offer(int k, float d, float dist)
    {
        if (index >= 0 && !(d <= difference && dist <= distance))
            return;
        index = k;
        difference = d;
        distance = dist;
    }
};

void openLine(LineSet* set, LinRegress* accumulators, LocatePoint p, int index)
{
    LocateLine& line = set->lines[set->count];
    // A new line has one point and angle 0 until a second point refits it; LOCATE_FindLines sizes
    // each set to the point count and opens at most one line per point, so capacity is never
    // exceeded.
    line = LocateLine{p.x, p.y, {0, 0}, 0.0f, 1};
    LinRegress& acc = accumulators[set->count];
    LINREGRESS_Reset(&acc);
    LINREGRESS_AddPoint(p.x, p.y, &acc);
    // lastIndex is the index of the point added last, which FindBestMatchingLineL0 uses to skip
    // lines left behind by a gap.
    acc.lastIndex = index;
    ++set->count;
}

void refit(LocateLine* line, const LinRegress* acc)
{
    LINREGRESS_Eval(acc, &line->x, &line->y, &line->angle);
}

} // namespace

void getLocateCriteria(LocateCriteria* c, const ImageProperty* property, uint8_t removeRedundant)
{
    memset(c, 0, sizeof *c);
    // Only exactly 2362 pixels per metre counts as 60 dpi, widening the merge angle to 1.5 degrees
    // and the merge distance to 2.5 mm.
    const bool sixtyDpi = property->yPelsPerMeter == kSixtyDpiPelsPerMeter;
    c->maximumAngle = kMaximumAngle;
    c->pointDistance = roundHalfAway(property->pixelsPerMm * 1.0f);
    c->maximumGap = kMaximumGap;
    c->minimumPoints = kMinimumPoints;
    c->mergeAngle = sixtyDpi ? kMergeAngleCoarse : kMergeAngle;
    c->mergeDistance = roundHalfAway(property->pixelsPerMm * (sixtyDpi ? 2.5f : 1.0f));
    c->turnedWidth = roundHalfAway(property->xScale * static_cast<float>(property->width));
    c->vertical = 0;
    c->removeRedundant = removeRedundant;
    c->redundancyAngle = removeRedundant ? kRedundancyAngle : 0.0f;
    // 2.5 mm per degree converted to pixels per radian: at 8 pixels per mm this is about 1146,
    // i.e. 20 pixels for a 1 degree difference.
    c->redundancyDistancePerRadian =
        removeRedundant ? kRedundancyMmPerDegree * 180.0f / kPi * property->pixelsPerMm : 0.0f;
}

bool SortValue_greaterX(const EdgePoint& a, const EdgePoint& b)
{
    return a.x > b.x;
}

bool SortValue_greaterY(const EdgePoint& a, const EdgePoint& b)
{
    return a.y > b.y;
}

void swapValuePointCutImg(EdgePoint* a, EdgePoint* b)
{
    const EdgePoint t = *a;
    *a = *b;
    *b = t;
}

int SortValue(EdgePoint* points, int count, int mode, EdgePoint* scratch)
{
    int kept = 0;
    // Only points with found == 0 are kept, and at most kSortScratchPoints of them.
    for (int i = 0; i < count && kept < kSortScratchPoints; ++i)
        if (points[i].found == 0)
            scratch[kept++] = points[i];
    // Modes 0 and 1 sort by y, all others by x, both ascending; swaps happen only on strictly
    // greater keys, so equal keys keep their input order.
    const bool byY = mode == 0 || mode == 1;
    for (int pass = 0; pass + 1 < kept; ++pass)
        for (int j = 0; j + 1 < kept - pass; ++j)
            if (byY ? SortValue_greaterY(scratch[j], scratch[j + 1]) : SortValue_greaterX(scratch[j], scratch[j + 1]))
                swapValuePointCutImg(&scratch[j], &scratch[j + 1]);
    return kept;
}

int SortAndSwapValue(EdgePoint* points, int count, int mode, int* countOut)
{
    EdgePoint scratch[kSortScratchPoints];
    const int kept = SortValue(points, count, mode, scratch);
    // Kept points overwrite the front of the array; entries past the kept count stay as they were.
    for (int i = 0; i < kept; ++i)
        points[i] = scratch[i];
    if (countOut)
        *countOut = kept;
    return kept;
}

void LINREGRESS_Reset(LinRegress* r)
{
    memset(r, 0, sizeof *r);
}

void LINREGRESS_AddPoint(int32_t x, int32_t y, LinRegress* r)
{
    // The products are formed in 32 bits; the wrap of an extreme coordinate stays defined.
    const auto product = [](int32_t a, int32_t b) {
        return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
    };
    r->sumXY += product(x, y);
    r->sumX += x;
    r->sumY += y;
    r->sumXX += product(x, x);
    ++r->n;
}

void LINREGRESS_Eval(const LinRegress* r, int32_t* meanX, int32_t* meanY, float* angle)
{
    if (r->n <= 0) {
        *meanX = *meanY = 0;
        *angle = 0.0f;
        return;
    }
    *meanX = static_cast<int32_t>(r->sumX / r->n);
    *meanY = static_cast<int32_t>(r->sumY / r->n);
    // Slope is (n Sxy - Sx Sy) / (n Sxx - Sx Sx): points (0, 0) and (2, 2) give 4 / 4, so the
    // angle is pi/4. A zero denominator, as for one point or all points sharing one x, gives half
    // pi, negative only when the numerator is.
    const int64_t numerator = r->n * r->sumXY - r->sumX * r->sumY;
    const int64_t denominator = r->n * r->sumXX - r->sumX * r->sumX;
    if (denominator == 0)
        *angle = numerator < 0 ? -kHalfPi : kHalfPi;
    else
        *angle = static_cast<float>(
            std::atan(static_cast<double>(static_cast<float>(numerator) / static_cast<float>(denominator))));
}

LocatePoint PtoP(bool vertical, int32_t turnedWidth, LocatePoint p)
{
    // A quarter turn: (x, y) becomes (y, turnedWidth - x), so a steep edge gets a shallow, finite
    // slope.
    return vertical ? LocatePoint{p.y, turnedWidth - p.x} : p;
}

// Undoes PtoP on the line's mean point; the caller turns the angle back.
void InvPtoP(bool vertical, int32_t turnedWidth, LocateLine* line)
{
    if (!vertical)
        return;
    const int32_t x = line->x;
    line->x = turnedWidth - line->y;
    line->y = x;
}

LineSet* LOCATE_NewLineSet(int32_t capacity)
{
    // Set and lines are zero-filled, so count starts at 0; release with LOCATE_FreeLineSet.
    if (capacity <= 0)
        return nullptr;
    auto* set = static_cast<LineSet*>(calloc(1, sizeof(LineSet)));
    if (!set)
        return nullptr;
    set->lines = static_cast<LocateLine*>(calloc(static_cast<size_t>(capacity), sizeof(LocateLine)));
    if (!set->lines) {
        free(set);
        return nullptr;
    }
    set->capacity = capacity;
    return set;
}

void LOCATE_FreeLineSet(LineSet* set)
{
    if (!set)
        return;
    free(set->lines);
    free(set);
}

int FindBestMatchingLineL0(const LocateCriteria* c, const LineSet* set, const LinRegress* acc, LocatePoint p,
                           int index)
{
    BestLine best;
    for (int k = 0; k < set->count; ++k) {
        // With maximumGap 1, point 10 can join only lines last extended at point 8 or 9.
        if (acc[k].lastIndex < index - 1 - c->maximumGap)
            continue;
        const LocateLine& line = set->lines[k];
        const int64_t dx = static_cast<int64_t>(p.x) - line.x, dy = static_cast<int64_t>(p.y) - line.y;
        // The sine of the angle difference times the distance to the mean is the point's
        // perpendicular offset from the line.
        const float difference = std::fabs(line.angle - directionTo(dx, dy));
        const float distance = static_cast<float>(std::sin(static_cast<double>(difference))) *
                               static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
        // A one-point line still has angle 0, so it only needs the new point within maximumAngle
        // of horizontal; the offset limit applies from two points on.
        if (difference > c->maximumAngle || (line.points >= 2 && distance > static_cast<float>(c->pointDistance)))
            continue;
        best.offer(k, difference, distance);
    }
    return best.index;
}

int FindBestMatchingLineL1(const LocateCriteria* c, const LineSet* set, const LocateLine& line)
{
    BestLine best;
    for (int k = 0; k < set->count; ++k) {
        const float difference = std::fabs(line.angle - set->lines[k].angle);
        const float distance = LOCATE_PointDistance(line, set->lines[k]);
        if (difference > c->mergeAngle || distance > static_cast<float>(c->mergeDistance))
            continue;
        best.offer(k, difference, distance);
    }
    return best.index;
}

int FindBestMatchingLineL2(const LineSet* set, int count, const LocateLine& line, float redundancyAngle)
{
    int best = -1;
    float bestDifference = 0.0f;
    // Only the first count lines, those already kept, are searched; the smallest angle difference
    // wins and ties keep the earlier line.
    for (int k = 0; k < count; ++k) {
        const float difference = std::fabs(line.angle - set->lines[k].angle);
        if (difference > redundancyAngle)
            continue;
        if (best < 0 || difference < bestDifference) {
            best = k;
            bestDifference = difference;
        }
    }
    return best;
}

LineSet* LOCATE_FindLines(const LocateCriteria* c, const EdgePoint* points, int count)
{
    // Any failed allocation frees whatever was allocated and returns null.
    if (count < 2)
        return nullptr;
    LineSet* grouping = LOCATE_NewLineSet(count);
    LineSet* result = LOCATE_NewLineSet(count);
    auto* acc = static_cast<LinRegress*>(calloc(static_cast<size_t>(count), sizeof(LinRegress)));
    auto* merged = static_cast<LinRegress*>(calloc(static_cast<size_t>(count), sizeof(LinRegress)));
    if (!grouping || !result || !acc || !merged) {
        LOCATE_FreeLineSet(grouping);
        LOCATE_FreeLineSet(result);
        free(acc);
        free(merged);
        return nullptr;
    }
    const bool vertical = c->vertical != 0;
    auto turned = [&](int i) { return PtoP(vertical, c->turnedWidth, LocatePoint{points[i].x, points[i].y}); };

    // Grouping: each point joins the line it continues best, or opens a new one.
    openLine(grouping, acc, turned(0), 0);
    // Points are matched in input order, so the gap test relies on neighbouring edge points having
    // neighbouring indices.
    for (int i = 1; i < count; ++i) {
        const LocatePoint p = turned(i);
        const int k = FindBestMatchingLineL0(c, grouping, acc, p, i);
        if (k < 0) {
            openLine(grouping, acc, p, i);
            continue;
        }
        LINREGRESS_AddPoint(p.x, p.y, &acc[k]);
        refit(&grouping->lines[k], &acc[k]);
        acc[k].lastIndex = i;
        ++grouping->lines[k].points;
    }

    // Merging: pieces of one edge that a gap split come together again.
    for (int k = 0; k < grouping->count; ++k) {
        const LocateLine& line = grouping->lines[k];
        // Lines with fewer than minimumPoints points or an angle above maximumAngle are dropped
        // here.
        if (line.points < c->minimumPoints || line.angle > c->maximumAngle)
            continue;
        const int m = FindBestMatchingLineL1(c, result, line);
        if (m < 0) {
            result->lines[result->count] = line;
            LINREGRESS_Reset(&merged[result->count]);
            // The merge fit takes one point per piece, its mean, so the merged line runs through
            // piece centres whatever their sizes.
            LINREGRESS_AddPoint(line.x, line.y, &merged[result->count]);
            ++result->count;
            continue;
        }
        LocateLine& target = result->lines[m];
        LINREGRESS_AddPoint(line.x, line.y, &merged[m]);
        // The merged line's count becomes the sum of both pieces' counts.
        const int32_t points = target.points;
        refit(&target, &merged[m]);
        target.points = points + line.points;
    }
    LOCATE_FreeLineSet(grouping);
    free(acc);
    free(merged);

    // In vertical mode the angles gain half pi, so vertical-side angles lie between 0 and pi.
    for (int k = 0; k < result->count; ++k) {
        InvPtoP(vertical, c->turnedWidth, &result->lines[k]);
        if (vertical)
            result->lines[k].angle += kHalfPi;
    }
    return result;
}

float LOCATE_RelativePointDistance(const LocateLine& a, const LocateLine& b)
{
    // Signed offset of a's mean point from b's line along b's normal. Example: b through (0, 0) at
    // angle 0 and a at (5, 3) give 3.
    const double normal = static_cast<double>(b.angle + kHalfPi);
    return static_cast<float>(a.x - b.x) * static_cast<float>(std::cos(normal)) +
           static_cast<float>(a.y - b.y) * static_cast<float>(std::sin(normal));
}

float LOCATE_PointDistance(const LocateLine& a, const LocateLine& b)
{
    return std::fabs(LOCATE_RelativePointDistance(a, b));
}

void LOCATE_RemoveRedundantPLines(int side, float redundancyAngle, float distancePerRadian, LineSet* set)
{
    if (!set || set->count <= 1 || redundancyAngle < 0.0f || distancePerRadian < 0.0f)
        return;
    int kept = 0;
    for (int i = 0; i < set->count; ++i) {
        const LocateLine line = set->lines[i];
        const int m = FindBestMatchingLineL2(set, kept, line, redundancyAngle);
        float rel = 0.0f;
        bool match = m >= 0;
        if (match) {
            rel = LOCATE_RelativePointDistance(line, set->lines[m]);
            const float difference = std::fabs(line.angle - set->lines[m].angle);
            if (std::fabs(rel) < distancePerRadian * difference)
                match = false;
        }
        if (!match) {
            set->lines[kept++] = line;
            continue;
        }
        // Of two near-parallel lines the outer one is the slip's edge; the inner one is print on it.
        const bool outer = (side == kSideBottom || side == kSideRight) ? rel <= 0.0f : rel >= 0.0f;
        // Bottom and right prefer the line on the negative side of the kept one, top and left the
        // positive side; a line that is not outer is dropped.
        if (outer)
            set->lines[m] = line;
    }
    // The set is compacted in place to the kept lines.
    set->count = kept;
}

bool LOCATE_InterceptPoint(const LocateLine& a, const LocateLine& b, LocatePoint* point)
{
    if (a.angle == b.angle)
        return false;
    const float x1 = static_cast<float>(a.x), y1 = static_cast<float>(a.y);
    const float x2 = static_cast<float>(b.x), y2 = static_cast<float>(b.y);
    auto tangent = [](float angle) { return static_cast<float>(std::tan(static_cast<double>(angle))); };
    float x, y;
    // A flat line fixes y to its mean y; the other line is solved for x, or gives its own x when
    // exactly vertical.
    if (a.angle == 0.0f || b.angle == 0.0f) {
        const bool firstFlat = a.angle == 0.0f;
        const float flatY = firstFlat ? y1 : y2;
        const LocateLine& other = firstFlat ? b : a;
        const float ox = firstFlat ? x2 : x1, oy = firstFlat ? y2 : y1;
        y = flatY;
        if (other.angle == kHalfPi) {
            x = ox;
        } else {
            const float t = tangent(other.angle);
            const float c = oy - t * ox;
            x = (y - c) / t;
        }
    } else {
        // Both lines are written as y = t x + c and equated.
        const float t1 = tangent(a.angle), t2 = tangent(b.angle);
        const float c1 = y1 - t1 * x1, c2 = y2 - t2 * x2;
        x = (c2 - c1) / (t1 - t2);
        y = x * t1 + c1;
    }
    // Non-finite or far-out results give no intersection; other coordinates round half away from
    // zero.
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > kInterceptLimit || std::fabs(y) > kInterceptLimit)
        return false;
    point->x = roundHalfAway(x);
    point->y = roundHalfAway(y);
    return true;
}

bool LOCATE_FindRectangle(const LineSet* bottom, const LineSet* top, const LineSet* left, const LineSet* right,
                          LocateRectangle* rectangle)
{
    if (!bottom || !top || !left || !right)
        return false;
    // A combination must score below 2 pi to be chosen; ties keep the first found.
    float bestScore = kFullTurn;
    int bb = -1, bt = -1, bl = -1, br = -1;
    for (int ib = 0; ib < bottom->count; ++ib)
        for (int it = 0; it < top->count; ++it)
            for (int il = 0; il < left->count; ++il)
                for (int ir = 0; ir < right->count; ++ir) {
                    const float b = bottom->lines[ib].angle, t = top->lines[it].angle;
                    const float l = left->lines[il].angle, r = right->lines[ir].angle;
                    // Sums each corner's deviation from a right angle. Example: b = t = 0.02 and l
                    // = r = half pi + 0.02 score 0; raising l alone by 0.03 adds 0.03 at each of
                    // its two corners.
                    const float score = std::fabs(kHalfPi - (l - b)) + std::fabs(kHalfPi - (kPi - (r - b))) +
                                        std::fabs(kHalfPi - (r - t)) + std::fabs(kHalfPi - (kPi - (l - t)));
                    if (score < bestScore) {
                        bestScore = score;
                        bb = ib;
                        bt = it;
                        bl = il;
                        br = ir;
                    }
                }
    if (bb < 0)
        return false;
    const LocateLine &b = bottom->lines[bb], &t = top->lines[bt], &l = left->lines[bl], &r = right->lines[br];
    LocateRectangle found{};
    // Corners are ordered bottom-left, bottom-right, top-right, top-left; only the best
    // combination is intersected, and if any of its corners fails the call returns false with the
    // rectangle untouched.
    if (!LOCATE_InterceptPoint(b, l, &found.corners[0]) || !LOCATE_InterceptPoint(b, r, &found.corners[1]) ||
        !LOCATE_InterceptPoint(t, r, &found.corners[2]) || !LOCATE_InterceptPoint(t, l, &found.corners[3]))
        return false;
    found.angles[0] = b.angle;
    found.angles[1] = r.angle;
    found.angles[2] = t.angle;
    found.angles[3] = l.angle;
    found.score = bestScore;
    *rectangle = found;
    return true;
}
