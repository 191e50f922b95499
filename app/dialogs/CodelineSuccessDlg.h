#pragma once
// Shows the code line (or IBAN) that was typed, with the scanned slip.
#include <QDialog>

class QImage;
class QLabel;
class QLineEdit;
class QShowEvent;

class CodelineSuccessDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CodelineSuccessDlg(QWidget* parent);

    void setResult(const QString& text, const QImage& image);

    QLineEdit* lineEdit() const { return d_lineEdit; }
    QLabel* imageLabel() const { return d_imageLabel; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* d_lineEdit;
    QLabel* d_imageLabel;
};
