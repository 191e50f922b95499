/*
 * Asks the user to correct a code line that was read wrong: it shows the scanned picture, which
 * attempt this is, and an edit field holding the line. The caller fills it with setText and
 * setImage, runs it, and after acceptance reads the correction with getText.
 */
#include "CodelineErrorDlg.h"

#include "ResultDialogParts.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CodelineErrorDlg::CodelineErrorDlg(QWidget* parent, int attempt)
    : QDialog(parent), d_lineEdit(nullptr), d_imageLabel(nullptr)
{
    const float s = resultdlg::scaleOf(this);
    // frame hands back the image label through its last argument, and setImage relies on that
    // label being set.
    QVBoxLayout* box = resultdlg::frame(this, tr("Dorvex - Fehlerhafte Codierzeile"), s, &d_imageLabel);

    box->addWidget(new QLabel(
        tr("Codierzeile ist falsch oder unvollständig. Versuch %1 von %2").arg(attempt).arg(kAttempts), this));

    auto* correction = new QHBoxLayout();
    correction->setContentsMargins(0, 0, 0, 0);
    correction->setSpacing(resultdlg::scaled(30, s));
    correction->addWidget(new QLabel(tr("Codierzeile hier korrigieren:"), this));
    d_lineEdit = new QLineEdit(this);
    d_lineEdit->setMinimumWidth(resultdlg::sizingWidth(font()));
    correction->addWidget(d_lineEdit);
    box->addLayout(correction);

    QHBoxLayout* row = resultdlg::buttonRow(box, s);
    QPushButton* cancel = resultdlg::button(this, "Cancel", true);
    QPushButton* ok = resultdlg::button(this, "Ok", false);
    // Ok is the default button, so Enter accepts the typed correction.
    ok->setDefault(true);
    row->addWidget(cancel);
    row->addStretch();
    row->addWidget(ok);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void CodelineErrorDlg::setText(const QString& line)
{
    d_lineEdit->setText(line);
}

void CodelineErrorDlg::setImage(const QImage& image)
{
    d_imageLabel->setPixmap(resultdlg::toStandardWidth(image));
}

QString CodelineErrorDlg::getText() const
{
    return d_lineEdit->text();
}

void CodelineErrorDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The base class shows the dialog first, and only then is it brought to the front.
    resultdlg::bringToFront(this);
}
