#include "TestCenterDlg.h"

#include "ElidingLabel.h"
#include "LinkLabel.h"

#include "reading/DeviceManager.h"
#include "Linvaro/EsrBeleg.h"
#include "output/IniFileParser.h"
#include "services/MyMessageBox.h"
#include "Linvaro/QrBill.h"
#include "services/Settings.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QPixmap>
#include <QPushButton>
#include <QSound>
#include <QStackedLayout>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The versions of the QR-bill whose fields the dialog shows, as the payload's second line holds them
// exactly: a line that only begins like one ("0201", "0200 ") is no version the dialog knows.
const char* const kKnownVersions[] = {"0100", "0200"};

bool isKnownVersion(const QString& line)
{
    for (const char* version : kKnownVersions)
        if (line == QLatin1String(version))
            return true;
    return false;
}

QLabel* pictureLabel(const char* resource, float scale, QWidget* parent)
{
    const QPixmap pixmap(QString::fromLatin1(resource));
    auto* label = new QLabel(parent);
    label->setPixmap(pixmap);
    label->setScaledContents(true);
    label->setFixedSize(MainWindow::scaled(pixmap.width(), scale), MainWindow::scaled(pixmap.height(), scale));
    return label;
}

QVBoxLayout* column(float scale, int spacing)
{
    auto* box = new QVBoxLayout();
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(MainWindow::scaled(spacing, scale));
    return box;
}

QHBoxLayout* row(float scale, int spacing)
{
    auto* box = new QHBoxLayout();
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(MainWindow::scaled(spacing, scale));
    return box;
}

} // namespace

TestCenterDlg::TestCenterDlg(QWidget* parent, const AppPath& path, bool firstSteps)
    : MainWindow(parent), d_pages(nullptr), d_next(nullptr), d_prev(nullptr), d_fertig(nullptr), d_line(nullptr),
      d_konto(nullptr), d_refNr(nullptr), d_betrag(nullptr), d_image(nullptr), d_penStatus(nullptr), d_step(0),
      d_appPath(path), d_gratulation(nullptr), d_resultText(nullptr), d_targets(nullptr), d_busy(false),
      d_deviceSeen(false), d_scanOk(false), d_note(nullptr), d_animation(nullptr), d_welcome(nullptr),
      d_close(nullptr)
{
    QWidget* tab = createTab(firstSteps ? tr("Dorvex Erste Schritte (1/3)") : tr("Test Center"));
    d_pages = new QStackedLayout(tab);
    const int margin = scaled(s_paneMargin);
    d_pages->setContentsMargins(margin, margin, margin, margin);

    QPushButton* modeButton = nullptr;
    if (firstSteps) {
        d_pages->addWidget(buildTargetPage(tab));
        d_fertig = new QPushButton(tr("Fertigstellen"));
        connect(d_fertig, &QPushButton::clicked, this, &TestCenterDlg::handleFertig);
        modeButton = d_fertig;
        // The one thing to do here is to pick the payment software: the chooser starts with the focus.
        d_targets->setFocus();
    } else {
        d_pages->addWidget(buildScanTestPage(tab));
        modeButton = new QPushButton(tr("Wiederholen"));
        connect(modeButton, &QPushButton::clicked, this, &TestCenterDlg::handleRepeat);
    }
    d_step = 1;
    d_close = addCloseButton({modeButton});
    if (d_fertig) {
        // Once a payment software is picked, Return means "done" and stores it; before that it closes.
        auto followChoice = [this] {
            if (!getTarget().isEmpty())
                d_fertig->setDefault(true);
            else
                d_close->setDefault(true);
        };
        connect(d_targets, QOverload<int>::of(&QComboBox::currentIndexChanged), this, followChoice);
    }
}

// Both pages: a column inside the pane's margin.
QVBoxLayout* TestCenterDlg::pageBox(QWidget* page)
{
    auto* box = new QVBoxLayout(page);
    const int margin = scaled(s_paneMargin);
    box->setContentsMargins(margin, margin, margin, margin);
    box->setSpacing(scaled(10));
    return box;
}

