/*
 * Drives the tray popup TrayMenu2 through its row geometry, its placement on the screen, its
 * payment-software sub-menu, its six action rows and its painting. A test that needs the popup
 * open calls runPopup, which queues the test steps and then blocks in exec(). The steps therefore
 * run inside the popup's own loop and must end by hiding it, or by a click that closes it.
 * RowActions and BankActions build the actions the popup is handed. textArea and brightest read a
 * row's text brightness out of grabbed images to tell white rows from grey ones.
 */
#include "tests/support/TestSupport.h"
#include "app/TrayMenu2.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Runs the popup with exec() at pos; steps run once the popup's loop runs. A safety timer hides the
// popup so that a failing test cannot hang.
void runPopup(TrayMenu2& tray, const QPoint& pos, const std::function<void()>& steps)
{
    // The zero-delay timer fires only once exec() has started its loop, so the steps find the
    // popup shown.
    QTimer::singleShot(0, &tray, steps);
    // safety lives on this frame until exec() returns, so its lambda, which captures tray by
    // reference, can only fire while tray is in use.
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, &tray, [&tray] {
        ADD_FAILURE() << "popup still open";
        tray.hide();
    });
    safety.start(10000);
    // Blocks until the popup hides; the steps and the safety timer both run from inside this call.
    tray.exec(pos);
}

