#pragma once
// Everything that is the same for the whole process: application icon, font, identity of the
// settings store, random seed, style sheet and the splash screen shown while the controller starts.
#include <QByteArray>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QSplashScreen>
#include <QString>
#include <QTimer>
#include <memory>

class QApplication;

class Startup
{
public:
    static constexpr int kSplashMs = 2000;
    static constexpr int kSplashBandTop = 180; // the black band of the splash picture starts here
    static constexpr int kFontPoints = 13;     // application font size on a desktop where a point is a pixel

    explicit Startup(QApplication& app);
    ~Startup();

    // Icon, font, organisation and application names, random seed and style sheet.
    void prepareApplication();
    // Paints the notice onto the splash picture and shows it at once.
    void showSplash();
    // Closes the splash once the event loop has run for kSplashMs.
    void startSplashTimer();

    QSplashScreen* splash() const { return d_splash.get(); }
    const QIcon& icon() const { return d_icon; }

    // The one-line legal notice on the splash's black band.
    static QString splashNotice(int year);
    // The style sheet's text: its bytes up to the first NUL byte, as UTF-8.
    static QString styleSheetText(const QByteArray& bytes);
    // The file named by the first argument after the program name, or an empty string.
    static QString fileArgument(const QStringList& arguments);

private:
    QApplication& d_app;
    // Destroyed in reverse order: timer, splash screen, painter, splash image, style-sheet file, icon.
    QIcon d_icon;
    QFile d_styleFile;
    QImage d_splashImage;
    std::unique_ptr<QPainter> d_painter;
    std::unique_ptr<QSplashScreen> d_splash;
    std::unique_ptr<QTimer> d_timer;
};
