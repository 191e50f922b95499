/*
 * Shows the start file's notice without taking the focus. With a tray icon, a frameless tooltip
 * window is built holding a label and a CloseCross. tell() sizes it to the text and starts a 250
 * ms timer, and on each tick place() moves the window beside the icon. Without an icon, the text
 * goes into the given label and the program's small window is refitted. end() stops the timer and
 * hides whichever form is shown, and the close button calls end().
 */
#include "StartNotice.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QSystemTrayIcon>

namespace {

const QColor kAccent(0xff, 0xa8, 0x14);

// A cross that closes the window, drawn in its own square: the style sheet's buttons are wide orange bars.
class CloseCross : public QAbstractButton
{
public:
    // Square, and it never takes the focus, so a click on it leaves the keyboard with the
    // application in front. Hover is tracked so that paintEvent() can change the colour.
    CloseCross(int side, QWidget* parent) : QAbstractButton(parent)
    {
        setFixedSize(side, side);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The pen is an eighth of the side and takes the accent colour under the mouse; the cross
        // spans the middle half. For an 18-pixel button the pen is 2.25 wide and the cross runs
        // from 4.5 to 13.5.
        p.setPen(QPen(underMouse() ? kAccent : QColor(0x44, 0x44, 0x44), width() / 8.0, Qt::SolidLine, Qt::RoundCap));
        const QRectF r = QRectF(rect()).adjusted(width() / 4.0, height() / 4.0, -width() / 4.0, -height() / 4.0);
        p.drawLine(r.topLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomLeft());
    }
};

} // namespace

StartNotice::StartNotice(QSystemTrayIcon* icon, QLabel* line, QWidget* window)
    : QWidget(nullptr, Qt::ToolTip), d_icon(icon), d_line(line), d_window(window)
{
    setObjectName(QStringLiteral("startNotice"));
    // A tooltip window takes no focus: the application in front keeps it, as the user's next click decides.
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(scaled(10), scaled(8), scaled(6), scaled(10));
    row->setSpacing(scaled(6));
    d_text = new QLabel;
    d_text->setWordWrap(true);
    d_text->setStyleSheet(QStringLiteral("QLabel { background: white; color: black; }"));
    row->addWidget(d_text, 1);
    d_close = new CloseCross(scaled(18), this);
    d_close->setToolTip(tr("Schliessen"));
    d_close->setAccessibleName(tr("Schliessen"));
    row->addWidget(d_close, 0, Qt::AlignTop);
    connect(d_close, &QAbstractButton::clicked, this, &StartNotice::end);
    d_follow.setInterval(250);
    connect(&d_follow, &QTimer::timeout, this, &StartNotice::place);
}

// Scales a 96-dpi length by the logical dpi, rounded, and never shrinks it: at 144 dpi 10 becomes
// 15, and at 72 dpi it stays 10.
int StartNotice::scaled(int v) const
{
    const double r = logicalDpiY() / 96.0;
    return r > 1 ? int(v * r + 0.5) : v;
}

QString StartNotice::text() const
{
    // In tray mode the text is the window's own label. Otherwise it is the program window's label,
    // or empty once that label is gone (the QPointer turns null).
    return d_icon ? d_text->text() : (d_line ? d_line->text() : QString());
}

bool StartNotice::isTelling() const
{
    // In tray mode the running timer means telling: it runs from tell() until end(), including
    // while the window still waits for the icon's place.
    if (!d_icon)
        return d_line && !d_line->isHidden();
    return d_follow.isActive();
}

void StartNotice::tell(const QString& text)
{
    if (!d_icon) {
        if (!d_line)
            return;
        // The small window grows by the notice's lines; it keeps its width.
        d_line->setText(text);
        d_line->show();
        // The label takes the window's width less 6 pixels and the height its wrapped text needs.
        // The window is then set to its minimum size hint, so its height follows the label.
        const int width = d_window ? d_window->width() - 6 : d_line->width();
        d_line->setFixedSize(width, d_line->heightForWidth(width));
        if (d_window && d_window->isVisible())
            d_window->setFixedSize(d_window->minimumSizeHint());
        return;
    }
    d_text->setText(text);
    const int width = scaled(kWidth);
    setFixedWidth(width);
    // heightForWidth() gives -1 when the layout's height does not depend on its width; the size
    // hint's height is used then.
    setFixedHeight(heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height());
    // Reset so that a second tell() again waits the full kPlaceWaitMs for the icon.
    d_waitedMs = 0;
    d_follow.start();
    // Placed at once instead of after the first 250 ms tick.
    place();
}

void StartNotice::end()
{
    d_follow.stop();
    hide();
    // Only a shown label is hidden and cleared, so ending a notice that was never told does not
    // refit the window.
    if (d_line && !d_line->isHidden()) {
        d_line->hide();
        d_line->clear();
        if (d_window && d_window->isVisible())
            d_window->setFixedSize(d_window->minimumSizeHint());
    }
}

QPoint StartNotice::placeBeside(const QRect& icon, const QSize& size, const QRect& available, int gap)
{
    // Right edges line up: x is the icon's right edge minus the width plus one. For an icon at
    // (1800,0) sized 24×24 in an area of 1920×1050, with a window of 340×80 and a gap of 4: x =
    // 1823-340+1 = 1484. The icon's centre y, 12, lies above 525, so y = 23+1+4 = 28.
    int x = icon.right() - size.width() + 1;
    int y = icon.center().y() < available.center().y() ? icon.bottom() + 1 + gap : icon.top() - gap - size.height();
    // Clamped into the area. A window larger than the area ends up at the area's left or top edge.
    x = qBound(available.left(), x, available.right() - size.width() + 1);
    y = qBound(available.top(), y, available.bottom() - size.height() + 1);
    return {x, y};
}

void StartNotice::place()
{
    // Until the panel has embedded the icon its place is the null point: a window placed by it would stand
    // at the screen's corner pointing at nothing.
    const QRect icon = d_icon->geometry();
    const bool known = icon.isValid() && !icon.topLeft().isNull();
    // Counted on every call, so with a 250 ms interval the wait ends at the 20th call, counting
    // the first call, from tell().
    d_waitedMs += d_follow.interval();
    // Once shown, the window is never hidden for lack of a place; it moves to the primary screen's
    // top right instead.
    if (!known && d_waitedMs < kPlaceWaitMs && !isVisible())
        return;
    const QScreen* screen = known ? QGuiApplication::screenAt(icon.center()) : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen->availableGeometry();
    // Without a known place, a one-pixel rectangle at the area's top-right corner stands for the
    // icon, so placeBeside() puts the window just below it, against the right edge.
    const QRect at = known ? icon : QRect(available.topRight(), QSize(1, 1));
    move(placeBeside(at, size(), available, scaled(kGap)));
    if (!isVisible())
        show();
}

void StartNotice::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // A frame two scaled pixels wide in the accent colour, its stroke inset by half its width so
    // that it lies wholly inside the widget.
    p.setPen(QPen(kAccent, scaled(2)));
    p.drawRect(QRectF(rect()).adjusted(0.5 * scaled(2), 0.5 * scaled(2), -0.5 * scaled(2), -0.5 * scaled(2)));
}
