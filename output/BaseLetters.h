#pragma once
// Letters beyond Latin-1 as the Latin-1 letters they are built on. A payment slip may carry names in
// Latin Extended-A and a few more letters ("Łukasz Żółw", "Ștefan"), but the key-event stream carries
// Latin-1 only: such a letter is typed as its base letters, never lost.
#include <QString>

namespace BaseLetters {

// The Latin-1 text for one character above U+00FF: its letters without their marks ("Ż" gives "Z",
// "Ș" gives "S"), or, for a letter that has no decomposition, its usual spelling in plain letters
// ("Ł" gives "L", "Œ" gives "OE", "€" gives "EUR"). Empty for a character that is none of these.
QString of(char32_t ucs);

} // namespace BaseLetters