void sendMove(QWidget* w, const QPoint& pos)
{
    // sendEvent delivers at once, so the popup's hover state has changed by the time this returns.
    // No button held means this is a plain move, not a drag.
    QMouseEvent move(QEvent::MouseMove, pos, w->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

QPoint rowCentre(const TrayMenu2& tray, int row)
{
    // Only rows 0 to 6 give a valid rect; the first test shows -1 and 7 give an invalid one.
    return tray.itemToRect(row).center();
}

// The six row actions of the controller, made here with the controller's German texts.
struct RowActions
{
    QAction scanFile{"&Datei Scannen"};
    QAction setup{"&Einstellungen..."};
    QAction wizzard{"&Test Center"};
    QAction help{"&Hilfe"};
    QAction about{QString::fromUtf8("&Info über Dorvex")};
    QAction quit{"&Beenden"};

    // Row 0 is not set here: it belongs to the payment-software sub-menu that setBanksMenu hands
    // over.
    void handTo(TrayMenu2& tray)
    {
        tray.setAboutAction(&about);
        tray.setSetupAction(&setup);
        tray.setHelpAction(&help);
        tray.setWizzardAction(&wizzard);
        tray.setQuitAction(&quit);
        tray.setScanFromFileAction(&scanFile);
    }
    QAction* forRow(int row)
    {
        // Slot 0 is null because row 0 is the sub-menu row; rows 1 to 6 follow the painted order,
        // so forRow(6) is quit.
        QAction* rows[] = {nullptr, &scanFile, &setup, &wizzard, &help, &about, &quit};
        return rows[row];
    }
};

// The payment-software slots as the controller keeps them: checkable, exclusive, the unused ones invisible.
struct BankActions
{
    // A QActionGroup is exclusive by default, so checking one slot unchecks the others, as the
    // controller's slots behave.
    QActionGroup group{nullptr};
    // owned keeps the actions alive as long as this struct; list is the same actions in slot
    // order, the form setBanksMenu takes.
    std::vector<std::unique_ptr<QAction>> owned;
    QList<QAction*> list;

    // An empty name gives an invisible slot, so {"Alpha", "", "Gamma"} makes three actions with
    // the middle one hidden. checked = -1 leaves every slot unchecked.
    explicit BankActions(const QStringList& names, int checked = 0)
    {
        for (int i = 0; i < names.size(); ++i) {
            owned.emplace_back(new QAction(names[i]));
            QAction* a = owned.back().get();
            a->setCheckable(true);
            a->setVisible(!names[i].isEmpty());
            a->setChecked(i == checked);
            group.addAction(a);
            list << a;
        }
    }
};

// Where a row's text is painted, in the pixels of a grabbed image.
QRect textArea(const TrayMenu2& tray, int row, qreal dpr = 1)
{
    const QRect r = tray.itemToRect(row);
    const QRect area(tray.scaled(58), r.top(), tray.scaled(178), r.height());
    // itemToRect works in logical pixels while grab() images are in device pixels, so the corner
    // and the size are both scaled. At dpr 2, row 1's top of 181 (at scale 1) becomes 362.
    return QRect(area.topLeft() * dpr, area.size() * dpr);
}

QPoint screenTopLeft()
{
    // availableGeometry leaves out task bars and docks, so points offset from here lie on usable
    // screen.
    return QGuiApplication::primaryScreen()->availableGeometry().topLeft();
}

// The brightest pixel of a rectangle of an image.
int brightest(const QImage& img, const QRect& r)
{
    // qGray yields 0 to 255, and starting from 0 makes an empty rect report 0. The loops include
    // bottom() and right(), since QRect puts these on the last pixel inside.
    int best = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            best = qMax(best, qGray(img.pixel(x, y)));
    return best;
}

} // namespace

TEST(TrayMenu, PointsMapToRowsAtTheRowBorders)
{
    TrayMenu2 tray;
    // At scale 1, top is 141 and rows are 40 high. y 141 maps to no row, 142 to 180 to row 0, and
    // 181 starts row 1. Row 6 runs from 381 to 420, so 421 is below it.
    const int top = tray.scaled(141);
    const int rh = tray.scaled(40);
    struct Case
    {
        QPoint p;
        int row;
    } cases[] = {
        {{10, 0}, -1},                    // header
        {{10, top}, -1},                  // the line above row 0 belongs to no row
        {{10, top + 1}, 0},               //
        {{10, top + rh - 1}, 0},          //
        {{10, top + rh}, 1},              //
        {{10, top + 3 * rh + 5}, 3},      //
        {{10, tray.scaled(420)}, 6},      //
        {{10, tray.scaled(421)}, -1},     // below the last row
        {{-1, top + 5}, -1},              // left of the popup
        {{tray.width(), top + 5}, -1},    // right of the popup
        {{tray.width() - 1, top + 5}, 0}, //
        {{10, tray.height() + 10}, -1},   //
    };
    for (const Case& c : cases)
        EXPECT_EQ(tray.posToItem(c.p), c.row) << c.p.x() << "," << c.p.y();

    // The asserts check the popup is scaled(280) by scaled(440), and that itemToRect(r) starts at
    // top + r * rh across the full width.
    EXPECT_EQ(tray.size(), QSize(tray.scaled(280), tray.scaled(440)));
    EXPECT_EQ(tray.itemToRect(0), QRect(0, top, tray.scaled(280), rh));
    EXPECT_EQ(tray.itemToRect(6), QRect(0, top + 6 * rh, tray.scaled(280), rh));
    EXPECT_FALSE(tray.itemToRect(-1).isValid());
    EXPECT_FALSE(tray.itemToRect(7).isValid());
}

TEST(TrayMenu, OpensUpwardsNearTheBottomAndDownwardsNearTheTop)
{
    TrayMenu2 tray;
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    // m is the style's margin between a popup and the screen edge; every expected position below
    // is derived from it.
    const int m = tray.style()->pixelMetric(QStyle::PM_MenuDesktopFrameWidth, nullptr, &tray);
    const int w = tray.width();
    const int h = tray.height();
    // The popup, both margins and some slack must fit vertically, or the up and down cases cannot
    // be told apart.
    ASSERT_GT(avail.height(), h + 2 * m + 40) << "screen too small for this test";
    const int x0 = avail.left() + 50;
    struct Case
    {
        const char* what;
        QPoint pos;
        QPoint expected;
    } cases[] = {
        {"near the top", {x0, avail.top() + 10}, {x0, avail.top() + 10}},
        {"above the top", {x0, avail.top() - 30}, {x0, avail.top() + m}},
        {"near the bottom", {x0, avail.bottom() - 5}, {x0, avail.bottom() - 5 - m - h}},
        {"at the right edge", {avail.right() - 10, avail.top() + 10}, {avail.right() - m - w + 1, avail.top() + 10}},
    };
    // "near the bottom" cannot open downwards, so the popup goes above the point with its lower
    // edge m above it: y = bottom - 5 - m - h. "at the right edge" moves left until its right side
    // is m inside: x = right - m - w + 1. "above the top" is pushed down to top + m.
    for (const Case& c : cases)
        EXPECT_EQ(tray.optimalPosition(c.pos), c.expected) << c.what;
    // Low on a screen without room above: it stops at the top limit.
    const QPoint low(x0, avail.bottom() - h / 2);
    // Only a screen too short for the popup above this point reaches the top limit; on taller
    // screens the check is skipped.
    if (low.y() - m - h < avail.top() + m) {
        EXPECT_EQ(tray.optimalPosition(low), QPoint(x0, avail.top() + m));
    }

    // Right to left, the popup extends leftwards from the point: at left + w + 100 its left edge
    // lands at left + 100. At left + 10 it has no room leftwards and keeps the point's x.
    tray.setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(tray.optimalPosition({avail.left() + w + 100, avail.top() + 10}),
              QPoint(avail.left() + 100, avail.top() + 10));
    EXPECT_EQ(tray.optimalPosition({avail.left() + 10, avail.top() + 10}), QPoint(avail.left() + 10, avail.top() + 10));
}

// The sub-menu sits below row 0, is 230 wide and ends on a row border of the popup.
TEST(TrayMenu, SubMenuHeightFollowsTheNumberOfEntries)
{
    for (int n : {1, 3, 6}) {
        SCOPED_TRACE(n);
        QStringList names;
        for (int i = 0; i < n; ++i)
            names << QString("Bank %1").arg(i);
        BankActions banks(names);
        TrayMenu2 tray;
        tray.setBanksMenu(banks.list);

        const int rh = tray.scaled(40);
        // The content height is rounded up to the next multiple of rh. At scale 1, n = 1 gives 27,
        // so 40; n = 3 gives 75, so 80; n = 6 gives 147, so 160.
        const int expected = (tray.scaled(n * 24 + 3) + rh - 1) / rh * rh;
        // The literal heights hold only at scale 1; other scales change rh.
        if (rh == 40) {
            EXPECT_EQ(expected, n == 1 ? 40 : n == 3 ? 80 : 160);
        }

        QSize menuSize;
        QPoint menuPos;
        // -2 differs from both -1 and 0, so a lambda that never ran fails the check instead of
        // passing by chance.
        int openRowWhileShown = -2;
        runPopup(tray, screenTopLeft() + QPoint(20, 20), [&] {
            // Queued from the steps, this runs inside the sub-menu's own loop, which the click
            // below starts and which holds that click until the sub-menu hides.
            QTimer::singleShot(0, [&] {
                QMenu* menu = tray.banksMenu();
                EXPECT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 5000));
                menuSize = menu->size();
                menuPos = menu->pos();
                openRowWhileShown = tray.openRow();
                menu->hide();
            });
            QTest::mouseClick(&tray, Qt::LeftButton, {}, rowCentre(tray, 0));
            EXPECT_TRUE(tray.isVisible()); // closing the sub-menu leaves the popup open
            EXPECT_EQ(tray.openRow(), -1);
            tray.hide();
        });
        EXPECT_EQ(menuSize, QSize(tray.scaled(230), expected));
        // The sub-menu opens scaled(25) in from the popup's left edge, on row 0's bottom pixel
        // line.
        EXPECT_EQ(menuPos, tray.mapToGlobal(QPoint(tray.scaled(25), tray.itemToRect(0).bottom())));
        EXPECT_EQ(openRowWhileShown, 0);
    }
}

