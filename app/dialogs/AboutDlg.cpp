/*
 * Builds the about dialog on a MainWindow tab, plus a progress dialog that advances on its own
 * while an update check runs. onUpdate ties the checker's signals to a new AutoProgressDlg and to
 * the error box, then starts the check. For its lifetime the dialog also holds the
 * application-wide handler for qt: links, which its credits use to open Qt's about box.
 */
#include "AboutDlg.h"

#include "LinkLabel.h"

#include "services/AppPath.h"
#include "services/MyMessageBox.h"
#include "app/UpdateChecker.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The maker's pages; placeholders of our own until the real ones are known.
const char* const kWebsiteUrl = "https://support.tramundo.example/dorvex";
const char* const kContactFormUrl = "https://www.tramundo.example/kontakt";

// An icon above its text, both centred.
QVBoxLayout* contactItem(QWidget* page, float scale, const char* icon, QLabel* text)
{
    // The returned layout has no parent yet; the caller's addLayout takes it over. Both labels are
    // parented to page.
    auto* column = new QVBoxLayout();
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(MainWindow::scaled(5, scale));
    const QPixmap pixmap(QString::fromLatin1(icon));
    auto* iconLabel = new QLabel(page);
    iconLabel->setPixmap(pixmap);
    iconLabel->setScaledContents(true);
    // The label gets the pixmap's size passed through MainWindow::scaled with the dialog's scale,
    // and setScaledContents stretches the picture to fill it.
    iconLabel->setFixedSize(MainWindow::scaled(pixmap.width(), scale), MainWindow::scaled(pixmap.height(), scale));
    column->addWidget(iconLabel, 0, Qt::AlignCenter);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text, 0, Qt::AlignCenter);
    return column;
}

} // namespace

AutoProgressDlg::AutoProgressDlg(QWidget* parent) : QProgressDialog(parent)
{
    setRange(0, 100);
    setAutoReset(true);
    setAutoClose(false);
    setWindowModality(Qt::WindowModal);
    connect(this, &QProgressDialog::canceled, this, &AutoProgressDlg::onStop);
    connect(&d_timer, &QTimer::timeout, this, &AutoProgressDlg::onProgress);
    // On a 0 to 100 range, each kStepMs tick adds one, so the bar fills in about 99 × 200 ms,
    // roughly 20 s, before starting over. Auto-close is off, so that restart does not hide the
    // dialog.
    setValue(1);
    d_timer.start(kStepMs);
}

void AutoProgressDlg::setVisible(bool visible)
{
    if (!visible)
        d_timer.stop();
    QProgressDialog::setVisible(visible);
}

void AutoProgressDlg::onProgress()
{
    // At the maximum the auto-reset starts the bar again from the beginning.
    if (d_timer.isActive())
        setValue(value() + 1);
}

void AutoProgressDlg::onStop()
{
    hide();
    // Auto-reset is turned off before the value reaches the maximum, so 100 does not start the bar
    // over. close() then ends the dialog, which onUpdate marked to delete itself on close.
    setAutoReset(false);
    setAutoClose(true);
    setValue(100);
    close();
}

AboutDlg::AboutDlg(QWidget* parent, const QString& version, QByteArray serialNr, const QString& cfgVersion,
                   UpdateChecker* checker)
    : MainWindow(parent), d_updateChecker(checker)
{
    QWidget* page = createTab(tr("Info über Dorvex"));
    auto* box = new QVBoxLayout(page);
    const int margin = scaled(s_paneMargin);
    box->setContentsMargins(margin, margin, margin, margin);
    box->setSpacing(scaled(10));

    box->addWidget(new QLabel(tr("TRAMUNDO AG, Beispielweg 1, 9999 Musterdorf, Schweiz"), page));
    box->addStretch();

    auto* contacts = new QHBoxLayout();
    contacts->setContentsMargins(0, 0, 0, 0);
    // A stretch before, between and after the three items spreads them evenly across the row.
    contacts->addStretch();
    contacts->addLayout(
        contactItem(page, d_scale, ":/Dorvex/images/icon_info_website.png",
                    new LinkLabel(tr("<html><a href='%1' style='color: #ffa814'>Website Dorvex II</a></html>")
                                      .arg(QString::fromLatin1(kWebsiteUrl)),
                                  page)));
    contacts->addStretch();
    contacts->addLayout(contactItem(
        page, d_scale, ":/Dorvex/images/icon_info_formular.png",
        new LinkLabel(tr("<html><a href='%1' style='color: #ffa814'>Kontaktanfrage via Formular</a> (gratis)</html>")
                          .arg(QString::fromLatin1(kContactFormUrl)),
                      page)));
    contacts->addStretch();
    contacts->addLayout(contactItem(page, d_scale, ":/Dorvex/images/icon_info_callsenter.png",
                                    new QLabel(tr("<b>+41 00 000 00 00</b>*"), page)));
    contacts->addStretch();
    box->addLayout(contacts);
    box->addStretch();

    box->addWidget(new QLabel(tr("* Anrufe aus dem Schweizer Festnetz: CHF 0.00/Min.\n"
                                 "  Anrufe aus dem Mobilfunknetz können abweichen."),
                              page));
    box->addStretch();

    // The serial number comes from the device: shown as plain text, never as markup.
    auto* versionLabel = new QLabel(versionLine(version, serialNr, cfgVersion), page);
    versionLabel->setTextFormat(Qt::PlainText);
    box->addWidget(versionLabel);

    auto* credits = new LinkLabel(creditsLine(), page);
    credits->setWordWrap(true);
    box->addWidget(credits);

    // The Qt link of the credits opens the toolkit's own about box instead of a browser.
    QDesktopServices::setUrlHandler(QStringLiteral("qt"), this, "onAboutQt");

    auto* fernwartung = new QPushButton(tr("Fernwartung"));
    connect(fernwartung, &QPushButton::clicked, this, &AboutDlg::onFernwartung);
    addCloseButton({fernwartung});
}

