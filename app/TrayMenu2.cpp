/*
 * Draws a fixed-size popup of rows under a header picture and runs it in a modal loop of its own.
 * exec() places the popup and spins a QEventLoop, which hideEvent() or the destructor ends. Mouse
 * moves set the hovered row; a press on row 0 opens the banks sub-menu; a release on any other row
 * hides the popup and triggers that row's action. Row texts are copied from the actions when the
 * popup is shown, and from the checked bank when the banks are set. Every length is a 96-dpi
 * value, scaled up with the screen's dpi.
 */
#include "TrayMenu2.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QFont>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStyle>

namespace {

// Base lengths, before scaling.
constexpr int kWidth = 280;
constexpr int kHeight = 440;
constexpr int kHeaderHeight = 122;
// Rows start at kFirstRowTop and are kRowHeight tall; kRowsEnd is the first y below them (141 +
// 7×40 = 421).
constexpr int kFirstRowTop = 141;
constexpr int kRowHeight = 40;
constexpr int kRowsEnd = 421;
constexpr int kIconX = 21;
constexpr int kTextX = 58;
constexpr int kTextWidth = 178;
constexpr int kArrowX = 236;
constexpr int kSubMenuWidth = 230;
constexpr int kSubMenuX = 25;
constexpr int kSubMenuItemHeight = 24;
constexpr int kSubMenuPadding = 3;
constexpr int kSubMenuTextWidth = 188;
constexpr int kSubMenuFontPixels = 12;
constexpr int kFontPixels = 14;
constexpr int kFontWeight = 63;

const QColor kAccent(0xff, 0xa8, 0x14);
const QColor kPressedRow(0x3D, 0x3B, 0x3C);

// Applied to a sub-menu in execMenu(), just before it opens.
const char* const kSubMenuStyle = "QMenu { background-color: #0e0e0e; color: #aaaaaa; padding-left: 15 } "
                                  "QMenu::item:selected { color: white; background-color: #0f0f0f }";

const char* const kRowIcons[TrayMenu2::kRowCount] = {"tray-financial", "tray-file", "tray-settings", "tray-test",
                                                     "tray-support",   "tray-info", "tray-close"};

// The blue picture carries a "-blue" suffix: "tray-file" gives tray-file.png, or
// tray-file-blue.png when blue is set.
QPixmap trayPixmap(const char* name, bool blue)
{
    return QPixmap(QStringLiteral(":/Dorvex/images/%1%2.png")
                       .arg(QLatin1String(name), blue ? QStringLiteral("-blue") : QString()));
}

} // namespace

TrayMenu2::TrayMenu2(QWidget* parent) : QWidget(parent, Qt::Popup)
{
    // The size is fixed once, from the dpi at construction.
    setFixedSize(scaled(kWidth), scaled(kHeight));
    d_banksMenu = new QMenu(this);
    d_modeMenu = new QMenu(this);
}

TrayMenu2::~TrayMenu2()
{
    if (d_loop)
        d_loop->exit();
}

int TrayMenu2::scaled(int v) const
{
    const double r = logicalDpiY() / 96.0;
    return r > 1 ? int(v * r + 0.5) : v;
}

void TrayMenu2::exec(const QPoint& pos)
{
    // The popup may be deleted while the loop runs (the destructor ends the loop then).
    QPointer<TrayMenu2> self(this);
    QEventLoop loop;
    d_loop = &loop;
    move(optimalPosition(pos));
    show();
    loop.exec();
    // The member is touched only when the popup survived; hideEvent() may already have cleared it.
    if (self)
        d_loop = nullptr;
}

