#include "MyMessageBox.h"

#include "FreshKeyFilter.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const char* iconResource(MyMessageBox::Kind kind)
{
    switch (kind) {
    case MyMessageBox::Warning:
        return ":/Dorvex/images/warning64.png";
    case MyMessageBox::Question:
        return ":/Dorvex/images/question64.png";
    case MyMessageBox::Critical:
        return ":/Dorvex/images/error64.png";
    case MyMessageBox::Information:
        break;
    }
    return ":/Dorvex/images/info64.png";
}

// Button texts come from Qt's own tables. Qt 5.15 keeps its standard button texts under the context
// "QPlatformTheme" (earlier versions used "QDialogButtonBox"); "Ok" has no entry and stays as it is.
QString buttonText(const char* source)
{
    return QCoreApplication::translate("QPlatformTheme", source);
}

} // namespace

float MyMessageBox::scaleFor(int logicalDpi)
{
    return std::max(1.0f, static_cast<float>(logicalDpi) / 96.0f);
}

MyMessageBox::MyMessageBox(Kind kind, QWidget* parent) : QDialog(parent), d_textLabel(new QLabel(this))
{
    const float s = scaleFor(logicalDpiY());

    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setObjectName(QStringLiteral("MessageBox")); // the style sheet makes boxes of this name white

    auto* mainLayout = new QVBoxLayout(this);
    const int margin = scaled(30, s);
    mainLayout->setContentsMargins(margin, margin, margin, margin);
    mainLayout->setSpacing(scaled(10, s));

    auto* topRow = new QHBoxLayout;
    topRow->setContentsMargins(0, 0, 0, 0);
    topRow->setSpacing(scaled(30, s));
    mainLayout->addLayout(topRow);

    const QPixmap icon(QString::fromLatin1(iconResource(kind)));
    auto* iconLabel = new QLabel(this);
    iconLabel->setFixedSize(scaled(icon.width(), s), scaled(icon.height(), s));
    iconLabel->setScaledContents(true);
    iconLabel->setPixmap(icon);
    topRow->addWidget(iconLabel, 0, Qt::AlignLeft | Qt::AlignTop);

    d_textLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    d_textLabel->setWordWrap(true);
    d_textLabel->setTextFormat(Qt::PlainText);
    d_textLabel->setOpenExternalLinks(true);
    topRow->addWidget(d_textLabel, 0, Qt::AlignLeft | Qt::AlignTop);

    mainLayout->addStretch();
    mainLayout->addSpacing(scaled(30, s));

    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(scaled(20, s));
    mainLayout->addLayout(buttonRow);

    QFont buttonFont = font();
    buttonFont.setWeight(63);
    if (buttonFont.pointSize() > 0)
        buttonFont.setPointSize(buttonFont.pointSize() + 1);

    auto makeButton = [&](const char* source, bool secondary) {
        auto* button = new QPushButton(buttonText(source), this);
        button->setFont(buttonFont);
        if (secondary)
            button->setProperty("closeButton", true);
        return button;
    };

    QPushButton* defaultButton = nullptr;
    switch (kind) {
    case Information:
    case Warning:
        defaultButton = makeButton("Close", true);
        connect(defaultButton, &QPushButton::clicked, this, &QDialog::accept);
        buttonRow->addWidget(defaultButton);
        buttonRow->addStretch();
        break;
    case Question: {
        QPushButton* no = makeButton("&No", true);
        connect(no, &QPushButton::clicked, this, &QDialog::reject);
        defaultButton = makeButton("&Yes", false);
        connect(defaultButton, &QPushButton::clicked, this, &QDialog::accept);
        buttonRow->addWidget(no);
        buttonRow->addStretch();
        buttonRow->addWidget(defaultButton);
        break;
    }
    case Critical:
        defaultButton = makeButton("Ok", false);
        connect(defaultButton, &QPushButton::clicked, this, &QDialog::accept);
        buttonRow->addStretch();
        buttonRow->addWidget(defaultButton);
        break;
    }
    // The default button also starts with the focus, so Return answers with it and not with the
    // first button in the row.
    defaultButton->setDefault(true);
    defaultButton->setFocus();

    // The box takes the focus from the program the user works in, often while a key is down there: only
    // a key pressed and released while the box is shown answers it.
    new FreshKeyFilter(this);
}

void MyMessageBox::setText(const QString& text, Qt::TextFormat format)
{
    d_textLabel->setTextFormat(format);
    d_textLabel->setText(text);
}

void MyMessageBox::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Messages often arrive while another application is in front.
    activateWindow();
    raise();
}

bool MyMessageBox::run(Kind kind, QWidget* parent, const QString& title, const QString& text, Qt::TextFormat format)
{
    MyMessageBox box(kind, parent);
    box.setWindowTitle(title);
    box.setText(text, format);
    // Every box stands in the middle of the screen, whatever its parent: Qt would centre it over a shown
    // parent, and the controller's own window is a small one in the screen's corner, so the same box
    // would stand in the middle when the program starts (no window yet) and in the corner later. Placed
    // before it is shown, so that the window manager takes the place as the program's.
    box.adjustSize();
    const QScreen* screen = parent != nullptr && parent->isVisible() ? parent->screen() : box.screen();
    const QRect avail = screen->availableGeometry();
    box.move(avail.center() - QPoint(box.width() / 2, box.height() / 2));
    return box.exec() == QDialog::Accepted;
}

bool MyMessageBox::information(QWidget* parent, const QString& title, const QString& text, Qt::TextFormat format)
{
    return run(Information, parent, title, text, format);
}

bool MyMessageBox::warning(QWidget* parent, const QString& title, const QString& text, Qt::TextFormat format)
{
    return run(Warning, parent, title, text, format);
}

bool MyMessageBox::question(QWidget* parent, const QString& title, const QString& text, Qt::TextFormat format)
{
    return run(Question, parent, title, text, format);
}

bool MyMessageBox::critical(QWidget* parent, const QString& title, const QString& text, Qt::TextFormat format)
{
    return run(Critical, parent, title, text, format);
}