AboutDlg::~AboutDlg()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("qt"));
}

QString AboutDlg::versionLine(const QString& version, const QByteArray& serialNr, const QString& cfgVersion)
{
    const int nul = serialNr.indexOf('\0');
    // Example: serial bytes "A12" followed by zero bytes show as A12, while a serial that is empty
    // or starts with a zero byte shows as "-". The bytes are read as Latin-1.
    const QByteArray text = nul < 0 ? serialNr : serialNr.left(nul);
    return tr("Dorvex Version: %1 | Cfg-File Version: %2 | Seriennummer: %3")
        .arg(version, cfgVersion, text.isEmpty() ? QStringLiteral("-") : QString::fromLatin1(text));
}

QString AboutDlg::creditsLine()
{
    return tr("Dorvex II verwendet <a href='qt:about' style='color: #ffa814'>Qt %1</a> unter "
              "<a href='https://www.gnu.org/licenses/lgpl-3.0.html' style='color: #ffa814'>LGPL 3.0</a>, "
              "<a href='https://github.com/zxing-cpp/zxing-cpp' style='color: #ffa814'>ZXing-C++</a>, "
              "<a href='https://github.com/tesseract-ocr/tesseract' style='color: #ffa814'>Tesseract</a> unter "
              "<a href='https://www.apache.org/licenses/LICENSE-2.0' style='color: #ffa814'>APLv2</a>, "
              "<a href='http://www.leptonica.org' style='color: #ffa814'>Leptonica</a> unter <a href='https://opensource.org/licenses/BSD-2-Clause' style='color: #ffa814'>BSD 2-Clause</a>, "
              "<a href='https://github.com/dlbeer/quirc' style='color: #ffa814'>quirc</a> unter "
              "<a href='https://opensource.org/licenses/ISC' style='color: #ffa814'>ISC</a>, "
              "<a href='https://github.com/mchehab/zbar' style='color: #ffa814'>ZBar</a> und "
              "<a href='https://libusb.info' style='color: #ffa814'>libusb</a> unter "
              "<a href='https://www.gnu.org/licenses/old-licenses/lgpl-2.1.html' style='color: #ffa814'>LGPL 2.1</a> "
              "sowie <a href='https://duktape.org' style='color: #ffa814'>Duktape</a> unter "
              "<a href='https://opensource.org/licenses/MIT' style='color: #ffa814'>MIT</a>.")
        .arg(QString::fromLatin1(qVersion()));
}

void AboutDlg::onFernwartung()
{
    // A temporary AppPath with no parent object does the opening and is gone once the statement
    // ends; this dialog is passed to the call.
    AppPath(static_cast<QObject*>(nullptr)).openTeamViewer(this);
}

void AboutDlg::onAboutQt(const QUrl& url)
{
    Q_UNUSED(url);
    // The url is ignored: every qt: link opens the same box, with an empty title.
    QMessageBox::aboutQt(this, QString());
}

void AboutDlg::onUpdate()
{
    if (d_updateChecker == nullptr)
        return;
    // The progress dialog deletes itself once closed, and its connections to the checker go with
    // it.
    auto* progress = new AutoProgressDlg(this);
    progress->setAttribute(Qt::WA_DeleteOnClose);
    progress->setLabelText(tr("Suche nach Updates..."));
    connect(d_updateChecker, &UpdateChecker::sigError, progress, &AutoProgressDlg::onStop);
    connect(d_updateChecker, &UpdateChecker::sigError, this, &AboutDlg::onError);
    connect(d_updateChecker, &UpdateChecker::sigInfoAvailable, progress, &AutoProgressDlg::onStop);
    connect(progress, &QProgressDialog::canceled, d_updateChecker, &UpdateChecker::abortCheck);
    // No parent is passed, so the checker's result box opens without one.
    d_updateChecker->checkForUpdate(nullptr);
}

void AboutDlg::onError(QString message)
{
    // Drops the connection onUpdate made, so a later error from a check started elsewhere raises
    // no box here. Each onUpdate connects it again.
    disconnect(d_updateChecker, &UpdateChecker::sigError, this, &AboutDlg::onError);
    MyMessageBox::critical(this, tr("Dorvex II Update"),
                           tr("Bei der Suche nach Updates ist folgender Fehler aufgetreten:\n%1").arg(message));
}

void AboutDlg::onAvailable()
{
    disconnect(d_updateChecker, &UpdateChecker::sigInfoAvailable, this, &AboutDlg::onAvailable);
    // Removes its own connection the same way onError does, then shows the result box over this
    // dialog.
    d_updateChecker->showUpdateDialog(this);
}
