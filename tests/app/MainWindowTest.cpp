#include "app/dialogs/MainWindow.h"
#include "app/dialogs/PageScrollArea.h"

#include <QApplication>
#include <QDate>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A dialog built on the frame the way the real ones are: pages first, one bar last.
class TwoPages : public MainWindow
{
public:
    enum Bar
    {
        OkCancel,
        CloseOnly,
        CloseAndExtra
    };

    explicit TwoPages(Bar bar) : MainWindow(nullptr)
    {
        QWidget* first = createTab("Eins");
        auto* box = new QVBoxLayout(first);
        box->addWidget(new QLabel("Erste Seite", first));
        createTab("Zwei");
        setCurrentTab(1);
        switch (bar) {
        case OkCancel:
            addOkCancelButtons();
            break;
        case CloseOnly:
            addCloseButton({});
            break;
        case CloseAndExtra:
            d_extra = new QPushButton("Extra");
            connect(d_extra, &QPushButton::clicked, this, [this] { ++d_extraClicks; });
            addCloseButton({d_extra});
            break;
        }
    }

    QPushButton* d_extra = nullptr;
    int d_extraClicks = 0;
};

QPushButton* buttonNamed(QWidget& dlg, const QString& text)
{
    for (QPushButton* b : dlg.findChildren<QPushButton*>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

QFrame* barOf(QWidget& dlg)
{
    for (QFrame* f : dlg.findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (f->layout() != nullptr && qobject_cast<QHBoxLayout*>(f->layout()))
            return f;
    }
    return nullptr;
}

} // namespace

TEST(MainWindow, ScaleNeverShrinks)
{
    const struct
    {
        int dpi;
        float scale;
    } cases[] = {{72, 1.0f}, {96, 1.0f}, {120, 1.25f}, {144, 1.5f}, {192, 2.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(MainWindow::scaleFor(c.dpi), c.scale) << c.dpi;
    EXPECT_EQ(MainWindow::scaled(30, 1.25f), 38); // 37.5 rounds up
    EXPECT_EQ(MainWindow::scaled(450, 2.0f), 900);
}

// Size, place and the fixed positions of the tab widget and the bar, on whatever screen the test has
// (the offscreen screen is smaller than the frame, so it also covers the clamped size).
TEST(MainWindow, GeometryFollowsScaleAndScreen)
{
    TwoPages dlg(TwoPages::OkCancel);
    const float s = MainWindow::scaleFor(dlg.logicalDpiY());
    EXPECT_FLOAT_EQ(dlg.scale(), s);
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    const int w = std::min(avail.width(), MainWindow::scaled(1140, s));
    const int h = std::min(avail.height(), MainWindow::scaled(900, s));

    EXPECT_TRUE(dlg.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(dlg.minimumSize(), QSize(w, h));
    EXPECT_EQ(dlg.maximumSize(), QSize(w, h));
    EXPECT_EQ(dlg.pos(), QPoint(avail.left() + (avail.width() - w) / 2, avail.top() + (avail.height() - h) / 2));

    // On a screen lower than the frame the bar moves up above the footer and the tabs end above it.
    const int barTop = std::min(MainWindow::scaled(640, s), h - MainWindow::scaled(60 + 70, s));
    QTabWidget* tabs = dlg.findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->geometry(),
              QRect(MainWindow::scaled(40, s), MainWindow::scaled(190, s), w - MainWindow::scaled(80, s),
                    std::min(MainWindow::scaled(450, s), barTop - MainWindow::scaled(190, s))));
    EXPECT_EQ(dlg.tabWidth(), w - MainWindow::scaled(80, s));
    EXPECT_EQ(tabs->font().weight(), 63);
    EXPECT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), "Eins");
    EXPECT_EQ(tabs->currentIndex(), 1);
    // Each page is a white frame, held by the area that scrolls it where the dialog is too low.
    auto* area = qobject_cast<PageScrollArea*>(tabs->widget(0));
    ASSERT_NE(area, nullptr);
    EXPECT_NE(qobject_cast<QFrame*>(area->widget()), nullptr);

    QFrame* bar = barOf(dlg);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->geometry(),
              QRect(MainWindow::scaled(40, s), barTop, w - MainWindow::scaled(80, s), MainWindow::scaled(70, s)));
    EXPECT_LE(bar->geometry().bottom(), h - MainWindow::scaled(60, s) - 1);
}

