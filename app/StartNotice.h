#pragma once
// Where the file named at start goes, told without taking the focus. In tray mode a small window stands
// beside the tray icon (once the panel has placed the icon; at the top right of the screen when it never
// does), following it, with a close button of its own; in menu-bar mode a line of the program's small
// window says it. It stays until it is ended (the file read: typed, or told why not) or closed.
#include <QAbstractButton>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

class QLabel;
class QSystemTrayIcon;

class StartNotice : public QWidget
{
    Q_OBJECT

public:
    // How long the window waits for the panel to place the icon before it stands at the screen's corner.
    static constexpr int kPlaceWaitMs = 5000;
    // The gap between the icon and the window, and the window's width, at 96 dpi.
    static constexpr int kGap = 4;
    static constexpr int kWidth = 340;

    // Beside `icon` in tray mode; without one, in `line` of `window` (the program's small window).
    StartNotice(QSystemTrayIcon* icon, QLabel* line, QWidget* window);

    void tell(const QString& text);
    void end();
    // Whether it tells something now (shown, or waiting for the icon's place).
    bool isTelling() const;
    QAbstractButton* closeButton() const { return d_close; }
    QString text() const;

    // Where a window of `size` stands beside an icon at `icon` within the free area `available`: below it
    // when the icon is in the upper half, else above, its right edge under the icon's, all inside the area.
    static QPoint placeBeside(const QRect& icon, const QSize& size, const QRect& available, int gap);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int scaled(int v) const;
    void place();

    QSystemTrayIcon* d_icon;
    QPointer<QLabel> d_line;
    QPointer<QWidget> d_window;
    QLabel* d_text = nullptr;
    QAbstractButton* d_close = nullptr;
    QTimer d_follow;
    int d_waitedMs = 0;
};
