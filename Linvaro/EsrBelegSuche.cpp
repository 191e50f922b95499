// The search for a code line in OCR text. OCR of a slip's code-line area returns stray characters,
// several lines, lost blanks and lost marks; these operations find the line that the code-line model
// accepts, or say that there is none.
#include "EsrBeleg.h"

#include <QDebug>
#include <QList>
#include <algorithm>

namespace {

// The characters a code line is made of, apart from the rare '<' of 15/5 lines.
bool isCodelineCharacter(char c)
{
    return (c >= '0' && c <= '9') || c == '+' || c == '>';
}

bool isValidCodeline(const QByteArray& line)
{
    EsrBeleg beleg;
    return beleg.interpretiereKodierZeile(line) == EsrBeleg::Gueltig;
}

bool allDigits(const QByteArray& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The part of s from start (moved to 0 when before the beginning) up to and including end.
QByteArray window(const QByteArray& s, int start, int end)
{
    start = std::max(0, start);
    return s.mid(start, end - start + 1);
}

// The participant number (nine digits and '>') that closes every code line with a '+'.
constexpr int kTeilnehmerLaenge = 10;
// How far before the '+' a red slip's line and the three windows of orange slips start.
constexpr int kRotFensterStart = 27;
constexpr int kFensterStarts[] = {41, 30, 31};

} // namespace

QByteArray EsrBeleg::findLongestCodeline(const QByteArray& text)
{
    const QList<QByteArray> lines = text.split('\n');
    int best = 0;
    int bestCount = -1;
    for (int i = 0; i < lines.size(); ++i) {
        const int count = int(std::count_if(lines[i].begin(), lines[i].end(), isCodelineCharacter));
        if (count > bestCount) {
            best = i;
            bestCount = count;
        }
    }
    return lines[best].simplified();
}

QByteArray EsrBeleg::kodierzeileFinden(const QByteArray& text, bool* found)
{
    auto result = [found](bool ok, const QByteArray& line) {
        if (found)
            *found = ok;
        return line;
    };

    if (isValidCodeline(text))
        return result(true, text);

    QByteArray s = removeWhiteSpace(text);
    if (s.isEmpty() || !s.contains('>'))
        return result(false, text);

    int g = s.lastIndexOf('>');
    QByteArray c = s.left(g + 1);
    if (isValidCodeline(c))
        return result(true, c);

    const int p = s.lastIndexOf('+');
    if (p < 0) {
        // A red slip with the participant number only.
        c = c.right(kTeilnehmerLaenge);
        return isValidCodeline(c) ? result(true, c) : result(false, s);
    }

    if (p > g) {
        // The closing '>' of the participant number was lost.
        const QByteArray t = s.mid(p + 1);
        if (t.size() < kTeilnehmerLaenge - 1 || !allDigits(t))
            return result(false, text);
        if (t.size() == kTeilnehmerLaenge - 1)
            s.append('>');
        else
            s[p + kTeilnehmerLaenge] = '>';
        g = p + kTeilnehmerLaenge;
    }

    if (!isValidCodeline(s.mid(p + 1, g - p)))
        return result(false, text);

    if (s.lastIndexOf('>', p) < 0) {
        c = window(s, p - kRotFensterStart, g);
        return isValidCodeline(c) ? result(true, c) : result(false, text);
    }

    for (int start : kFensterStarts) {
        c = window(s, p - start, g);
        if (isValidCodeline(c))
            return result(true, c);
    }
    return result(false, text);
}

QByteArray EsrBeleg::fixOcrString(const QByteArray& text)
{
    QByteArray r = text;
    const QList<QByteArray> lines = r.split('\n');
    if (lines.size() < 2) {
        r = r.trimmed();
    } else {
        QByteArray longest;
        for (const QByteArray& line : lines) {
            const QByteArray trimmed = line.trimmed();
            if (trimmed.size() > longest.size())
                longest = trimmed;
        }
        if (!longest.isEmpty())
            r = longest;
    }
    if (!r.isEmpty() && !r.endsWith('>') && r.contains('>')) {
        const int g = r.lastIndexOf('>');
        qDebug() << "Correcting codeline" << r << "at" << g;
        r = r.left(g + 1);
    }
    return r;
}