TEST(MainWindow, OkCancelBar)
{
    TwoPages dlg(TwoPages::OkCancel);
    QPushButton* ok = buttonNamed(dlg, "OK");
    QPushButton* cancel = buttonNamed(dlg, "Cancel");
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(cancel, nullptr);
    EXPECT_TRUE(ok->isDefault());
    EXPECT_FALSE(cancel->isDefault());
    EXPECT_TRUE(cancel->property("closeButton").toBool());
    EXPECT_FALSE(ok->property("closeButton").toBool());
    EXPECT_EQ(ok->font().weight(), 63);
    EXPECT_EQ(ok->font().pointSize(), dlg.font().pointSize() + 1);
    dlg.show();
    EXPECT_LT(cancel->geometry().right(), ok->geometry().left()); // Cancel left, OK right
}

TEST(MainWindow, CloseBarKeepsTheCallersButtons)
{
    TwoPages plain(TwoPages::CloseOnly);
    EXPECT_EQ(plain.findChildren<QPushButton*>().size(), 1);
    QPushButton* close = buttonNamed(plain, "Close");
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(close->isDefault());
    EXPECT_TRUE(close->property("closeButton").toBool());
    plain.show();
    EXPECT_LT(close->geometry().center().x(), barOf(plain)->width() / 2);

    TwoPages extra(TwoPages::CloseAndExtra);
    extra.show();
    EXPECT_EQ(extra.d_extra->parentWidget(), barOf(extra));
    EXPECT_EQ(extra.d_extra->font().weight(), 63);
    EXPECT_GT(extra.d_extra->geometry().left(), buttonNamed(extra, "Close")->geometry().right());
    extra.d_extra->click();
    EXPECT_EQ(extra.d_extraClicks, 1);
    EXPECT_TRUE(extra.isVisible());
}

TEST(MainWindow, ButtonsAndKeysDecideTheResult)
{
    const struct
    {
        const char* name;
        TwoPages::Bar bar;
        std::function<void(MainWindow&)> act;
        int expected;
    } cases[] = {
        {"OK", TwoPages::OkCancel, [](MainWindow& d) { buttonNamed(d, "OK")->click(); }, QDialog::Accepted},
        {"Return", TwoPages::OkCancel, [](MainWindow& d) { QTest::keyClick(&d, Qt::Key_Return); }, QDialog::Accepted},
        {"Cancel", TwoPages::OkCancel, [](MainWindow& d) { buttonNamed(d, "Cancel")->click(); }, QDialog::Rejected},
        {"Close", TwoPages::CloseOnly, [](MainWindow& d) { buttonNamed(d, "Close")->click(); }, QDialog::Rejected},
        {"Ctrl+W", TwoPages::OkCancel, [](MainWindow& d) { QTest::keyClick(&d, Qt::Key_W, Qt::ControlModifier); },
         QDialog::Rejected},
        {"Escape", TwoPages::CloseOnly, [](MainWindow& d) { QTest::keyClick(&d, Qt::Key_Escape); }, QDialog::Rejected},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TwoPages dlg(c.bar);
        QTimer::singleShot(0, &dlg, [&] {
            QApplication::setActiveWindow(&dlg); // shortcuts go to the active window
            c.act(dlg);
        });
        QTimer::singleShot(2000, &dlg, [&] { dlg.done(-1); });
        EXPECT_EQ(dlg.exec(), c.expected);
    }
}