QWidget* TestCenterDlg::buildTargetPage(QWidget* tab)
{
    auto* page = new QWidget(tab);
    QVBoxLayout* box = pageBox(page);

    box->addWidget(new QLabel(tr("Ihr Dorvex II übermittelt die eingelesene Codierzeile im gewünschten Datenformat an "
                                 "Ihre\nFinanzsoftware (z.B. Sumvance) oder an Ihre E-Banking-Applikation."),
                              page));
    box->addSpacing(scaled(20));
    box->addWidget(new QLabel(tr("Dazu müssen Sie lediglich die von Ihnen eingesetzte Software auswählen:"), page));

    d_targets = new QComboBox(page);
    d_targets->setMaximumWidth(static_cast<int>(tabWidth() * 0.4));
    d_targets->setMaxVisibleItems(100);
    connect(d_targets, QOverload<int>::of(&QComboBox::activated), this, &TestCenterDlg::targetSelected);
    loadTargets(d_targets, d_appPath);
    box->addWidget(d_targets);

    // On a low screen the note and the example lie below the chooser, out of view: once the user has
    // picked a payment software, in the chooser's list or with the keys on the closed chooser, they are
    // what to read next, and the page scrolls to them as far as the chooser stays in view: it keeps the
    // focus, and the next arrow key picks again, which the user must see. After the list has closed and
    // handed the focus back to the chooser.
    connect(d_targets, QOverload<int>::of(&QComboBox::activated), this, [this] {
        QTimer::singleShot(0, this, [this] {
            if (!getTarget().isEmpty())
                bringIntoView(d_note, d_animation);
        });
    });

    box->addSpacing(scaled(20));
    d_note = new QLabel(tr("Hinweis: Die Ausgabe der eingelesenen Codierzeile erfolgt immer dort, wo der Cursor "
                           "aktuell steht.\nBei einigen Applikationen muss der Cursor von Ihnen im "
                           "entsprechenden Datenfeld gesetzt werden."),
                        page);
    box->addWidget(d_note);
    box->addSpacing(scaled(20));
    box->addWidget(
        new QLabel(tr("Beispiel: Manuelle Platzierung des Cursors im Datenfeld neben dem roten Pfeil"), page));

    auto* animation = new QLabel(page);
    auto* movie = new QMovie(QStringLiteral(":/Dorvex/images/cursorplatzierung.gif"), QByteArray("gif"), animation);
    animation->setMovie(movie);
    animation->setScaledContents(true);
    movie->start();
    const QSize frame = movie->currentPixmap().size();
    animation->setFixedSize(scaled(frame.width()), scaled(frame.height()));
    box->addWidget(animation);
    d_animation = animation;
    box->addStretch();
    return page;
}

QWidget* TestCenterDlg::buildScanTestPage(QWidget* tab)
{
    auto* page = new QWidget(tab);
    QVBoxLayout* box = pageBox(page);

    auto* grid = new QGridLayout();
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(scaled(20));
    box->addLayout(grid);
    box->addStretch();

    QVBoxLayout* left = column(d_scale, 10);
    d_welcome = new QLabel(tr("<b>Willkommen im Test Center</b>"), page);
    left->addWidget(d_welcome);
    left->addWidget(new QLabel(tr("So einfach erfassen Sie eine Codierzeile (ESR) oder einen Swiss QR Code "
                                  "(QR-Rechnung)"),
                               page));
    left->addWidget(new QLabel(tr("1.\tPositionieren Sie den Cursor am Beginn von diesem Einlesefeld:"), page));

    QHBoxLayout* input = row(d_scale, 10);
    input->addWidget(pictureLabel(":/Dorvex/images/RedArrow_32.png", d_scale, page));
    d_line = new QLineEdit(page);
    // The tab's width already follows the display's dpi, so it is not scaled a second time.
    d_line->setFixedWidth(static_cast<int>(tabWidth() * 0.55));
    input->addWidget(d_line);
    input->addStretch();
    left->addLayout(input);
    left->addStretch();

    left->addWidget(new QLabel(tr("2.\tLegen Sie den Beleg ins Eingabefach vom DorVex\n3. \tEinzug des Belegs erfolgt "
                                  "automatisch\n4.\tPrüfen Sie, ob die Daten in das aktive Lesefeld übertragen "
                                  "wurden\n5. \tTest ok? Ihr Gerät ist betriebsbereit.\n   \tTest nicht ok? "
                                  "Verbindung überprüfen und Test wiederholen"),
                               page));
    left->addStretch();

    d_gratulation = new QStackedLayout();
    auto* helpPage = new QWidget(page);
    QHBoxLayout* help = row(d_scale, 10);
    helpPage->setLayout(help);
    help->addWidget(new QLabel(tr("Hilfestellung:"), helpPage));
    // At its own height beside the caption: the focus ring closes round the link, not round the row.
    help->addWidget(new LinkLabel(QStringLiteral("<html><a href='%1' style='color: #ffa814'>%2</a><html>")
                                      .arg(d_appPath.helpFilePath().toHtmlEscaped(), tr("Handbuch").toHtmlEscaped()),
                                  helpPage),
                    0, Qt::AlignVCenter);
    help->addStretch();
    d_gratulation->addWidget(helpPage);

    auto* resultPage = new QWidget(page);
    QVBoxLayout* result = column(d_scale, 10);
    resultPage->setLayout(result);
    d_resultText = new QLabel(QStringLiteral("hier kommt ein text\n\n"), resultPage);
    d_resultText->setWordWrap(true);
    result->addWidget(d_resultText);
    // One value to a line, under one another: side by side, account, reference and amount with their
    // captions need more room than the column beside the slip picture has at a high dpi, and the page
    // would scroll sideways. A value longer than the column (a bill whose lines slipped) is cut short.
    auto* fields = new QGridLayout();
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setHorizontalSpacing(scaled(20));
    fields->setVerticalSpacing(scaled(5));
    d_konto = new ElidingLabel(resultPage);
    d_refNr = new ElidingLabel(resultPage);
    d_betrag = new ElidingLabel(resultPage);
    fields->addWidget(new QLabel(tr("Konto:"), resultPage), 0, 0);
    fields->addWidget(d_konto, 0, 1);
    fields->addWidget(new QLabel(tr("Referenz-Nr:"), resultPage), 1, 0);
    fields->addWidget(d_refNr, 1, 1);
    fields->addWidget(new QLabel(tr("Betrag:"), resultPage), 2, 0);
    fields->addWidget(d_betrag, 2, 1);
    fields->setColumnStretch(1, 1);
    result->addLayout(fields);
    result->addWidget(new QLabel(tr("<b>Ihr Gerät ist nun betriebsbereit</b>"), resultPage));
    d_gratulation->addWidget(resultPage);
    left->addLayout(d_gratulation);

    grid->addLayout(left, 0, 0, Qt::AlignLeft | Qt::AlignTop);

    QVBoxLayout* right = column(d_scale, 0);
    right->addWidget(pictureLabel(":/Dorvex/images/qr-rechnung.png", d_scale, page));
    right->addStretch();
    grid->addLayout(right, 0, 1, Qt::AlignRight | Qt::AlignTop);
    return page;
}

