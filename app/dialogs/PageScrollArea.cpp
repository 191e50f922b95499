#include "PageScrollArea.h"

#include <QApplication>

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
