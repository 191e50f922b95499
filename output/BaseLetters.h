#pragma once
// Letters beyond Latin-1 as the Latin-1 letters they are built on. A payment slip may carry names in
// Latin Extended-A and a few more letters ("Łukasz Żółw", "Ștefan"), but the key-event stream carries
// Latin-1 only: such a letter is typed as its base letters, never lost. Characters that show nothing
// are neither typed nor pasted.
#include <QString>

namespace BaseLetters {

// The Latin-1 text for one character above U+00FF: its letters without their marks ("Ż" gives "Z",
// "Ș" gives "S"), or, for a letter that has no decomposition, its usual spelling in plain letters
// ("Ł" gives "L", "Œ" gives "OE", "€" gives "EUR"). Empty for a character that is none of these.
QString of(char32_t ucs);

// The text in Latin-1 characters, as it is typed. It is taken as it shows first (ShownText::of), so that a
// letter written as a base letter and combining marks is one letter again ("u" and U+0308 give "ü"); a
// character above U+00FF then becomes its base letters (of()), a mark that composed with nothing is
// dropped, and any other character beyond Latin-1 becomes one blank (one for a character beyond the
// BMP, too). Characters up to U+00FF stay as they are.
QString latin1Text(const QString& text);

} // namespace BaseLetters
