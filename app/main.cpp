#include "Startup.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // High-DPI scaling only takes effect when set before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication app(argc, argv);

    Startup startup(app);
    startup.prepareApplication();
    startup.showSplash();
    startup.startSplashTimer();

    // The file named on the command line goes to the document reader once the controller exists.
    const QString file = Startup::fileArgument(QCoreApplication::arguments());
    Q_UNUSED(file);

    return app.exec();
}