QPoint TrayMenu2::optimalPosition(const QPoint& pos) const
{
    const int w = width();
    const int h = height();
    const QScreen* screen = QGuiApplication::screenAt(pos);
    if (!screen)
        screen = this->screen();
    const QRect avail = screen->availableGeometry();
    const int left = avail.left();
    const int top = avail.top();
    const int right = avail.right();
    const int bottom = avail.bottom();
    // m is the margin that the style keeps free at the desktop's edges.
    const int m = style()->pixelMetric(QStyle::PM_MenuDesktopFrameWidth, nullptr, this);

    int x;
    if (!isRightToLeft()) {
        x = pos.x();
        // Left to right, the popup opens rightwards from pos. When it would pass the right margin
        // it is pulled back to end there, and it never starts left of the left margin.
        if (x + w - 1 > right - m)
            x = qMin(right - m - w + 1, pos.x() + w);
        if (x < left + m)
            x = qMax(pos.x(), left + m);
    } else {
        // Right to left mirrors this: the popup ends at pos and opens leftwards when that fits;
        // otherwise it starts at pos or at the left margin.
        x = pos.x() - w >= left + m ? pos.x() - w : qMax(pos.x(), left + m);
        if (x + w - 1 > right - m)
            x = qMax(right - m - w + 1, pos.x() - w);
    }

    int y;
    // Example with m 0, a free area from 0 to 1049, a height of 440 and pos.y 1000: the bottom,
    // 1439, passes 1049, so y = max(0, min(560, 610)) = 560, and the popup ends just above pos.
    if (pos.y() + h - 1 > bottom - m) // would run off the bottom: open upwards
        y = qMax(top + m, qMin(pos.y() - m - h, bottom - m - h + 1));
    else
        y = qMax(pos.y(), top + m);
    // The last clamp puts the bottom on the area's bottom edge, even when the top then leaves the
    // area.
    if (y + h - 1 > bottom - m)
        y = bottom - h + 1;
    return {x, y};
}

int TrayMenu2::posToItem(const QPoint& p) const
{
    const int firstTop = scaled(kFirstRowTop);
    // Only points strictly between the first row's top and kRowsEnd are rows; the header and the
    // edges give -1. At 96 dpi, y 200 gives (200-141)/40 = 1.
    if (!rect().contains(p) || p.y() <= firstTop || p.y() >= scaled(kRowsEnd))
        return -1;
    return (p.y() - firstTop) / scaled(kRowHeight);
}

QRect TrayMenu2::itemToRect(int row) const
{
    // An out-of-range row gives a null rectangle, which execMenu() takes as no row.
    if (row < 0 || row >= kRowCount)
        return {};
    return QRect(0, scaled(kFirstRowTop) + row * scaled(kRowHeight), scaled(kWidth), scaled(kRowHeight));
}

QAction* TrayMenu2::execMenu(QMenu* menu, signed char row)
{
    menu->setStyleSheet(QString::fromLatin1(kSubMenuStyle));
    // Placed under the row held in d_hovered, which mousePressEvent() sets just before this call.
    const QRect rowRect = itemToRect(d_hovered);
    if (!rowRect.isValid())
        return nullptr;

    menu->setFixedWidth(scaled(kSubMenuWidth));
    const int rowHeight = scaled(kRowHeight);
    // The height is rounded up to whole popup rows: at 96 dpi, three banks give 3×24+3 = 75, which
    // becomes 80, two rows.
    const int height = scaled(menu->actions().size() * kSubMenuItemHeight + kSubMenuPadding);
    // The sub-menu ends on a row border of the popup.
    menu->setFixedHeight((height + rowHeight - 1) / rowHeight * rowHeight);

    // While the sub-menu's own loop runs, d_openRow keeps the row highlighted and its arrow in the
    // open picture.
    d_openRow = row;
    update();
    QPointer<TrayMenu2> self(this);
    // menu->exec() runs a nested event loop, and the popup may be deleted during it; hence the
    // guard.
    QAction* chosen = menu->exec(mapToGlobal(QPoint(rowRect.left() + scaled(kSubMenuX), rowRect.bottom())));
    if (self) {
        d_openRow = -1;
        update();
    }
    return chosen;
}

void TrayMenu2::updateText(QMenu* menu, unsigned char row)
{
    QString text;
    // The row shows the first checked entry's text, or nothing when no entry is checked; row 0
    // then paints the placeholder.
    for (QAction* a : menu->actions()) {
        if (a->isChecked()) {
            text = a->text();
            break;
        }
    }
    updateText(row, text);
}

