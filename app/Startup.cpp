#include "Startup.h"

#include "LinkFocusStyle.h"

#include <QApplication>
#include <QDate>
#include <QFont>
#include <QFontDatabase>
#include <QTime>
#include <cstdlib>

Startup::Startup(QApplication& app) : d_app(app) {}

Startup::~Startup() = default;

void Startup::prepareApplication()
{
    for (int size : {16, 32, 48, 128}) {
        const QString file = QStringLiteral(":/Dorvex/images/Dorvex_%1.png").arg(size);
        d_icon.addFile(file, QSize(size, size), QIcon::Normal, QIcon::Off);
    }

    QFontDatabase::addApplicationFont(QStringLiteral(":/Dorvex/fonts/open-sans.regular.ttf"));
    // The layouts are measured for 13-point text on a 72-dpi desktop, where a point is a pixel. Here a
    // point is 96/72 pixels, so the same 13 pixels at 96 dpi is 9.75 points; like every other length
    // it then grows with the screen's dpi.
    QFont font(QStringLiteral("Open Sans"), -1, -1, false);
    font.setPointSizeF(kFontPoints * 72.0 / 96.0);
    QApplication::setFont(font);

    QApplication::setWindowIcon(d_icon);

    // These three decide where the per-user settings store lives: nothing may touch it before.
    QCoreApplication::setOrganizationDomain(QStringLiteral("tramundo.example"));
    QCoreApplication::setOrganizationName(QStringLiteral("TRAMUNDO AG"));
    QCoreApplication::setApplicationName(QStringLiteral("Dorvex"));

    const QTime now = QTime::currentTime();
    std::srand(now.isValid() ? static_cast<unsigned>(now.msecsSinceStartOfDay()) : 0u);

    // The style before the style sheet, which then draws over it. The application owns the style.
    QApplication::setStyle(new LinkFocusStyle());
    d_styleFile.setFileName(QStringLiteral(":/Dorvex/blackgui.qss"));
    if (d_styleFile.open(QIODevice::ReadOnly))
        d_app.setStyleSheet(styleSheetText(d_styleFile.readAll()));
}

QString Startup::styleSheetText(const QByteArray& bytes)
{
    const int nul = bytes.indexOf('\0');
    return QString::fromUtf8(nul < 0 ? bytes : bytes.left(nul));
}

QString Startup::splashNotice(int year)
{
    return QStringLiteral("Dorvex \u00a9 %1 TRAMUNDO AG. Alle Rechte vorbehalten.").arg(year, 4, 10, QLatin1Char('0'));
}

QString Startup::fileArgument(const QStringList& arguments)
{
    return arguments.size() > 1 ? arguments.at(1) : QString();
}

void Startup::showSplash()
{
    d_splashImage.load(QStringLiteral(":/Dorvex/images/splash-screen.png"));
    d_painter = std::make_unique<QPainter>(&d_splashImage);
    if (d_painter->isActive()) {
        d_painter->setPen(Qt::white);
        const QRect band(0, kSplashBandTop, d_splashImage.width(), d_splashImage.height() - kSplashBandTop);
        d_painter->drawText(band, Qt::AlignCenter, splashNotice(QDate::currentDate().year()));
    }
    d_painter->end();

    d_splash = std::make_unique<QSplashScreen>(QPixmap::fromImage(d_splashImage));
    d_splash->show();
    QCoreApplication::processEvents();
}

void Startup::startSplashTimer()
{
    d_timer = std::make_unique<QTimer>();
    d_timer->setSingleShot(true);
    QObject::connect(d_timer.get(), &QTimer::timeout, d_splash.get(), &QWidget::close);
    d_timer->start(kSplashMs);
}
