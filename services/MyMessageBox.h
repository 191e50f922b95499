#pragma once
// The application's only message box: an icon, a text and one or two buttons, in four kinds.
// It stays on top and raises itself, because the user is usually working in another program
// (the payment software) when a message arrives; for the same reason a key answers it only when it was
// pressed and released while the box is shown (a held or auto-repeated Return does not close it unseen).
#include <QDialog>
#include <QString>

class QLabel;
class QShowEvent;

class MyMessageBox : public QDialog
{
public:
    enum Kind
    {
        Information = 0,
        Warning = 1,
        Question = 2,
        Critical = 3
    };

    MyMessageBox(Kind kind, QWidget* parent);

    // Texts are plain by default: file names, payment-software names and engine messages end up in
    // them, and none of those may be taken as markup. A caller that writes a link on purpose asks for
    // Qt::RichText and escapes whatever it inserts.
    void setText(const QString& text, Qt::TextFormat format = Qt::PlainText);

    // Each runs a box modally and returns true when it was accepted ("&Yes" or the single button),
    // false when it was rejected ("&No", Escape or the window's close control).
    static bool information(QWidget* parent, const QString& title, const QString& text,
                            Qt::TextFormat format = Qt::PlainText);
    static bool warning(QWidget* parent, const QString& title, const QString& text,
                        Qt::TextFormat format = Qt::PlainText);
    static bool question(QWidget* parent, const QString& title, const QString& text,
                         Qt::TextFormat format = Qt::PlainText);
    static bool critical(QWidget* parent, const QString& title, const QString& text,
                         Qt::TextFormat format = Qt::PlainText);

    // Sizes of the box are given for 96 dpi and grow with the screen, never shrink.
    static float scaleFor(int logicalDpi);
    static int scaled(int base, float scale) { return static_cast<int>(base * scale + 0.5f); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    static bool run(Kind kind, QWidget* parent, const QString& title, const QString& text, Qt::TextFormat format);

    QLabel* d_textLabel;
};
