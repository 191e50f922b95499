#pragma once
// Shows the lines of a QR payload that was typed, with the scanned slip: up to twelve lines in a grid
// of four rows of three fields.
#include <QDialog>
#include <QList>

class QImage;
class QLabel;
class QLineEdit;
class QPixmap;
class QShowEvent;

class QrCodeSuccessDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kFieldCount = 12;

    explicit QrCodeSuccessDlg(QWidget* parent);

    void setResult(const QString& text, const QImage& image);

    // For tests and the screenshot run.
    const QList<QLineEdit*>& fields() const { return d_fields; }
    QLabel* imageLabel() const { return d_imageLabel; }
    QLabel* noteLabel() const { return d_noteLabel; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The picture, shrunk where needed so that the whole dialog fits the screen's free area.
    QPixmap fitToScreen(const QPixmap& picture);

    QList<QLineEdit*> d_fields;
    QLabel* d_imageLabel;
    QLabel* d_noteLabel;
};