// Choosing an entry switches the payment software, the popup stays open and row 0 follows.
TEST(TrayMenu, ChoosingAPaymentSoftwareKeepsThePopupOpen)
{
    BankActions banks({"Alpha", "", "Gamma"}, 0); // the middle slot is empty, so invisible
    QSignalSpy alpha(banks.list[0], &QAction::triggered);
    QSignalSpy gamma(banks.list[2], &QAction::triggered);
    TrayMenu2 tray;
    tray.setBanksMenu(banks.list);
    EXPECT_EQ(tray.rowText(0), "Alpha");
    // The hidden slot is left out, so the menu has two entries. The second keeps slot index 2 as
    // its data, which is how a choice maps back to banks.list[2].
    ASSERT_EQ(tray.banksMenu()->actions().size(), 2);
    EXPECT_EQ(tray.banksMenu()->actions()[1]->data().toInt(), 2);

    bool stillOpen = false;
    runPopup(tray, screenTopLeft() + QPoint(20, 20), [&] {
        QTimer::singleShot(0, [&] {
            QMenu* menu = tray.banksMenu();
            EXPECT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 5000));
            QAction* entry = menu->actions().value(1);
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->text(), "Gamma");
            // Clicked from inside the sub-menu's loop, the same way as in the height test above.
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        });
        QTest::mouseClick(&tray, Qt::LeftButton, {}, rowCentre(tray, 0));
        // Read before hiding, to show that the choice itself left the popup open.
        stillOpen = tray.isVisible();
        tray.hide();
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(alpha.count(), 0);
    EXPECT_EQ(gamma.count(), 1);
    EXPECT_TRUE(banks.list[2]->isChecked());
    EXPECT_EQ(tray.rowText(0), "Gamma");
    ASSERT_EQ(tray.banksMenu()->actions().size(), 2);
    // The sub-menu's check marks follow the group's new choice.
    EXPECT_FALSE(tray.banksMenu()->actions()[0]->isChecked());
    EXPECT_TRUE(tray.banksMenu()->actions()[1]->isChecked());
}

