#pragma once
// The passes that crop black margins from a finished bitmap in place, shared by the VA100's and the
// ZO40's border removal, which run them in their own order with their own limits. A row or a column is
// black when it holds at most its limit of bright units: a unit is a pixel at 1, 4 and 8 bits and each
// colour byte of a pixel at 24 bits; it is bright when it is a set bit, or a grey value above
// Limite16Grigi (4 bits) or Limite256Grigi (8 bits, and each byte at 24 bits).
// A bitmap of any other bit count is left as it is by every pass.
//
// No pass ever removes a column that lies in the document: padding never counts as part of the image,
// and where a crop could only keep whole bytes or whole pixels it keeps a few black units rather than
// shifting the width onto the document's far edge.
#include <cstdint>
#include <initializer_list>

// Brightness limits, library-wide; nothing on the application's road changes them.
extern uint8_t Limite16Grigi;
extern uint8_t Limite256Grigi;

struct BlackLimits
{
    int64_t row;    // bright units a black row may hold
    int64_t column; // bright units a black column may hold
    int64_t run;    // black rows in a row that end the document
};

// The passes, each on the result of the one before.
enum class BorderPass
{
    // The document ends below the first run of `run` black rows, counted from the bottom row upwards: the
    // rows from that run on are dropped. When every row up to the run's end is black, the run is kept.
    DocumentEnd,
    // The black rows at the bottom go, unless every row is black.
    BottomRows,
    // The black columns at the left go, unless every column is black.
    LeftColumns,
    // The black columns at the right go, unless every column is black.
    RightColumns
};

// Runs the passes in the given order. Whatever the limits call black, no pass removes a row or a column
// of the slip: the largest bright object, when it spans more than the column limit both ways (specks and
// short streaks in the margin never do). A slip that lies upright keeps the rows and columns that hold
// more than the column limit of its pixels, so that the passes crop a squared slip exactly as the limits
// say; a slip that lies turned keeps every row and column it reaches, since its corners hold only a few
// pixels each.
void removeBorders(uint8_t* block, const BlackLimits& limits, std::initializer_list<BorderPass> passes);
