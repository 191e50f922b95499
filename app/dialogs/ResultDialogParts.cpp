/*
 * Shared building blocks of the small result dialogs, in the order a dialog uses them. frame()
 * makes the stay-on-top window, its outer layout and the picture label. The dialog then adds its
 * own fields. closeRow() adds a stretch and a row with a Close button that rejects. Lengths are
 * scaled from 96 dpi and never shrink.
 */
#include "ResultDialogParts.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariant>
#include <algorithm>

namespace resultdlg {

// Only the width of this text is used: sizingWidth() measures it to give the code-line field its
// minimum width.
const char* const kSizingText = "0100000124004>330115000160773400000027900+ 010033018>     ";

float scaleOf(const QDialog* dialog)
{
    return std::max(1.0f, dialog->logicalDpiY() / 96.0f);
}

QVBoxLayout* frame(QDialog* dialog, const QString& title, float scale, QLabel** imageLabel)
{
    dialog->setWindowFlags(dialog->windowFlags() | Qt::WindowStaysOnTopHint);
    dialog->setWindowTitle(title);

    auto* box = new QVBoxLayout(dialog);
    const int margin = scaled(30, scale);
    box->setContentsMargins(margin, margin, margin, margin);
    box->setSpacing(scaled(10, scale));

    *imageLabel = new QLabel(dialog);
    box->addWidget(*imageLabel, 0, Qt::AlignCenter);
    return box;
}

QHBoxLayout* buttonRow(QVBoxLayout* box, float scale)
{
    box->addSpacing(scaled(30, scale));
    // The stretch keeps the button row at the bottom when the dialog grows taller than its
    // content.
    box->addStretch();
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(scaled(20, scale));
    box->addLayout(row);
    return row;
}

QPushButton* button(QDialog* dialog, const char* text, bool closes)
{
    // Qt's own tables carry the standard button texts, in Qt 5.15 under the context "QPlatformTheme"
    // (earlier versions used "QDialogButtonBox"); "Ok" has no entry and stays as it is.
    auto* b = new QPushButton(QCoreApplication::translate("QPlatformTheme", text), dialog);
    QFont f = dialog->font();
    f.setWeight(63);
    f.setPointSize(f.pointSize() + 1);
    b->setFont(f);
    if (closes)
        b->setProperty("closeButton", true);
    return b;
}

void closeRow(QDialog* dialog, QVBoxLayout* box, float scale)
{
    QHBoxLayout* row = buttonRow(box, scale);
    QPushButton* close = button(dialog, "Close", true);
    row->addWidget(close);
    row->addStretch();
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
}

int sizingWidth(const QFont& font)
{
    return QFontMetrics(font).horizontalAdvance(QString::fromLatin1(kSizingText));
}

QPixmap toStandardWidth(const QImage& image)
{
    if (image.isNull())
        return QPixmap();
    // scaledToWidth keeps the aspect ratio. A null image gives a null pixmap, so the label then
    // shows no picture.
    return QPixmap::fromImage(image.scaledToWidth(kImageWidth, Qt::FastTransformation));
}

void bringToFront(QDialog* dialog)
{
    dialog->activateWindow();
    dialog->raise();
}

} // namespace resultdlg
