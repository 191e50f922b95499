#include "platform/DesktopLayers.h"
#include "DorvexAgent.h"
#include "Startup.h"

#include <QApplication>
#include <memory>

int main(int argc, char** argv)
{
    // High-DPI scaling only takes effect when set before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication app(argc, argv);

    Startup startup(app);
    startup.prepareApplication();
    startup.showSplash();

    // Builds the engine, the settings, the reader and the menus, loads the active script and queues the
    // first dialog where one is due.
    DesktopLayers desktop = makeDesktopLayers();
    auto agent = std::make_unique<DorvexAgent>(*desktop.keyboard, *desktop.focus);
    startup.startSplashTimer();

    // A file named on the command line is read now, or after the first dialog when one is due (its
    // keystrokes need a payment software); they are typed once the loop runs.
    if (QCoreApplication::arguments().size() > 1)
        agent->scanFileAtStart(Startup::fileArgument(QCoreApplication::arguments()));

    const int result = app.exec();
    // The controller goes first: its destructor stops the reader, and it types through the layers.
    agent.reset();
    return result;
}