void TrayMenu2::updateText(unsigned char row, QString text)
{
    if (row >= kRowCount)
        return;
    // Every '&' is removed, so mnemonic markers never show in the painted text.
    d_texts[row] = text.remove(QLatin1Char('&'));
}

void TrayMenu2::setBanksMenu(const QList<QAction*>& actions)
{
    d_banksMenu->clear();
    d_bankActions = actions;
    const QFontMetrics fm(d_banksMenu->font());
    // Null or hidden actions get no entry. Each entry stores its index into d_bankActions, so a
    // choice still maps back when entries were skipped; texts are elided to the sub-menu's text
    // width.
    for (int i = 0; i < actions.size(); ++i) {
        QAction* given = actions.at(i);
        if (!given || !given->isVisible())
            continue;
        QAction* entry =
            d_banksMenu->addAction(fm.elidedText(given->text(), Qt::ElideRight, scaled(kSubMenuTextWidth)));
        entry->setCheckable(true);
        entry->setData(i);
        entry->setChecked(given->isChecked());
    }
    updateText(d_banksMenu, 0);
}

QString TrayMenu2::placeholderText()
{
    return tr("Keine Auswahl");
}

bool TrayMenu2::showsPlaceholder(int row) const
{
    // Only row 0 has a placeholder, shown when no bank is checked; paintEvent() greys it.
    return row == 0 && rowText(0).isEmpty();
}

QString TrayMenu2::paintedRowText(int row) const
{
    const QString text = showsPlaceholder(row) ? placeholderText() : rowText(row);
    return fontMetrics().elidedText(text, Qt::ElideRight, scaled(kTextWidth));
}

QAction* TrayMenu2::rowAction(int row) const
{
    switch (row) {
    case 1:
        return d_scanFromFileAction;
    case 2:
        return d_setupAction;
    case 3:
        return d_wizzardAction;
    case 4:
        return d_helpAction;
    case 5:
        return d_aboutAction;
    case 6:
        return d_quitAction;
    default:
        return nullptr;
    }
}

bool TrayMenu2::scanFromFileUsable() const
{
    return d_scanFromFileAction && d_scanFromFileAction->isEnabled();
}

void TrayMenu2::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Qt 5.15 folds high-quality antialiasing into Antialiasing.
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    p.fillRect(rect(), Qt::black);
    p.drawPixmap(QRect(0, 0, scaled(kWidth), scaled(kHeaderHeight)),
                 QPixmap(QStringLiteral(":/Dorvex/images/tray-menu-header.png")));

    const int rowHeight = scaled(kRowHeight);
    for (int i = 0; i < kRowCount; ++i) {
        const QRect row = itemToRect(i);
        const bool highlighted = i == d_hovered || i == d_openRow;
        // Row 1 is grey when its action is missing or disabled, and row 0 when it shows the
        // placeholder. A grey row under the mouse keeps the grey pen and the plain icon instead of
        // the accent.
        const bool greyFileRow = (i == 1 && !scanFromFileUsable()) || showsPlaceholder(i);
        bool blue = false;
        if (highlighted) {
            blue = !greyFileRow;
            p.setPen(blue ? kAccent : QColor(Qt::gray));
        } else {
            // A disabled popup paints every row that is not highlighted in grey.
            p.setPen(!isEnabled() || greyFileRow ? QColor(Qt::gray) : QColor(Qt::white));
        }
        // The pressed fill lasts until the mouse moves to another row or the button is released.
        if (i == d_hovered && d_pressed)
            p.fillRect(row, kPressedRow);

        const QPixmap icon = trayPixmap(kRowIcons[i], blue);
        p.drawPixmap(scaled(kIconX), row.top() + (rowHeight - icon.height()) / 2, icon);
        p.drawText(QRect(scaled(kTextX), row.top(), scaled(kTextWidth), rowHeight),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, paintedRowText(i));

        // The arrow appears only when there are banks to choose from. It uses the popdown picture
        // while the sub-menu is open and the popup picture otherwise, in blue while row 0 is
        // hovered.
        if (i == 0 && !d_banksMenu->isEmpty()) {
            const QPixmap arrow = trayPixmap(d_openRow == 0 ? "tray-popdown" : "tray-popup", d_hovered == 0);
            p.drawPixmap(scaled(kArrowX), row.top() + (rowHeight - arrow.height()) / 2, arrow);
        }
    }
}

