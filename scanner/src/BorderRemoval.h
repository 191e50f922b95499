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

// Brightness limits, library-wide; nothing on the application's road changes them.
extern uint8_t Limite16Grigi;
extern uint8_t Limite256Grigi;

struct BlackLimits
{
    int64_t row;    // bright units a black row may hold
    int64_t column; // bright units a black column may hold
    int64_t run;    // black rows in a row that end the document
};

// The document ends below the first run of `run` black rows, counted from the bottom row upwards: the
// rows from that run on are dropped. When every row up to the run's end is black, the run is kept.
void cropDocumentEnd(uint8_t* block, const BlackLimits& limits);
// The black rows at the bottom go, unless every row is black.
void cropBottomRows(uint8_t* block, const BlackLimits& limits);
// The black columns at the left go, unless every column is black.
void cropLeftColumns(uint8_t* block, const BlackLimits& limits);
// The black columns at the right go, unless every column is black.
void cropRightColumns(uint8_t* block, const BlackLimits& limits);
