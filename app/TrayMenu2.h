#pragma once
// The popup that opens from the tray icon: a black panel with a header picture and seven rows (the
// active payment software with its sub-menu, then scan from a file, settings, test center, help, about
// and quit). It replaces a plain menu so that it can carry our own look; the controller hands it the
// actions before every opening and runs it with exec().
#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

class QAction;
class QEventLoop;
class QMenu;

class TrayMenu2 : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kRowCount = 7;

    explicit TrayMenu2(QWidget* parent = nullptr);
    ~TrayMenu2() override;

    // Shows the popup at optimalPosition(pos) and returns once it hides.
    void exec(const QPoint& pos);

    // Rebuilds the payment-software sub-menu from the controller's actions and row 0's text.
    void setBanksMenu(const QList<QAction*>& actions);
    void setAboutAction(QAction* action) { d_aboutAction = action; }
    void setSetupAction(QAction* action) { d_setupAction = action; }
    void setHelpAction(QAction* action) { d_helpAction = action; }
    void setWizzardAction(QAction* action) { d_wizzardAction = action; }
    void setQuitAction(QAction* action) { d_quitAction = action; }
    void setScanFromFileAction(QAction* action) { d_scanFromFileAction = action; }
    // The popup offers no mode choice; kept so the controller can hand over its mode actions.
    void setModeMenu(const QList<QAction*>&) {}

    // The top-left corner that keeps the popup on the screen that holds pos.
    QPoint optimalPosition(const QPoint& pos) const;
    // The row under a point of the popup, -1 for none.
    int posToItem(const QPoint& p) const;
    // A row's rectangle; an invalid rectangle for rows outside 0..6.
    QRect itemToRect(int row) const;
    // Styles, sizes and runs a sub-menu below the hovered row; the chosen action or null.
    QAction* execMenu(QMenu* menu, signed char row);
    // Row text = text of the first checked action of menu, or empty.
    void updateText(QMenu* menu, unsigned char row);
    // Row text = text without its "&" mnemonics.
    void updateText(unsigned char row, QString text);

    // A base length at the screen's scale: lengths grow with the logical dpi above 96, never shrink.
    int scaled(int v) const;

    QString rowText(int row) const { return row >= 0 && row < kRowCount ? d_texts[row] : QString(); }
    // What row 0 shows, greyed, while no payment software is chosen.
    static QString placeholderText();
    // The row text as painted: elided at the right to the text column's width.
    QString paintedRowText(int row) const;
    int hoveredRow() const { return d_hovered; }
    int openRow() const { return d_openRow; }
    QMenu* banksMenu() const { return d_banksMenu; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QAction* rowAction(int row) const;
    bool scanFromFileUsable() const;
    bool showsPlaceholder(int row) const;

    QString d_texts[kRowCount];
    signed char d_hovered = -1;
    bool d_pressed = false;
    signed char d_openRow = -1;
    QMenu* d_banksMenu = nullptr;
    QMenu* d_modeMenu = nullptr; // never filled
    QEventLoop* d_loop = nullptr;
    QList<QAction*> d_bankActions;
    // Not owned: the controller's actions, which outlive the popup.
    QAction* d_aboutAction = nullptr;
    QAction* d_setupAction = nullptr;
    QAction* d_helpAction = nullptr;
    QAction* d_wizzardAction = nullptr;
    QAction* d_quitAction = nullptr;
    QAction* d_scanFromFileAction = nullptr;
};