void TrayMenu2::showEvent(QShowEvent* event)
{
    // Fonts are set on every show, from the dpi of that moment; the sub-menus get the smaller
    // pixel size.
    setMouseTracking(true);
    QFont subFont = font();
    subFont.setPixelSize(scaled(kSubMenuFontPixels));
    subFont.setWeight(kFontWeight);
    d_banksMenu->setFont(subFont);
    d_modeMenu->setFont(subFont);
    QFont ownFont = font();
    ownFont.setPixelSize(scaled(kFontPixels));
    ownFont.setWeight(kFontWeight);
    setFont(ownFont);

    // Row texts are copied from the actions on every show, so renamed actions appear. Row 0 keeps
    // the text that setBanksMenu() gave it.
    for (int row = 2; row < kRowCount; ++row) {
        QAction* a = rowAction(row);
        updateText(row, a ? a->text() : QString());
    }
    updateText(1, d_scanFromFileAction ? d_scanFromFileAction->text() : QStringLiteral("TODO"));
    QWidget::showEvent(event);
}

void TrayMenu2::hideEvent(QHideEvent* event)
{
    // Hiding, whether by a click outside or by a chosen row, ends the loop of exec().
    if (d_loop) {
        d_loop->exit(0);
        d_loop = nullptr;
    }
    QWidget::hideEvent(event);
}

void TrayMenu2::mouseMoveEvent(QMouseEvent* event)
{
    const int row = posToItem(event->pos());
    if (row != d_hovered) {
        // Moving to another row cancels a press, so a release there triggers nothing.
        d_hovered = static_cast<signed char>(row);
        d_pressed = false;
        update();
    }
}

void TrayMenu2::leaveEvent(QEvent*)
{
    d_hovered = -1;
    update();
}

void TrayMenu2::mousePressEvent(QMouseEvent* event)
{
    // The popup also receives presses outside itself, and such a press closes it.
    if (!rect().contains(event->pos())) {
        hide(); // ends exec()
        return;
    }
    d_pressed = true;
    d_hovered = static_cast<signed char>(posToItem(event->pos()));
    // With no payment software named there is nothing to choose from: no sub-menu.
    if (d_hovered == 0 && !d_banksMenu->isEmpty()) {
        QPointer<TrayMenu2> self(this);
        // The popup can be deleted inside the sub-menu's loop or by the bank's action, so it is
        // checked after each.
        QAction* chosen = execMenu(d_banksMenu, 0);
        if (!self)
            return;
        if (chosen) {
            const int index = chosen->data().toInt();
            // The entry's data is its index into d_bankActions; an index out of range triggers
            // nothing.
            QAction* bank = index >= 0 && index < d_bankActions.size() ? d_bankActions.at(index) : nullptr;
            if (bank && bank->isEnabled())
                bank->trigger();
            if (!self)
                return;
            // Check marks and row 0 follow the switch; the popup stays open for more choices.
            setBanksMenu(d_bankActions);
        }
    }
    update();
}

void TrayMenu2::mouseReleaseEvent(QMouseEvent*)
{
    // Only a release that follows a press on the same row triggers; a drag in from outside does
    // nothing.
    if (!d_pressed)
        return;
    d_pressed = false;
    if (!isEnabled())
        return;
    if (d_hovered >= 1 && d_hovered < kRowCount) {
        QAction* action = rowAction(d_hovered);
        QPointer<TrayMenu2> self(this);
        // Hidden first, so the popup closes and exec()'s loop is told to end before the action
        // runs. The action may delete the popup, hence the guard.
        hide();
        // A disabled action means the controller is busy (a scan is being typed, a dialog is open):
        // starting its command now would cut into that work.
        if (action && action->isEnabled())
            action->trigger();
        if (!self)
            return;
    }
    update();
}