QString TestCenterDlg::getTarget() const
{
    return d_targets != nullptr ? d_targets->currentText() : QString();
}

int TestCenterDlg::resultPage() const
{
    return d_gratulation != nullptr ? d_gratulation->currentIndex() : -1;
}

void TestCenterDlg::loadTargets(QComboBox* box, const AppPath& path)
{
    box->clear();
    const QByteArray file = path.configFilePath();
    if (!QFileInfo(IniFileParser::localPath(file)).isFile()) {
        path.configFileError(box);
        return;
    }
    box->addItem(QString());
    for (const QByteArray& name : IniFileParser::getKrediList(file))
        box->addItem(QString::fromLatin1(name));
}

void TestCenterDlg::playSound(const QString& file)
{
    // Nothing in the program writes this key: the test center is silent unless a user sets it.
    if (Settings::signalsEnabled())
        QSound::play(file);
}

void TestCenterDlg::qrFields(const QString& text, QString* account, QString* reference, QString* amount)
{
    account->clear();
    reference->clear();
    amount->clear();
    // The bill as it is typed: a byte-order mark before "SPC" shows nothing and is not typed either.
    const QrBill bill = QrBill::asShown(text);
    if (!bill.isSpc()) {
        *reference = tr("Kein Swiss QR Code.");
        return;
    }
    if (!isKnownVersion(bill.lines().value(1))) {
        *reference = tr("Unbekannte Swiss QR Code Version.");
        return;
    }
    // A bill cut short (no closing "EPD", fewer lines than its version has) still shows what it holds:
    // the code was read, and the user sees which of its lines came through. A line it lacks stays empty.
    *account = bill.field(QStringLiteral("IBAN"));
    *reference = bill.field(QStringLiteral("Ref"));
    *amount = bill.field(QStringLiteral("Amt"));
}

void TestCenterDlg::handleScan(QString text, const QImage& image, int kind)
{
    Q_UNUSED(image);
    if (d_step != 1 || d_busy)
        return;
    d_busy = true;

    if (d_line == nullptr) {
        playSound(d_appPath.errorSoundPath());
        MyMessageBox::information(this, tr("Test Center"), tr("Sie müssen den Cursor zuerst in das Textfeld setzen!"));
        d_busy = false;
        return;
    }

    d_line->setText(text.simplified());
    d_line->setCursorPosition(0);

    QString account, reference, amount;
    if (kind == DeviceManager::QrCode) {
        // Any QR code that was read is a successful read, a parameter code or a web link too: the test
        // is of the reading, and the reference field says why a code is no QR-bill.
        qrFields(text, &account, &reference, &amount);
        d_resultText->setText(tr("Gratulation! Sie haben erfolgreich einen Swiss QR Code eingelesen. Der Code "
                                 "beinhaltet folgende Daten:"));
        succeed(account, reference, amount);
    } else if (kind == DeviceManager::Codeline) {
        d_resultText->setText(tr("Gratulation! Sie haben erfolgreich einen Einzahlungsschein eingelesen. Die "
                                 "Codierzeile beinhaltet folgende Daten:"));
        EsrBeleg beleg;
        if (beleg.interpretiereKodierZeile(text.toLatin1()) == EsrBeleg::Gueltig) {
            if (beleg.d_belegTyp == EsrBeleg::Rot_9_27) {
                reference = tr("Roter Einzahlungsschein hat keine ReferenzNr.");
            } else {
                account = QString::fromLatin1(beleg.GetTeilnehmerNrFormat(false));
                reference = QString::fromLatin1(beleg.GetReferenzNummerFormat());
                amount = QString::fromLatin1(beleg.d_akz.d_betrag);
            }
            succeed(account, reference, amount);
        } else {
            fail();
        }
    } else {
        fail();
    }
    d_busy = false;
}

