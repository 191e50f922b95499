#include "PageScrollArea.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <algorithm>

namespace {

bool showsText(const QWidget* w)
{
    if (auto* label = qobject_cast<const QLabel*>(w))
        return !label->text().isEmpty();
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QComboBox*>(w);
}

} // namespace

PageScrollArea::PageScrollArea(QWidget* page, int margin, QWidget* parent) : QScrollArea(parent), d_margin(margin)
{
    setFrameShape(QFrame::NoFrame);
    // The area is no Tab stop of its own: the focus goes to the controls on the page, which show it.
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setWidget(page);

    // The area sees Tab only when the focus already is on its page; the focus also arrives from the tab
    // bar, the button bar, a click or a mnemonic, so every change of the focus is looked at.
    d_focusWatch =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { showControl(now); });
}

PageScrollArea::~PageScrollArea()
{
    // The page's controls are destroyed after this destructor, and a focused one hands its focus on as it
    // goes: by then there is no area left to scroll.
    disconnect(d_focusWatch);
}

void PageScrollArea::showControl(QWidget* control)
{
    if (control != nullptr && widget() != nullptr && widget()->isAncestorOf(control))
        ensureWidgetVisible(control, d_margin, d_margin);
}

bool PageScrollArea::showPart(QWidget* first, QWidget* last)
{
    QWidget* page = widget();
    if (page == nullptr || !page->isAncestorOf(first) || !page->isAncestorOf(last))
        return false;
    // A label that just got its text, a stacked page that was just shown: their places and the page's
    // height come with the layout requests still waiting, and so does the range of the scroll bar.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

    // Places of the view's top edge, as the scroll bar's values, from `low` to `high`.
    struct Range
    {
        int low, high;
        Range operator&(const Range& o) const { return {std::max(low, o.low), std::min(high, o.high)}; }
        bool isEmpty() const { return low > high; }
        // The part of this range inside `o`, or the end of `o` nearest to it.
        Range within(const Range& o) const
        {
            return {std::clamp(low, o.low, o.high), std::clamp(high, o.low, o.high)};
        }
    };
    const int room = viewport()->height();
    QScrollBar* bar = verticalScrollBar();
    const Range scrollable{bar->minimum(), bar->maximum()};
    // The edges that show the stretch from `from` to `to` of the page whole, and those that also keep a
    // margin round it; a stretch taller than the view shows from its top.
    const auto showing = [room](int from, int to, int margin, Range* withMargin) {
        if (to - from > room) {
            *withMargin = {from, from};
            return Range{from, from};
        }
        margin = std::max(0, std::min(margin, (room - (to - from)) / 2));
        *withMargin = {to + margin - room, from - margin};
        return Range{to - room, from};
    };

    const int top = first->mapTo(page, QPoint(0, 0)).y();
    const int bottom = last->mapTo(page, QPoint(0, last->height())).y();
    Range partWithMargin{};
    const Range part = showing(top, bottom, d_margin, &partWithMargin);

    // The control with the focus stays whole in view, with its margin where there is room for it.
    Range keep = scrollable, keepWithMargin = scrollable;
    bool focusHeld = false;
    QWidget* focus = window()->focusWidget();
    if (focus != nullptr && page->isAncestorOf(focus) && focus->isVisibleTo(page)) {
        const int focusTop = focus->mapTo(page, QPoint(0, 0)).y();
        Range withMargin{};
        const Range whole = showing(focusTop, focusTop + focus->height(), d_margin, &withMargin) & scrollable;
        if (!whole.isEmpty()) {
            keep = whole;
            keepWithMargin = withMargin.within(keep);
            focusHeld = true;
        }
    }

    // Scrolled only as far as needed: not at all when the part already shows with its margin.
    int value = bar->value();
    if (value > partWithMargin.high)
        value = partWithMargin.high;
    else if (value < partWithMargin.low)
        value = partWithMargin.low;
    value = std::clamp(value, keepWithMargin.low, keepWithMargin.high);

    // Wherever the edge moves to spare a line of text, the part stays whole in view when it can, the
    // focused control always; a part that cannot show whole shows from where it was placed.
    Range edge = part & keep;
    if (edge.isEmpty())
        edge = focusHeld ? keep : Range{value, value};
    if (value != bar->value())
        bar->setValue(edgeClearOfText(std::clamp(value, edge.low, edge.high), edge.low, edge.high));
    return !(Range{bar->value(), bar->value()} & part).isEmpty();
}

int PageScrollArea::edgeClearOfText(int value, int low, int high) const
{
    if (low > high)
        return value;
    // The controls that show text in the range, as drawn: an edge may pass through one only where its
    // rows hold no ink, between its lines.
    struct Drawn
    {
        int top;
        int height;
        QImage image;
    };
    QList<Drawn> drawn;
    for (QWidget* w : widget()->findChildren<QWidget*>()) {
        if (!showsText(w) || !w->isVisibleTo(widget()))
            continue;
        const int top = w->mapTo(widget(), QPoint(0, 0)).y();
        if (top + w->height() > low && top < high)
            drawn.append({top, w->height(), w->grab().toImage()});
    }
    const auto blank = [](const Drawn& d, int row) {
        const qreal ratio = d.image.devicePixelRatio();
        const int from = static_cast<int>(row * ratio), to = static_cast<int>((row + 1) * ratio);
        for (int y = from; y < to && y < d.image.height(); ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(d.image.constScanLine(y));
            const QImage::Format format = d.image.format();
            if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
                format != QImage::Format_ARGB32_Premultiplied)
                return false;
            if (std::any_of(line, line + d.image.width(), [&](QRgb p) { return p != line[0]; }))
                return false;
        }
        return true;
    };
    // A row of no ink above the edge and two below it: the line that follows is not cut, nor does it
    // touch the edge.
    const auto clear = [&](int edge) {
        return std::all_of(drawn.begin(), drawn.end(), [&](const Drawn& d) {
            const int row = edge - d.top;
            return row <= 0 || row >= d.height ||
                   (blank(d, row - 1) && blank(d, row) && (row + 1 >= d.height || blank(d, row + 1)));
        });
    };
    value = std::clamp(value, low, high);
    for (int step = 0; step <= high - low; ++step) {
        if (value + step <= high && clear(value + step))
            return value + step;
        if (value - step >= low && clear(value - step))
            return value - step;
    }
    return value;
}
