#pragma once
// What the three result dialogs share: their scale, the frame of their layout, the button row and
// coming to the front. They are small white dialogs of their own, not built on the tabbed frame.
#include <QString>

class QDialog;
class QFont;
class QHBoxLayout;
class QImage;
class QLabel;
class QPixmap;
class QPushButton;
class QVBoxLayout;

namespace resultdlg {

// The width a scanned slip is shown at.
const int kImageWidth = 800;
// Text that sizes the code-line field: a full orange-slip line with room to spare.
extern const char* const kSizingText;

float scaleOf(const QDialog* dialog);
inline int scaled(int base, float scale)
{
    return static_cast<int>(base * scale + 0.5f);
}

// Stay-on-top flag and title, then the dialog's vertical box with the centred image label first in it.
QVBoxLayout* frame(QDialog* dialog, const QString& title, float scale, QLabel** imageLabel);

// The row of buttons, last in the box, below a gap and the stretch that takes any spare height.
QHBoxLayout* buttonRow(QVBoxLayout* box, float scale);
// The button row of the success dialogs: only Close, which rejects.
void closeRow(QDialog* dialog, QVBoxLayout* box, float scale);
// A button in the row's font; `closes` marks the secondary look of a button that does not accept.
QPushButton* button(QDialog* dialog, const char* text, bool closes);

// Minimum width of a code-line field: the sizing text in the given font. The font's metrics already
// follow the display's dpi, so the width is not scaled a second time.
int sizingWidth(const QFont& font);

// The slip scaled to the standard width, up or down.
QPixmap toStandardWidth(const QImage& image);

// After the base class has shown the dialog: over the payment software, which has the focus.
void bringToFront(QDialog* dialog);

} // namespace resultdlg
