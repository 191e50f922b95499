/*
 * Builds the frame that the large dialogs derive from, and paints its header and footer. The
 * constructor fixes and centres the window and places the tab widget by scaled coordinates.
 * Derived constructors add their pages with createTab. Each button bar is also placed by
 * coordinates, between the tabs and the footer. Every length goes through scaled(), so d_scale
 * must be known before any of them is computed.
 */
#include "MainWindow.h"

#include "PageScrollArea.h"

#include <QCoreApplication>
#include <QDate>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QStyleOption>
#include <QTabWidget>
#include <QVariant>
#include <algorithm>

namespace {

const char* const kProductLogo = ":/Dorvex/images/product_logo_128.png";
const char* const kMakerLogo = ":/Dorvex/images/logo-tramundo.png";

// Design lengths are in pixels at 96 dpi; at 144 dpi the scale is 1.5, and kWidth 1140 becomes
// 1710.
const int kWidth = 1140;
const int kHeight = 900;
const int kSideMargin = 40;
const int kTabsTop = 190;
const int kTabsHeight = 450;
const int kBarTop = 640;
const int kBarHeight = 70;
const int kButtonSpacing = 20;
const int kFooterHeight = 60;

QFont demiBold(QFont font)
{
    font.setWeight(63);
    return font;
}

} // namespace

// d_scale is set in the initialiser list because every scaled() call in the body reads it.
MainWindow::MainWindow(QWidget* parent) : QDialog(parent), d_tabs(nullptr), d_scale(scaleFor(logicalDpiY()))
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);

    // A screen smaller than the frame gets a dialog of its own size; the pages keep their places.
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    // For example, 1366x728 of free screen at 96 dpi gives a 1140x728 dialog, placed (1366 - 1140)
    // / 2 = 113 pixels from the left of the free area.
    const int w = std::min(avail.width(), scaled(kWidth));
    const int h = std::min(avail.height(), scaled(kHeight));
    setFixedSize(w, h);
    move(avail.left() + (avail.width() - w) / 2, avail.top() + (avail.height() - h) / 2);

    // Without a title bar the window has no close control of its own.
    auto* closeShortcut = new QShortcut(QKeySequence(tr("CTRL+W")), this);
    closeShortcut->setContext(Qt::WindowShortcut);
    connect(closeShortcut, &QShortcut::activated, this, &QWidget::close);

    d_tabs = new QTabWidget(this);
    // At that height of 728, barTop() is 598, so the tabs get 598 - 190 = 408 pixels rather than
    // 450 and end where the bar begins.
    const int tabsHeight = std::min(scaled(kTabsHeight), barTop() - scaled(kTabsTop));
    d_tabs->setGeometry(scaled(kSideMargin), scaled(kTabsTop), w - scaled(2 * kSideMargin), tabsHeight);
    d_tabs->setFont(demiBold(font()));
}

float MainWindow::scaleFor(int logicalDpi)
{
    // Below 96 dpi the factor stays 1; 120 dpi gives 1.25.
    return std::max(1.0f, logicalDpi / 96.0f);
}

QWidget* MainWindow::createTab(const QString& title)
{
    auto* page = new QFrame(this);
    // On a screen too low for the frame's design the page scrolls rather than squeezing its controls.
    d_tabs->addTab(new PageScrollArea(page, scaled(s_paneMargin), this), title);
    return page;
}

bool MainWindow::bringIntoView(QWidget* first, QWidget* last)
{
    // Walks up from first to the nearest PageScrollArea and returns false when first lies on no
    // such page; showPart itself checks that last is on the same page.
    for (QWidget* w = first; w != nullptr; w = w->parentWidget()) {
        if (auto* area = qobject_cast<PageScrollArea*>(w))
            return area->showPart(first, last);
    }
    return false;
}

void MainWindow::setCurrentTab(int index)
{
    d_tabs->setCurrentIndex(index);
}

int MainWindow::tabWidth() const
{
    return d_tabs->width();
}

