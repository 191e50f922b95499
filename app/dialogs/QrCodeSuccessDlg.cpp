#include "QrCodeSuccessDlg.h"

#include "ResultDialogParts.h"

#include <QDebug>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>

QrCodeSuccessDlg::QrCodeSuccessDlg(QWidget* parent) : QDialog(parent), d_imageLabel(nullptr), d_noteLabel(nullptr)
{
    const float s = resultdlg::scaleOf(this);
    QVBoxLayout* box = resultdlg::frame(this, tr("Dorvex - Einzahlungsscheine"), s, &d_imageLabel);

    box->addWidget(new QLabel(tr("Erkannte QR Code Datenfelder:"), this));

    auto* grid = new QGridLayout();
    // Wide enough for the account number, the longest field a payer checks.
    const int fieldWidth = QFontMetrics(font()).horizontalAdvance(QStringLiteral("CH44 3199 9123 0008 8901 2"));
    for (int i = 0; i < kFieldCount; ++i) {
        auto* field = new QLineEdit(this);
        field->setReadOnly(true);
        field->setMinimumWidth(fieldWidth);
        d_fields.append(field);
        grid->addWidget(field, i / 3, i % 3);
    }
    box->addLayout(grid);

    d_noteLabel = new QLabel(this);
    d_noteLabel->hide();
    box->addWidget(d_noteLabel);

    resultdlg::closeRow(this, box, s);
}

namespace {

// Room kept for the window manager's title bar and border, at 96 dpi: the frame is unknown until the
// dialog is shown.
const int kWindowFrameAllowance = 40;

} // namespace

void QrCodeSuccessDlg::setResult(const QString& text, const QImage& image)
{
    for (QLineEdit* field : d_fields) {
        field->hide();
        field->clear();
    }
    d_noteLabel->hide();

    if (text.isEmpty()) {
        d_noteLabel->setText(QStringLiteral("Der QR Code war nicht lesbar!"));
        d_noteLabel->show();
    } else {
        QStringList lines = text.split(QLatin1Char('\n'));
        if (text.endsWith(QLatin1Char('\n')))
            lines.removeLast();

        const int shown = std::min(kFieldCount, static_cast<int>(lines.size()));
        for (int i = 0; i < shown; ++i) {
            // simplified() also drops the carriage return of a CR LF line end.
            d_fields[i]->setText(lines[i].simplified());
            d_fields[i]->setCursorPosition(0); // a line longer than its field shows its beginning
            d_fields[i]->show();
        }

        if (lines.size() > kFieldCount) {
            d_noteLabel->setText(QStringLiteral("Nicht alle Datenfelder konnten dargestellt werden!"));
            d_noteLabel->show();
            qDebug().noquote() << "QrCodeSuccessDlg::setResult: not all fields shown" << text;
        }
    }

    QPixmap picture;
    if (image.width() > resultdlg::kImageWidth)
        picture = resultdlg::toStandardWidth(image);
    else
        picture = QPixmap::fromImage(image);
    d_imageLabel->setPixmap(fitToScreen(picture));
}

QPixmap QrCodeSuccessDlg::fitToScreen(const QPixmap& picture)
{
    // A whole page is taller than a screen: the picture shrinks so that the fields and Close stay
    // on the screen.
    if (picture.isNull())
        return picture;
    d_imageLabel->clear();
    layout()->activate();
    const QSize rest = sizeHint();
    const QRect avail = screen()->availableGeometry();
    const float s = resultdlg::scaleOf(this);
    const int roomHeight = avail.height() - rest.height() - resultdlg::scaled(kWindowFrameAllowance, s);
    const QMargins margins = layout()->contentsMargins();
    const int roomWidth =
        avail.width() - resultdlg::scaled(kWindowFrameAllowance, s) - margins.left() - margins.right();
    if (picture.height() <= roomHeight && picture.width() <= roomWidth)
        return picture;
    return picture.scaled(std::max(1, roomWidth), std::max(1, roomHeight), Qt::KeepAspectRatio,
                          Qt::SmoothTransformation);
}

void QrCodeSuccessDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    resultdlg::bringToFront(this);
}
