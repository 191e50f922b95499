#pragma once
// A one-line label for a value read from a slip. It asks for the room of its whole text but makes do
// with less: where its page has no more room the text is cut short with "…", so a long value never makes
// the page wider than its dialog. text() keeps the whole value.
#include <QLabel>

class ElidingLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidingLabel(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    // The text as it is painted at the label's present width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
