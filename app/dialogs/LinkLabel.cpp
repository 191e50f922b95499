#include "LinkLabel.h"

#include <QFocusEvent>
#include <QVariant>

LinkLabel::LinkLabel(const QString& html, QWidget* parent) : QLabel(html, parent)
{
    setTextFormat(Qt::RichText);
    setOpenExternalLinks(true);
    // On a page that scrolls, reaching a link with Tab is also how the keyboard brings it into view.
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    setProperty("link", true);
}

void LinkLabel::focusInEvent(QFocusEvent* event)
{
    QLabel::focusInEvent(event);
    // The label's own step from link to link, taken once: onto its first link, or its last one when
    // the focus came backwards.
    if (event->reason() == Qt::TabFocusReason)
        QLabel::focusNextPrevChild(true);
    else if (event->reason() == Qt::BacktabFocusReason)
        QLabel::focusNextPrevChild(false);
}
