#pragma once
// A label whose links open with the desktop and are Tab stops. Tab walks through its links one by one
// and Return opens the one it stands on; coming in with Tab (or Shift+Tab) it stands on the first (or
// last) link at once, so the label never holds the focus with no link to open. The style sheet rings
// it by its property "link" while it has the focus; the application's style marks the link itself.
#include <QLabel>

class LinkLabel : public QLabel
{
public:
    LinkLabel(const QString& html, QWidget* parent);

protected:
    void focusInEvent(QFocusEvent* event) override;
};
