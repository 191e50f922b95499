/*
 * Builds the read-only result dialog for a recognised code line from the shared resultdlg parts:
 * the picture on top, then a caption, then a read-only line edit at least as wide as the sizing
 * sample, then a Close row that rejects. setResult fills the text and the picture in one call.
 */
#include "CodelineSuccessDlg.h"

#include "ResultDialogParts.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CodelineSuccessDlg::CodelineSuccessDlg(QWidget* parent) : QDialog(parent), d_lineEdit(nullptr), d_imageLabel(nullptr)
{
    const float s = resultdlg::scaleOf(this);
    QVBoxLayout* box = resultdlg::frame(this, tr("Dorvex - Einzahlungsscheine"), s, &d_imageLabel);

    box->addWidget(new QLabel(tr("Erkannte Codierzeile:"), this));
    d_lineEdit = new QLineEdit(this);
    d_lineEdit->setReadOnly(true);
    d_lineEdit->setMinimumWidth(resultdlg::sizingWidth(d_lineEdit->font()));
    box->addWidget(d_lineEdit);

    resultdlg::closeRow(this, box, s);
}

void CodelineSuccessDlg::setResult(const QString& text, const QImage& image)
{
    d_lineEdit->setText(text);
    d_imageLabel->setPixmap(resultdlg::toStandardWidth(image));
}

void CodelineSuccessDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    resultdlg::bringToFront(this);
}