int MainWindow::barTop() const
{
    // For example, a height of 728 gives min(640, 728 - 60 - 70) = 598.
    return std::min(scaled(kBarTop), height() - scaled(kFooterHeight) - scaled(kBarHeight));
}

QHBoxLayout* MainWindow::buttonBar()
{
    // The bar is placed by coordinates, not by a layout of the window, and its width is read from
    // width() once, when it is built.
    auto* bar = new QFrame(this);
    bar->setGeometry(scaled(kSideMargin), barTop(), width() - scaled(2 * kSideMargin), scaled(kBarHeight));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(scaled(kButtonSpacing));
    return row;
}

QPushButton* MainWindow::barButton(const QString& text)
{
    auto* button = new QPushButton(text, this);
    QFont f = demiBold(font());
    f.setPointSize(font().pointSize() + 1);
    button->setFont(f);
    return button;
}

void MainWindow::addOkCancelButtons()
{
    QHBoxLayout* row = buttonBar();
    QPushButton* cancel = barButton(tr("Cancel"));
    QPushButton* ok = barButton(tr("OK"));
    // The style sheet draws a button with this property as the secondary, white one.
    cancel->setProperty("closeButton", true);
    // The default button is the one Return triggers.
    ok->setDefault(true);

    // The outer spacing lines the first and last buttons up with the page margin.
    row->addSpacing(scaled(s_paneMargin));
    row->addWidget(cancel);
    row->addStretch();
    row->addWidget(ok);
    row->addSpacing(scaled(s_paneMargin));

    connect(ok, &QPushButton::clicked, this, &MainWindow::onAccepted);
    connect(cancel, &QPushButton::clicked, this, &MainWindow::onCanceled);
}

QPushButton* MainWindow::addCloseButton(const QList<QPushButton*>& extra)
{
    QHBoxLayout* row = buttonBar();
    QPushButton* close = barButton(tr("Close"));
    close->setDefault(true);
    close->setProperty("closeButton", true);

    row->addSpacing(scaled(s_paneMargin));
    row->addWidget(close);
    row->addStretch();
    QFont f = close->font();
    // Extra buttons get the Close button's font, so that the whole bar looks alike.
    for (QPushButton* button : extra) {
        button->setFont(f);
        row->addWidget(button); // re-parents it into the bar; its connections stay the caller's
    }
    row->addSpacing(scaled(s_paneMargin));

    connect(close, &QPushButton::clicked, this, &MainWindow::onCanceled);
    return close;
}

void MainWindow::onAccepted()
{
    // The slot is virtual, so the member pointer connected above still calls a derived dialog's
    // override.
    accept();
}

void MainWindow::onCanceled()
{
    reject();
}

QString MainWindow::footerNotice(int year)
{
    // %1 takes the year and %2 the application's name, so a translation may put them in either
    // order.
    return tr("%2 \u00a9 %1 TRAMUNDO AG. Alle Rechte vorbehalten.").arg(year).arg(QCoreApplication::applicationName());
}

void MainWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The style sheet's background first, so the header is painted over it.
    QStyleOption opt;
    opt.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &opt, &p, this);

    // Antialiasing is already the high-quality kind in this Qt.
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);

    const int w = width();
    const int h = height();

    // Each logo is read from the resources on every paint and drawn at its own size times the
    // scale.
    const QPixmap product(QString::fromLatin1(kProductLogo));
    p.drawPixmap(QRect(scaled(55), scaled(50), scaled(product.width()), scaled(product.height())), product);

    const QPixmap maker(QString::fromLatin1(kMakerLogo));
    const int makerWidth = scaled(maker.width());
    p.drawPixmap(QRect(w - makerWidth - scaled(35), scaled(30), makerWidth, scaled(maker.height())), maker);

    const QRect footer(0, h - scaled(kFooterHeight), w, scaled(kFooterHeight));
    p.fillRect(footer, Qt::black);
    p.setPen(Qt::white);
    p.setFont(demiBold(font()));
    p.drawText(footer, Qt::AlignCenter, footerNotice(QDate::currentDate().year()));
}
