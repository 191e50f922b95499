#pragma once
// Text as it shows. A payment slip may carry characters that show nothing: typed as a blank, such a
// character would split a word ("Fir ma"); pasted, it would hide in the payment program's field; at the
// start of a payload ("\uFEFFSPC") it would keep a bill from being taken for one.
#include <QString>

namespace ShownText {

// The text without the characters that show nothing (Unicode format characters, such as the zero-width
// space, the joiners, the soft hyphen, the byte-order mark and the direction marks), then composed
// (Unicode NFC). Dropped before composing, such a character keeps no letter from its mark. Everything else
// stays as it is: this is the text a clipboard carries.
QString of(const QString& text);

} // namespace ShownText