// The painted header and footer: logos at their places, a black strip with the notice at the bottom.
TEST(MainWindow, PaintsLogosAndFooter)
{
    TwoPages dlg(TwoPages::CloseOnly);
    dlg.setStyleSheet("QDialog { background: black; }");
    const QImage shot = dlg.grab().toImage();
    const float s = dlg.scale();
    const int footerTop = dlg.height() - MainWindow::scaled(60, s);

    // The product logo is orange where it starts; the footer is black across the whole width.
    const QColor logo = shot.pixelColor(MainWindow::scaled(55 + 20, s), MainWindow::scaled(50 + 20, s));
    EXPECT_GT(logo.red(), 200);
    EXPECT_GT(logo.green(), 100);
    EXPECT_LT(logo.blue(), 100);
    // On a screen lower than the frame the tab widget reaches into the footer and covers it there.
    auto covered = [&](int x) {
        for (QWidget* child : dlg.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!child->isHidden() && child->geometry().contains(x, footerTop))
                return true;
        }
        return false;
    };
    int white = 0;
    for (int x = 0; x < shot.width(); ++x) {
        if (covered(x))
            continue;
        EXPECT_EQ(shot.pixelColor(x, footerTop).rgb(), QColor(Qt::black).rgb()) << x;
        for (int y = footerTop; y < shot.height(); ++y)
            white += shot.pixelColor(x, y).lightness() > 200;
    }
    if (!covered(dlg.width() / 2)) {
        EXPECT_GT(white, 50); // the notice
    }

    const QString notice = MainWindow::footerNotice(2031);
    EXPECT_TRUE(notice.contains("2031"));
    EXPECT_TRUE(notice.contains(QCoreApplication::applicationName()));
    EXPECT_FALSE(notice.contains("%"));
}

namespace {

// A page of one short and one tall kind: a label, or a column of fields taller than any screen's room.
class PageOfFields : public MainWindow
{
public:
    explicit PageOfFields(int fields) : MainWindow(nullptr)
    {
        d_page = createTab("Felder");
        auto* box = new QVBoxLayout(d_page);
        box->addWidget(new QLabel("Oben", d_page));
        for (int i = 0; i < fields; ++i) {
            d_fields << new QLineEdit(QString::number(i + 1), d_page);
            box->addWidget(d_fields.last());
        }
        box->addStretch();
        addOkCancelButtons();
    }

    QWidget* d_page;
    QList<QLineEdit*> d_fields;
};

// Where a control of the page shows inside the area's viewport.
QRect shownRect(PageScrollArea* area, QWidget* control)
{
    return QRect(control->mapTo(area->viewport(), QPoint(0, 0)), control->size());
}

} // namespace

// A page taller than the room the frame leaves it keeps its controls at their own size and scrolls; the
// focus, however it arrives (Tab from the bar, a click, a program), scrolls its control into view. A
// short page fills its room with no scroll bar.
TEST(MainWindow, PagesScrollRatherThanSqueeze)
{
    PageOfFields tall(40);
    tall.show();
    tall.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tall));
    auto* area = qobject_cast<PageScrollArea*>(tall.findChild<QTabWidget*>()->currentWidget());
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->focusPolicy(), Qt::NoFocus); // no Tab stop without a mark
    EXPECT_TRUE(area->verticalScrollBar()->isVisible());
    EXPECT_GE(tall.d_page->height(), tall.d_page->layout()->minimumSize().height());
    for (QLineEdit* field : tall.d_fields)
        EXPECT_EQ(field->height(), field->sizeHint().height()) << field->text().toStdString();

    const QRect room = area->viewport()->rect();
    for (QLineEdit* field : {tall.d_fields.last(), tall.d_fields.first(), tall.d_fields[20]}) {
        SCOPED_TRACE(field->text().toStdString());
        field->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        EXPECT_TRUE(field->hasFocus());
        EXPECT_TRUE(room.contains(shownRect(area, field))) << area->verticalScrollBar()->value();
    }
    // Shift+Tab from the bar's first button walks back onto the page, to its last field.
    QPushButton* cancel = buttonNamed(tall, "Cancel");
    cancel->setFocus(Qt::TabFocusReason);
    QTest::keyClick(cancel, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), tall.d_fields.last());
    EXPECT_TRUE(room.contains(shownRect(area, tall.d_fields.last())));

    PageOfFields low(1);
    low.show();
    auto* lowArea = qobject_cast<PageScrollArea*>(low.findChild<QTabWidget*>()->currentWidget());
    ASSERT_NE(lowArea, nullptr);
    EXPECT_FALSE(lowArea->verticalScrollBar()->isVisible());
    EXPECT_FALSE(lowArea->horizontalScrollBar()->isVisible());
    EXPECT_EQ(low.d_page->size(), lowArea->viewport()->size());
}
