#pragma once
// Shows a code line that the output engine refused and lets the user correct it; "Ok" hands the
// corrected line back to the caller for the next attempt.
#include <QDialog>

class QImage;
class QLabel;
class QLineEdit;
class QShowEvent;

class CodelineErrorDlg : public QDialog
{
    Q_OBJECT

public:
    // The caller allows this many attempts in all.
    static constexpr int kAttempts = 3;

    CodelineErrorDlg(QWidget* parent, int attempt);

    void setText(const QString& line);
    void setImage(const QImage& image);
    QString getText() const;

    QLineEdit* lineEdit() const { return d_lineEdit; }
    QLabel* imageLabel() const { return d_imageLabel; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* d_lineEdit;
    QLabel* d_imageLabel;
};
