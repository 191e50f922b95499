#pragma once
// Where the code line of a slip lies, found from the page's glyphs: the black connected components of
// a code-line character's size, grouped into lines from the bottom of the page up; the line with the
// most of them near the bottom is the code line.
#include <QList>
#include <QRect>

class ByteImage;

struct CodelineComponents
{
    // The components of a character's size, in the order they were found.
    QList<QRect> boxes;
    // The lines formed from them, the lowest first.
    QList<QList<QRect>> lines;
    // The index in lines of the code line, -1 when there is no line.
    int chosen = -1;

    // The components and lines of a thresholded page (black 0).
    static CodelineComponents find(const ByteImage& page);

    // The bounds of a line's boxes.
    static QRect bounds(const QList<QRect>& line);
    // The area to read: the chosen line's bounds widened by half its height on the left, top and bottom
    // and by its height on the right, inside a page of that size. Null without a line.
    QRect readArea(int pageWidth, int pageHeight) const;
};
