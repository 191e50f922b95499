#include "PageScrollArea.h"

#include <QApplication>
#include <QScrollBar>
#include <algorithm>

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

void PageScrollArea::showPart(QWidget* first, QWidget* last)
{
    QWidget* page = widget();
    if (page == nullptr || !page->isAncestorOf(first) || !page->isAncestorOf(last))
        return;
    // A label that just got its text, a stacked page that was just shown: their places and the page's
    // height come with the layout requests still waiting, and so does the range of the scroll bar.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

    const int top = first->mapTo(page, QPoint(0, 0)).y();
    const int bottom = last->mapTo(page, QPoint(0, last->height())).y();
    const int room = viewport()->height();
    const int margin = std::max(0, std::min(d_margin, (room - (bottom - top)) / 2));
    QScrollBar* bar = verticalScrollBar();
    if (top - margin < bar->value() || bottom - top + 2 * margin > room)
        bar->setValue(top - margin);
    else if (bottom + margin > bar->value() + room)
        bar->setValue(bottom + margin - room);
}
