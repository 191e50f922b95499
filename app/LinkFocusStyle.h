#pragma once
// The application's style: the platform's own, except for the one focus mark a style sheet cannot
// reach. Tab walks through the links of a label one by one, and the link it stands on is drawn with a
// format that the style gives; the platform's is a dotted outline of the letters, which nobody sees.
// Here the link under the keyboard focus is black on the accent colour, like a selection.
#include <QProxyStyle>

class LinkFocusStyle : public QProxyStyle
{
public:
    LinkFocusStyle();

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;
};
