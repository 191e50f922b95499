/*
 * Only the text-control focus-indicator hint gets an answer of its own, a character format; every
 * other hint goes to the proxied style.
 */
#include "LinkFocusStyle.h"

#include <QColor>
#include <QStyleOption>
#include <QTextCharFormat>
#include <QVariant>

LinkFocusStyle::LinkFocusStyle() = default;

int LinkFocusStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                              QStyleHintReturn* returnData) const
{
    if (hint != SH_TextControl_FocusIndicatorTextCharFormat)
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    if (auto* answer = qstyleoption_cast<QStyleHintReturnVariant*>(returnData)) {
        QTextCharFormat format;
        format.setBackground(QColor(0xff, 0xa8, 0x14)); // the accent, #ffa814
        format.setForeground(QColor(Qt::black));
        answer->variant = format;
    }
    // The nonzero answer marks the hint as handled; the format is filled in only when the caller
    // passed a variant holder to receive it.
    return 1;
}