TEST(TrayMenu, LongPaymentSoftwareNamesAreElided)
{
    const QString longName = "Zahlungsverkehr Treuhand Buchhaltung Ostschweiz Premium Edition 2026";
    BankActions banks({longName, "Kurz"}, 0);
    TrayMenu2 tray;
    tray.setBanksMenu(banks.list);
    const QString entry = tray.banksMenu()->actions()[0]->text();
    // U+2026 is the ellipsis that Qt's elision appends. The menu entry is elided to scaled(188) in
    // the menu font, and row 0 stores that elided text.
    EXPECT_TRUE(entry.endsWith(QChar(0x2026))) << entry.toStdString();
    EXPECT_LE(QFontMetrics(tray.banksMenu()->font()).horizontalAdvance(entry), tray.scaled(188));
    EXPECT_EQ(tray.banksMenu()->actions()[1]->text(), "Kurz");
    EXPECT_EQ(tray.rowText(0), entry);

    runPopup(tray, screenTopLeft() + QPoint(20, 20), [&] {
        // Painting elides again, against the text column's scaled(178) in the popup's own font.
        const QString painted = tray.paintedRowText(0);
        EXPECT_TRUE(painted.endsWith(QChar(0x2026))) << painted.toStdString();
        EXPECT_LE(tray.fontMetrics().horizontalAdvance(painted), tray.scaled(178));
        tray.hide();
    });
}

// Each row runs its own action, closes the popup and ends exec(); the "&" marks are not shown.
TEST(TrayMenu, RowsTriggerTheirActions)
{
    // Fresh actions, spies and popup for each row, so the counts reflect only that row's click.
    for (int row = 1; row <= 6; ++row) {
        SCOPED_TRACE(row);
        RowActions actions;
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (int r = 1; r <= 6; ++r)
            spies.emplace_back(new QSignalSpy(actions.forRow(r), &QAction::triggered));
        TrayMenu2 tray;
        actions.handTo(tray);
        QString shownText;
        runPopup(tray, screenTopLeft() + QPoint(20, 20), [&] {
            shownText = tray.rowText(row);
            // The click closes the popup and ends exec(), so these steps need no hide().
            QTest::mouseClick(&tray, Qt::LeftButton, {}, rowCentre(tray, row));
        });
        EXPECT_FALSE(tray.isVisible());
        // The shown text drops the mnemonic marks, e.g. "&Hilfe" shows without its "&".
        EXPECT_EQ(shownText, actions.forRow(row)->text().remove('&'));
        for (int r = 1; r <= 6; ++r)
            EXPECT_EQ(spies[r - 1]->count(), r == row ? 1 : 0) << "action of row " << r;
    }
}

