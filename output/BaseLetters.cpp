#include "BaseLetters.h"

#include "Linvaro/ShownText.h"

namespace BaseLetters {

namespace {

bool isMark(char32_t ucs)
{
    const QChar::Category category = QChar::category(ucs);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing;
}

} // namespace

QString of(char32_t ucs)
{
    if (ucs <= 0xFF)
        return {};
    // Letters whose form is their own, not a base letter with a mark.
    static const struct
    {
        char32_t ucs;
        const char* text;
    } spelled[] = {
        {0x0110, "D"},   {0x0111, "d"},  // Đ đ
        {0x0126, "H"},   {0x0127, "h"},  // Ħ ħ
        {0x0131, "i"},                   // ı
        {0x0132, "IJ"},  {0x0133, "ij"}, // Ĳ ĳ
        {0x0138, "k"},                   // ĸ
        {0x013F, "L"},   {0x0140, "l"},  // Ŀ ŀ
        {0x0141, "L"},   {0x0142, "l"},  // Ł ł
        {0x0149, "'n"},                  // ŉ
        {0x014A, "N"},   {0x014B, "n"},  // Ŋ ŋ
        {0x0152, "OE"},  {0x0153, "oe"}, // Œ œ
        {0x0166, "T"},   {0x0167, "t"},  // Ŧ ŧ
        {0x017F, "s"},                   // ſ
        {0x20AC, "EUR"},                 // €
    };
    for (const auto& entry : spelled) {
        if (entry.ucs == ucs)
            return QString::fromLatin1(entry.text);
    }

    const QString decomposed = QString::fromUcs4(&ucs, 1).normalized(QString::NormalizationForm_D);
    QString base;
    for (const QChar c : decomposed) {
        if (isMark(c.unicode()))
            continue;
        // Only a plain Latin-1 letter is a base letter here; anything else leaves the character as it
        // was, for the caller to handle like any character it cannot type.
        if (c.unicode() > 0xFF || !c.isLetter())
            return {};
        base += c;
    }
    return base;
}

QString latin1Text(const QString& text)
{
    const QString composed = ShownText::of(text);
    QString latin1;
    latin1.reserve(composed.size());
    for (int i = 0; i < composed.size(); ++i) {
        const QChar c = composed.at(i);
        char32_t ucs = c.unicode();
        if (c.isHighSurrogate() && i + 1 < composed.size() && composed.at(i + 1).isLowSurrogate())
            ucs = QChar::surrogateToUcs4(c, composed.at(++i));
        if (ucs <= 0xFF) {
            latin1 += c;
            continue;
        }
        // A mark left over sits on nothing it could be typed with; as a blank it would split the
        // word it belongs to ("Mu ller").
        if (isMark(ucs))
            continue;
        const QString base = of(ucs);
        latin1 += base.isEmpty() ? QStringLiteral(" ") : base;
    }
    return latin1;
}

} // namespace BaseLetters
