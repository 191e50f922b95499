#pragma once
// Drives the modal message boxes in tests: runs a call that opens a box, hands the open box to `act`
// once its event loop runs, and closes it should `act` leave it open, so a test can never hang.
#include "services/MyMessageBox.h"
#include "tests/support/UrlRecorder.h"

#include <QApplication>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

struct BoxRun
{
    bool result = false;
    bool opened = false;
    bool leftOpen = false; // the box was still open after `act`
    QString title;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
};

inline QLabel* textLabelOf(MyMessageBox& box)
{
    for (QLabel* label : box.findChildren<QLabel*>()) {
        if (label->pixmap(Qt::ReturnByValue).isNull())
            return label;
    }
    return nullptr;
}

// The box's buttons from left to right.
inline QList<QPushButton*> buttonsOf(MyMessageBox& box)
{
    QList<QPushButton*> buttons = box.findChildren<QPushButton*>();
    std::sort(buttons.begin(), buttons.end(),
              [](QPushButton* a, QPushButton* b) { return a->geometry().x() < b->geometry().x(); });
    return buttons;
}

inline QPushButton* buttonNamed(MyMessageBox& box, const QString& text)
{
    for (QPushButton* b : box.findChildren<QPushButton*>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

inline BoxRun runBox(const std::function<bool()>& call, const std::function<void(MyMessageBox&)>& act)
{
    BoxRun run;
    QTimer::singleShot(0, [&run, act] {
        auto* box = dynamic_cast<MyMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        run.opened = true;
        run.title = box->windowTitle();
        if (QLabel* label = textLabelOf(*box)) {
            run.text = label->text();
            run.format = label->textFormat();
        }
        QPointer<MyMessageBox> guard(box);
        act(*box);
        QTimer::singleShot(0, [&run, guard] {
            if (guard && guard->isVisible()) {
                run.leftOpen = true;
                guard->done(QDialog::Rejected);
            }
        });
    });
    run.result = call();
    return run;
}

using testsupport::UrlRecorder;
