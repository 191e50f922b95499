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

void QrCodeSuccessDlg::setResult(const QString& text, const QImage& image)
{
    for (QLineEdit* field : d_fields) {
        field->hide();
        field->clear();
    }
    d_noteLabel->hide();

    if (image.width() > resultdlg::kImageWidth)
        d_imageLabel->setPixmap(resultdlg::toStandardWidth(image));
    else
        d_imageLabel->setPixmap(QPixmap::fromImage(image));

    // The two notes have no entries in the translation tables: they stay German.
    if (text.isEmpty()) {
        d_noteLabel->setText(QStringLiteral("Der QR Code war nicht lesbar!"));
        d_noteLabel->show();
        return;
    }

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

void QrCodeSuccessDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    resultdlg::bringToFront(this);
}
