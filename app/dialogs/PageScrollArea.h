#pragma once
// Holds one page of the tabbed dialogs. A screen lower (or narrower) than the frame's design leaves the
// page less room than its controls need: then the page keeps the size its layout asks for and scrolls,
// instead of squeezing its labels and choosers until they cannot be read. Where the room suffices the
// page fills it and no scroll bar shows. A control that takes the keyboard focus is scrolled into view,
// so Tab never moves to something the user cannot see; a dialog brings what the user must read next into
// view when it appears.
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

    // Scrolls the page up or down so that the part of it from the top of `first` to the bottom of `last`
    // (both on this area's page) shows whole, with as much of the margin as there is room for; a part
    // taller than the viewport shows from its top. The control of the page that has the dialog's keyboard
    // focus stays whole in view all the same: the user sees where a key goes, and the part then shows only
    // as far as that leaves room. The view's top edge then cuts no line of text in two: it moves to the
    // nearest place, with the part and the focused control still in view, where the text above ends or two
    // of its lines meet. Whatever the page changed just before is laid out first. True when the part
    // shows whole (from its top, when taller than the view).
    bool showPart(QWidget* first, QWidget* last);

private:
    // The top edge nearest to `value`, between `low` and `high`, that cuts no control showing text between
    // two rows of its ink (a picture may be cut); `value` when there is none.
    int edgeClearOfText(int value, int low, int high) const;

    int d_margin;
    QMetaObject::Connection d_focusWatch;
};
