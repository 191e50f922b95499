/*
 * Drops every character of category Other_Format and composes the rest to NFC; a surrogate pair is
 * classified as one code point, so a format character beyond the BMP goes as a whole pair.
 */
#include "ShownText.h"

namespace ShownText {

QString of(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Format characters beyond the BMP too (the tag characters U+E0001..U+E007F).
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            const QChar low = text.at(++i);
            if (QChar::category(QChar::surrogateToUcs4(c, low)) != QChar::Other_Format) {
                shown += c;
                shown += low;
            }
            continue;
        }
        if (c.category() != QChar::Other_Format)
            shown += c;
    }
    return shown.normalized(QString::NormalizationForm_C);
}

} // namespace ShownText