// A disabled action belongs to a busy controller: the popup closes but starts nothing.
TEST(TrayMenu, DisabledActionIsNotTriggered)
{
    RowActions actions;
    actions.quit.setEnabled(false);
    actions.scanFile.setEnabled(false);
    QSignalSpy quit(&actions.quit, &QAction::triggered);
    QSignalSpy scanFile(&actions.scanFile, &QAction::triggered);
    // Rows 6 and 1 hold the two disabled actions; the same actions go to a fresh popup each round.
    for (int row : {6, 1}) {
        TrayMenu2 tray;
        actions.handTo(tray);
        runPopup(tray, screenTopLeft() + QPoint(20, 20),
                 [&] { QTest::mouseClick(&tray, Qt::LeftButton, {}, rowCentre(tray, row)); });
        EXPECT_FALSE(tray.isVisible()) << row;
    }
    EXPECT_EQ(quit.count(), 0);
    EXPECT_EQ(scanFile.count(), 0);
}

// While a dialog of the controller is open the popup is disabled: grey rows, clicks do nothing.
TEST(TrayMenu, DisabledPopupIsGreyAndIgnoresClicks)
{
    RowActions actions;
    QSignalSpy setup(&actions.setup, &QAction::triggered);
    TrayMenu2 tray;
    actions.handTo(tray);
    QImage enabledShot, disabledShot;
    bool openAfterClick = false;
    runPopup(tray, screenTopLeft() + QPoint(20, 20), [&] {
        enabledShot = tray.grab().toImage();
        // Disabled while shown; grab() repaints, so the second image shows the disabled colours.
        tray.setEnabled(false);
        disabledShot = tray.grab().toImage();
        QTest::mouseClick(&tray, Qt::LeftButton, {}, rowCentre(tray, 2));
        // Clicks are ignored, so the popup is still open and the steps must hide it.
        openAfterClick = tray.isVisible();
        tray.hide();
    });
    EXPECT_TRUE(openAfterClick);
    EXPECT_EQ(setup.count(), 0);

    const qreal dpr = enabledShot.devicePixelRatio();
    for (int row = 1; row <= 6; ++row) {
        // On the 0 to 255 grey scale, above 240 counts as white text and below 200 as grey text.
        EXPECT_GT(brightest(enabledShot, textArea(tray, row, dpr)), 240) << "white text in row " << row;
        EXPECT_LT(brightest(disabledShot, textArea(tray, row, dpr)), 200) << "grey text in row " << row;
    }
}

TEST(TrayMenu, WithoutScanFromFileActionRowOneReadsTodoAndIsGrey)
{
    RowActions actions;
    TrayMenu2 tray;
    actions.handTo(tray);
    // Clearing after handTo replaces the scan action that handTo set.
    tray.setScanFromFileAction(nullptr);
    QImage shot;
    QString rowOne;
    runPopup(tray, screenTopLeft() + QPoint(20, 20), [&] {
        rowOne = tray.rowText(1);
        // Hovering is the strongest highlight; the row must stay grey even then.
        sendMove(&tray, rowCentre(tray, 1)); // even highlighted it stays grey
        EXPECT_EQ(tray.hoveredRow(), 1);
        shot = tray.grab().toImage();
        tray.hide();
    });
    EXPECT_EQ(rowOne, "TODO");
    EXPECT_LT(brightest(shot, textArea(tray, 1, shot.devicePixelRatio())), 200);
}

// Hovering highlights a row in the accent colour; pressing fills it.
TEST(TrayMenu, HoveredAndPressedRowsArePainted)
{
    RowActions actions;
    TrayMenu2 tray;
    actions.handTo(tray);
    QImage hovered, pressed;
    runPopup(tray, screenTopLeft() + QPoint(20, 20), [&] {
        sendMove(&tray, rowCentre(tray, 3));
        hovered = tray.grab().toImage();
        // A press without release triggers nothing.
        QTest::mousePress(&tray, Qt::LeftButton, {}, rowCentre(tray, 3));
        pressed = tray.grab().toImage();
        // (5, 5) lies in the header, outside every row, so hover and press both clear and no
        // release can trigger row 3.
        sendMove(&tray, QPoint(5, 5)); // leaving the row drops the press
        EXPECT_EQ(tray.hoveredRow(), -1);
        tray.hide();
    });
    const QRect row = tray.itemToRect(3);
    const QPoint corner(row.left() + 2, row.top() + 2);
    // A hovered row keeps a black background; only a pressed one is filled.
    EXPECT_EQ(hovered.pixelColor(corner), QColor(Qt::black));
    EXPECT_EQ(pressed.pixelColor(corner), QColor("#3D3B3C"));
    bool accent = false;
    const QRect text = textArea(tray, 3);
    // The search stops at the first accent pixel anywhere in row 3's text column.
    for (int y = text.top(); y <= text.bottom() && !accent; ++y)
        for (int x = text.left(); x <= text.right() && !accent; ++x)
            accent = hovered.pixelColor(x, y) == QColor("#ffa814");
    EXPECT_TRUE(accent);
    // y = top + 7 rows + 3 lies just below row 6 (424 at scale 1), where the background stays
    // black.
    EXPECT_EQ(hovered.pixelColor(3, tray.scaled(141) + tray.scaled(40) * 7 + 3), QColor(Qt::black));
}

