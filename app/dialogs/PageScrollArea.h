#pragma once
// Holds one page of the tabbed dialogs. A screen lower (or narrower) than the frame's design leaves the
// page less room than its controls need: then the page keeps the size its layout asks for and scrolls,
// instead of squeezing its labels and choosers until they cannot be read. Where the room suffices the
// page fills it and no scroll bar shows. A control that takes the keyboard focus is scrolled into view,
// so Tab never moves to something the user cannot see.
#include <QScrollArea>

class PageScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    // Takes `page` as its widget; `margin` is kept free around a control scrolled into view.
    PageScrollArea(QWidget* page, int margin, QWidget* parent);
    ~PageScrollArea() override;

    // Scrolls `control` into view when it lies on this area's page.
    void showControl(QWidget* control);

private:
    int d_margin;
    QMetaObject::Connection d_focusWatch;
};
