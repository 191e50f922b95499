#pragma once
// Helpers of the dialog tests: a private settings store, and a catcher that answers the modal message
// boxes a dialog opens (so a test never hangs) and remembers them.
#include "services/MyMessageBox.h"
#include "tests/support/TempSettingsStore.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QVariantMap>
#include <functional>

using TempStore = TempSettingsStore;

// While it lives, every message box that opens is recorded and closed at once.
class BoxCatcher : public QObject
{
public:
    struct Box
    {
        QString title;
        QString text;
    };

    BoxCatcher()
    {
        d_timer.setInterval(5);
        QObject::connect(&d_timer, &QTimer::timeout, this, [this] { poll(); });
        d_timer.start();
    }

    QList<Box> boxes;
    // Runs while a box is open, before it is closed.
    std::function<void()> onBox;

private:
    void poll()
    {
        auto* box = dynamic_cast<MyMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible())
            return;
        Box seen{box->windowTitle(), {}};
        for (QLabel* label : box->findChildren<QLabel*>()) {
            if (!label->text().isEmpty())
                seen.text = label->text();
        }
        boxes.append(seen);
        if (onBox)
            onBox();
        box->done(QDialog::Accepted);
    }

    QTimer d_timer;
};