TEST(TrayMenu, PressOutsideOrEscapeClosesThePopup)
{
    RowActions actions;
    TrayMenu2 tray;
    actions.handTo(tray);
    runPopup(tray, screenTopLeft() + QPoint(20, 20),
             [&] { QTest::mouseClick(&tray, Qt::LeftButton, {}, QPoint(-5, tray.height() / 2)); });
    EXPECT_FALSE(tray.isVisible());
    // The same popup is reused for the second run.
    runPopup(tray, screenTopLeft() + QPoint(20, 20), [&] { QTest::keyClick(&tray, Qt::Key_Escape); });
    EXPECT_FALSE(tray.isVisible());
}

// Deleting the popup while it runs ends exec() without touching the deleted popup.
TEST(TrayMenu, DeletingThePopupEndsExec)
{
    auto* tray = new TrayMenu2;
    // The deletion runs inside exec()'s loop; reaching SUCCEED shows exec() returned.
    QTimer::singleShot(0, [tray] { delete tray; });
    tray->exec(screenTopLeft() + QPoint(20, 20));
    SUCCEED();
}

// With no payment software chosen, row 0 shows its placeholder in grey and a click on it opens no
// sub-menu: there is nothing to choose from.
TEST(TrayMenu, NoPaymentSoftwareShowsThePlaceholderAndNoSubMenu)
{
    RowActions actions;
    BankActions banks({"", "", ""}, -1);
    TrayMenu2 tray;
    actions.handTo(tray);
    tray.setBanksMenu(banks.list);
    // With every slot hidden, the sub-menu has no entries.
    EXPECT_TRUE(tray.banksMenu()->isEmpty());
    EXPECT_EQ(tray.rowText(0), "");
    EXPECT_EQ(tray.paintedRowText(0), TrayMenu2::placeholderText());
    EXPECT_EQ(TrayMenu2::placeholderText(), QString::fromUtf8("Keine Auswahl"));

    QImage shot;
    bool subMenuSeen = false;
    runPopup(tray, screenTopLeft() + QPoint(20, 20), [&] {
        QTimer watch;
        // Polled every 5 ms during the click and the wait, so even a briefly shown sub-menu is
        // caught.
        QObject::connect(&watch, &QTimer::timeout, [&] { subMenuSeen |= tray.banksMenu()->isVisible(); });
        watch.start(5);
        QTest::mouseClick(&tray, Qt::LeftButton, {}, rowCentre(tray, 0));
        // Gives a queued sub-menu 100 ms in which to show.
        QTest::qWait(100);
        EXPECT_EQ(tray.openRow(), -1);
        EXPECT_TRUE(tray.isVisible());
        // Moves the hover to row 6, so row 0's placeholder is grabbed in its plain colour.
        sendMove(&tray, tray.itemToRect(6).center());
        shot = tray.grab().toImage();
        tray.hide();
    });
    EXPECT_FALSE(subMenuSeen);
    const QRect placeholder = textArea(tray, 0, shot.devicePixelRatio());
    // Above 60 means something is drawn; below 200 means it is grey.
    EXPECT_GT(brightest(shot, placeholder), 60);  // drawn
    EXPECT_LT(brightest(shot, placeholder), 200); // greyed
    // Naming the image by logical DPI keeps runs at different scales from overwriting each other.
    shot.save(testsupport::artifactsDir() +
              QStringLiteral("/tray_no_payment_software_%1dpi.png").arg(tray.logicalDpiY()));
}