void TestCenterDlg::succeed(const QString& account, const QString& reference, const QString& amount)
{
    playSound(d_appPath.successSoundPath());
    d_konto->setText(account);
    d_refNr->setText(reference);
    d_betrag->setText(amount);
    d_gratulation->setCurrentIndex(1);
    d_scanOk = true;
    // The result lies at the bottom of the page, below the fold of a low screen: it comes into view. Where
    // it cannot show together with the input line that has the focus, the focus goes to the bar's Close
    // button, the default one, which Return pressed already: what has the focus stays in view.
    QWidget* result = d_gratulation->currentWidget();
    if (!bringIntoView(result, result)) {
        d_close->setFocus(Qt::OtherFocusReason);
        bringIntoView(result, result);
    }
}

void TestCenterDlg::fail()
{
    playSound(d_appPath.errorSoundPath());
    MyMessageBox::critical(this, tr("Test Center"),
                           tr("Code konnte nicht eingelesen werden. Falscher Code oder nicht lesbar. Nochmals versuchen"));
    d_gratulation->setCurrentIndex(0);
}

void TestCenterDlg::handleRepeat()
{
    if (d_gratulation == nullptr || d_line == nullptr)
        return;
    d_gratulation->setCurrentIndex(0);
    d_line->clear();
    // Back to where the test begins: the welcome in view and the cursor in the input line, where the
    // next slip's text goes, not on the button that was pressed.
    d_line->setFocus(Qt::OtherFocusReason);
    bringIntoView(d_welcome, d_line);
}

void TestCenterDlg::handleFertig()
{
    if (!getTarget().isEmpty()) {
        accept();
        return;
    }
    MyMessageBox::critical(this, tr("Keine Zahlungserfassungs-Software ausgewählt"),
                           tr("Sie haben noch keine Zahlungserfassungs-Software ausgewählt. Wählen Sie bitte Ihre "
                              "Zahlungserfassungs-Software aus."));
}

void TestCenterDlg::targetSelected()
{
    if (d_targets == nullptr)
        return;
    const QByteArray help =
        IniFileParser::GetValue("Help", d_targets->currentText().toLatin1(), d_appPath.configFilePath());
    d_helpFile = help.isEmpty() ? d_appPath.defaultHelpPath() : d_appPath.targetHelpPath(QString::fromLatin1(help));
}

void TestCenterDlg::handlePenAvailable(bool yes)
{
    // Neither page has a scanner-status line.
    if (d_penStatus == nullptr)
        return;
    d_penStatus->setText(yes ? tr("Der Dorvex ist eingesteckt und wurde erkannt!")
                             : tr("Der Dorvex wurde wieder ausgesteckt!"));
    if (yes)
        d_deviceSeen = true;
}

// The test center has one page per mode: the step buttons of a longer sequence are never built, so
// there is no step to move to.
void TestCenterDlg::handleNext() {}

void TestCenterDlg::handlePrev() {}

void TestCenterDlg::handleImage(const QImage& image)
{
    if (d_image == nullptr || image.isNull())
        return;
    d_image->setPixmap(
        QPixmap::fromImage(image.scaled(d_image->width(), scaled(30), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TestCenterDlg::showVideo()
{
    if (!QDesktopServices::openUrl(QUrl(d_appPath.videoFilePath(), QUrl::TolerantMode)))
        d_appPath.videoFileError(this);
}

void TestCenterDlg::showManual()
{
    if (!QDesktopServices::openUrl(QUrl(d_appPath.helpFilePath(), QUrl::TolerantMode)))
        d_appPath.helpFileError(this);
}

void TestCenterDlg::targetHelp()
{
    if (!d_helpFile.isEmpty() && AppPath::openDesktopFile(d_helpFile))
        return;
    MyMessageBox::critical(this, tr("Dorvex Hilfe"),
                           d_helpFile.isEmpty()
                               ? tr("Sie haben noch keine Zahlungserfassungs-Software ausgewählt. Wählen Sie bitte "
                                    "Ihre Zahlungserfassungs-Software aus.")
                               : tr("Die Hilfedatei '%1' konnte nicht geöffnet werden").arg(d_helpFile));
}
