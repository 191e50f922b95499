#pragma once
// The common frame of the large dialogs (settings, test center, about box): a frameless dialog of
// fixed size, centred on the primary screen, with the two logos painted in the header, a tab widget
// whose pages the derived dialog fills, one bar of buttons and a black footer with a rights notice.
// All lengths are given for 96 dpi and grow with the screen, never shrink.
#include <QDialog>
#include <QList>
#include <QString>

class QFrame;
class QHBoxLayout;
class QPaintEvent;
class QPushButton;
class QTabWidget;

class MainWindow : public QDialog
{
    Q_OBJECT

public:
    // Base margin of the pages and outer spacing of the button bar, in pixels at 96 dpi.
    static constexpr int s_paneMargin = 30;

    explicit MainWindow(QWidget* parent);

    // Appends a page; the caller lays out its content.
    QWidget* createTab(const QString& title);
    void setCurrentTab(int index);

    // Exactly one of the two bars, built last by the derived dialog's constructor.
    void addOkCancelButtons();
    // Returns the Close button, the default one.
    QPushButton* addCloseButton(const QList<QPushButton*>& extra);

    int tabWidth() const;

    float scale() const { return d_scale; }
    // A length given for 96 dpi, on this display.
    int scaled(int base) const { return scaled(base, d_scale); }
    static int scaled(int base, float scale) { return static_cast<int>(base * scale + 0.5f); }
    static float scaleFor(int logicalDpi);

    // The footer's text for a year, translated.
    static QString footerNotice(int year);

public slots:
    virtual void onAccepted();
    virtual void onCanceled();

protected:
    void paintEvent(QPaintEvent* event) override;

    // Scrolls the page that holds them so that the part from the top of `first` to the bottom of `last`
    // shows: what the user must read next, when it appears. The control that has the focus stays in view,
    // and the part shows only as far as that leaves room; true when it shows whole.
    static bool bringIntoView(QWidget* first, QWidget* last);

    QTabWidget* d_tabs;
    float d_scale;

private:
    // Top of the button bar: its place in the design, or higher on a screen too low for the frame, so
    // that it never covers the footer.
    int barTop() const;
    QHBoxLayout* buttonBar();
    QPushButton* barButton(const QString& text);
};
