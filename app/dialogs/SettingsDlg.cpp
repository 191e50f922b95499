/*
 * Builds the settings dialog as five tabs and, only when OK is pressed, writes the controls back
 * into Settings. Each page reads its stored values as it is built. The banking page keeps two
 * lists per slot beside its controls: the name stored when the choosers were filled, and whether
 * the user has picked an entry since. applyChanges uses these to decide what each slot writes
 * back. The radio groups share one rule: the keyboard focus stop moves with the checked option.
 */
#include "SettingsDlg.h"

#include "services/AppPath.h"
#include "output/IniFileParser.h"
#include "services/MyMessageBox.h"
#include "services/Settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The wait cursor while the configuration file is read; restored however the function returns.
class WaitCursor
{
public:
    // Override cursors stack, so each object pushes one cursor and its destructor pops exactly
    // that one. Copying is deleted so no copy can pop a second time.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Tab enters a group of exclusive options at the checked one, where Space changes nothing; the arrow
// keys move on to the others. Left to itself the group would take Tab at its first option, and Space
// there would change the setting. While no enabled option is checked, every enabled one is a stop.
void tabStopOnChecked(const QList<QRadioButton*>& group)
{
    // A checked option that is disabled does not count. In that case every option gets
    // StrongFocus, although disabled ones still take no focus.
    const bool checked =
        std::any_of(group.begin(), group.end(), [](const QRadioButton* r) { return r->isChecked() && r->isEnabled(); });
    for (QRadioButton* r : group)
        r->setFocusPolicy(!checked || r->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
}

// The stop follows the check, wherever it goes.
void keepTabStopOnChecked(const QList<QRadioButton*>& group)
{
    // The connection is made with each button as context, so it ends when that button is
    // destroyed. The group list is copied into the lambda.
    for (QRadioButton* r : group)
        QObject::connect(r, &QAbstractButton::toggled, r, [group] { tabStopOnChecked(group); });
    tabStopOnChecked(group);
}

} // namespace

SettingsDlg::SettingsDlg(QWidget* parent, Settings* settings, SettingsDlg::Section section)
    : MainWindow(parent), d_settings(settings), d_okSound(nullptr), d_failSound(nullptr), d_led(nullptr),
      d_gray16Dpi200(nullptr), d_gray256Dpi200(nullptr), d_gray16Dpi300(nullptr), d_gray256Dpi300(nullptr),
      d_saveImage(nullptr), d_imagePath(nullptr), d_german(nullptr), d_french(nullptr), d_english(nullptr),
      d_italian(nullptr)
{
    // Only checked in debug builds: every page reads d_settings while it is built.
    Q_ASSERT(d_settings != nullptr);
    setWindowTitle(tr("Dorvex Einstellungen"));

    // The order of the build calls fixes the tab indices, from language at 0 to sound at 4, and
    // pageOf returns these indices.
    buildLanguagePage();
    buildBankingPage();
    buildImagePage();
    buildResolutionPage();
    buildSoundPage();

    // The tabs must exist before one can be made current.
    setCurrentTab(pageOf(section));
    addOkCancelButtons();
}

int SettingsDlg::pageOf(int section)
{
    // The section numbers are not tab numbers. GeneralSection (0) opens tab 2, which is the image
    // page, and any number not listed opens the language tab.
    switch (section) {
    case GeneralSection:
        return 2;
    case LanguageSection:
        return 0;
    case BankingSection:
        return 1;
    default:
        return 0;
    }
}

QWidget* SettingsDlg::buildLanguagePage()
{
    QWidget* page = createTab(tr("Sprache"));
    auto* box = new QVBoxLayout(page);
    const int margin = scaled(s_paneMargin);
    box->setContentsMargins(margin, margin, margin, margin);
    box->setSpacing(scaled(8));

    box->addWidget(new QLabel(tr("Wählen Sie die Sprache für Menüs,\nDialogfelder und Nachrichten"), page), 0,
                   Qt::AlignTop);
    box->addSpacing(scaled(15));
    // Each language in its own words.
    d_german = new QRadioButton(QStringLiteral("Deutsch"), page);
    d_french = new QRadioButton(QStringLiteral("Français"), page);
    d_italian = new QRadioButton(QStringLiteral("Italiano"), page);
    d_english = new QRadioButton(QStringLiteral("English"), page);
    box->addWidget(d_german);
    box->addWidget(d_french);
    box->addWidget(d_italian);
    box->addWidget(d_english);
    box->addStretch();

    // A language other than the three named here shows German checked, so applyChanges always
    // finds one of the four checked.
    switch (d_settings->appLang()) {
    case QLocale::English:
        d_english->setChecked(true);
        break;
    case QLocale::French:
        d_french->setChecked(true);
        break;
    case QLocale::Italian:
        d_italian->setChecked(true);
        break;
    default:
        d_german->setChecked(true);
        break;
    }
    keepTabStopOnChecked({d_german, d_french, d_italian, d_english});
    return page;
}

QWidget* SettingsDlg::buildBankingPage()
{
    QWidget* page = createTab(tr("Banking"));
    auto* box = new QVBoxLayout(page);
    const int margin = scaled(s_paneMargin);
    box->setContentsMargins(margin, margin, margin, margin);
    box->setSpacing(scaled(10));

    box->addWidget(new QLabel(
        tr("Wählen Sie Ihre Zahlungserfassungs-Software bzw. eBanking-Webseite Ihres \nFinanzinstitutes aus:")
            .simplified(),
        page));
    box->addSpacing(scaled(20));

    for (int i = 0; i < kSlotCount; ++i) {
        auto* row = new QHBoxLayout();
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(scaled(10));

        // The radio marks the active slot; it can only be chosen once the slot holds a name.
        auto* radio = new QRadioButton(QString::number(i + 1), page);
        radio->setFixedWidth(scaled(60));
        // Starts disabled; loadTargets enables each radio whose slot has a stored name.
        radio->setEnabled(false);
        auto* combo = new QComboBox(page);
        combo->setMaxVisibleItems(100);
        row->addWidget(radio, 1);
        row->addWidget(combo, 2);
        row->addStretch(2);
        box->addLayout(row);

        d_bankRadios.append(radio);
        d_bankBoxes.append(combo);
        // Placeholders so that loadTargets can index every slot; it overwrites them with the
        // stored values.
        d_storedBanks.append(QByteArray());
        d_bankChosen.append(false);
        connect(combo, QOverload<int>::of(&QComboBox::activated), this, &SettingsDlg::targetSelected);
    }
    box->addStretch();

    // A stored slot outside the six rows marks none of them.
    const int current = d_settings->currentBank();
    // setChecked also works on the still-disabled radio. All six radios share the page as parent,
    // so checking one unchecks the others.
    if (current >= 0 && current < kSlotCount)
        d_bankRadios[current]->setChecked(true);
    loadTargets();
    keepTabStopOnChecked(d_bankRadios);
    return page;
}

QWidget* SettingsDlg::buildImagePage()
{
    QWidget* page = createTab(tr("Bild anzeigen"));
    auto* box = new QVBoxLayout(page);
    const int margin = scaled(s_paneMargin);
    box->setContentsMargins(margin, margin, margin, margin);
    box->setSpacing(scaled(8));

    d_saveImage = new QCheckBox(tr("Bild in Datei Speichern"), page);
    box->addWidget(d_saveImage);

    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(scaled(20));
    row->addWidget(new QLabel(tr("Dateiname:"), page));
    d_imagePath = new QLineEdit(page);
    d_imagePath->setReadOnly(true);
    row->addWidget(d_imagePath);
    auto* browse = new QPushButton(tr("Durchsuchen..."), page);
    row->addWidget(browse);
    box->addLayout(row);
    box->addStretch();

    d_saveImage->setChecked(d_settings->saveImage());
    d_imagePath->setText(d_settings->imagePath());
    connect(browse, &QPushButton::clicked, this, &SettingsDlg::onSetImageFile);
    return page;
}

QWidget* SettingsDlg::buildResolutionPage()
{
    QWidget* page = createTab(tr("Auflösung"));
    auto* outer = new QHBoxLayout(page);
    const int margin = scaled(s_paneMargin);
    outer->setContentsMargins(margin, margin, margin, margin);
    outer->setSpacing(0);

    auto* box = new QVBoxLayout();
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(scaled(8));
    d_gray16Dpi200 = new QRadioButton(tr("16 Graustufen / 200 DPI"), page);
    d_gray256Dpi200 = new QRadioButton(tr("256 Graustufen / 200 DPI"), page);
    d_gray16Dpi300 = new QRadioButton(tr("16 Graustufen / 300 DPI"), page);
    d_gray256Dpi300 = new QRadioButton(tr("256 Graustufen / 300 DPI"), page);
    box->addWidget(d_gray16Dpi200);
    box->addWidget(d_gray256Dpi200);
    box->addWidget(d_gray16Dpi300);
    box->addWidget(d_gray256Dpi300);
    box->addStretch();
    box->addStretch();
    outer->addLayout(box);
    outer->addStretch();

    // There is no default case: a stored mode outside the four leaves all of them unchecked, and
    // applyChanges then keeps the stored mode.
    switch (d_settings->scanMode()) {
    case Settings::Gray16Dpi200:
        d_gray16Dpi200->setChecked(true);
        break;
    case Settings::Gray256Dpi200:
        d_gray256Dpi200->setChecked(true);
        break;
    case Settings::Gray16Dpi300:
        d_gray16Dpi300->setChecked(true);
        break;
    case Settings::Gray256Dpi300:
        d_gray256Dpi300->setChecked(true);
        break;
    }
    keepTabStopOnChecked({d_gray16Dpi200, d_gray256Dpi200, d_gray16Dpi300, d_gray256Dpi300});
    return page;
}

QWidget* SettingsDlg::buildSoundPage()
{
    QWidget* page = createTab(tr("Akustik-Ton"));
    auto* box = new QVBoxLayout(page);
    const int margin = scaled(s_paneMargin);
    box->setContentsMargins(margin, margin, margin, margin);
    box->setSpacing(scaled(8));

    d_okSound = new QCheckBox(tr("Korrekte Codierzeile"), page);
    d_failSound = new QCheckBox(tr("Fehlerhafte Codierzeile"), page);
    d_led = new QCheckBox(tr("Dorvex LED"), page);
    box->addWidget(d_okSound, 0, Qt::AlignTop);
    box->addWidget(d_failSound, 0, Qt::AlignTop);
    box->addWidget(d_led, 0, Qt::AlignTop);
    box->addStretch();

    d_okSound->setChecked(d_settings->okSoundOn());
    d_failSound->setChecked(d_settings->failSoundOn());
    d_led->setChecked(d_settings->ledOn());
    return page;
}

bool SettingsDlg::readTargets(QWidget* parent, const AppPath& path, QStringList* names)
{
    const QByteArray file = path.configFilePath();
    // The file is tested at its local path; a missing one is reported by AppPath with the given
    // parent.
    if (!QFileInfo(IniFileParser::localPath(file)).isFile()) {
        path.configFileError(parent);
        return false;
    }
    const QList<QByteArray> list = IniFileParser::getKrediList(file);
    if (list.isEmpty()) {
        MyMessageBox::critical(parent, tr("Dorvex Konfigurationsdatei"),
                               tr("Die Konfigurationsdatei enthält keine Kreditoren-Software zur Auswahl! Bitte "
                                  "installieren Sie eine aktuelle Konfigurationsdatei"));
        return false;
    }
    // The list is cleared only on success, so a failure leaves *names untouched.
    names->clear();
    for (const QByteArray& name : list)
        names->append(QString::fromLatin1(name));
    return true;
}

void SettingsDlg::fillTargets(QComboBox* box, const QStringList& names)
{
    // The leading empty entry lets a slot be set to no software.
    box->addItem(QString());
    box->addItems(names);
}

void SettingsDlg::loadTargets(QComboBox* box, const AppPath& path)
{
    WaitCursor wait;
    box->clear();
    QStringList names;
    if (readTargets(box, path, &names))
        fillTargets(box, names);
}

void SettingsDlg::loadTargets()
{
    WaitCursor wait;
    // The file is read, and a problem with it reported, once for all six rows.
    QStringList names;
    // The first chooser parents any message box, so at most one is shown and not six.
    const bool haveNames = readTargets(d_bankBoxes[0], d_settings->d_appPath, &names);
    for (int i = 0; i < kSlotCount; ++i) {
        QComboBox* box = d_bankBoxes[i];
        // When the file could not be read, each chooser stays empty, and findText below cannot
        // match.
        box->clear();
        if (haveNames)
            fillTargets(box, names);
        const QByteArray stored = d_settings->bank(i);
        // Filling the chooser makes the empty entry current, so a stored name the file does not
        // offer shows as empty. Its radio is still enabled, because that depends only on the
        // stored bytes.
        const int index = box->findText(QString::fromLatin1(stored), Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0)
            box->setCurrentIndex(index);
        d_bankRadios[i]->setEnabled(!stored.isEmpty());
        d_storedBanks[i] = stored;
        // Resetting the flag makes applyChanges write back the stored name, not the text the
        // chooser shows.
        d_bankChosen[i] = false;
    }
    // setEnabled does not emit toggled, so the focus stops are recomputed here by hand.
    tabStopOnChecked(d_bankRadios);
}

void SettingsDlg::targetSelected()
{
    WaitCursor wait;
    // Called other than from one of the six choosers, the index is -1 and nothing changes.
    const int c = d_bankBoxes.indexOf(qobject_cast<QComboBox*>(sender()));
    if (c < 0)
        return;
    d_bankChosen[c] = true;

    const bool named = !d_bankBoxes[c]->currentText().isEmpty();
    d_bankRadios[c]->setEnabled(named);
    tabStopOnChecked(d_bankRadios);
    // Slot 0 has no earlier slot to hand the mark to.
    if (named || c == 0)
        return;
    // An emptied slot hands the active mark to the first earlier slot that holds a name.
    for (int i = 0; i < c; ++i) {
        if (d_bankRadios[i]->isEnabled()) {
            d_bankRadios[i]->setChecked(true);
            return;
        }
    }
}

void SettingsDlg::targetHelp() {}

QString SettingsDlg::imageFileName(const QString& chosen)
{
    const QFileInfo info(chosen);
    // Example: "D:/scans/Beleg.PNG" becomes "D:/scans/Beleg.png". "beleg.tar.gz" becomes
    // "beleg.tar.jpg". A name with no suffix has an empty suffix, which is not in the list, so it
    // gets ".jpg".
    QString suffix = info.suffix().toLower();
    if (!QImageWriter::supportedImageFormats().contains(suffix.toLatin1()))
        suffix = QStringLiteral("jpg");
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.') + suffix;
}

void SettingsDlg::onSetImageFile()
{
    // The current path is the dialog's starting point; when the field is empty, the home directory
    // is used.
    QString start = d_imagePath->text().trimmed();
    if (start.isEmpty())
        start = QDir::homePath();
    const QString chosen = QFileDialog::getSaveFileName(this, tr("Dateinamen auswählen"), start,
                                                        tr("Bilddatei (*.jpg *.png *.bmp *.tif)"));
    // A cancelled dialog returns an empty string and leaves the field as it was.
    if (!chosen.isEmpty())
        d_imagePath->setText(imageFileName(chosen));
}

void SettingsDlg::helpRequested()
{
    const AppPath& path = d_settings->d_appPath;
    // TolerantMode accepts a local file path as well as a URL string; when the system cannot open
    // it, AppPath reports the error.
    if (!QDesktopServices::openUrl(QUrl(path.helpFilePath(), QUrl::TolerantMode)))
        path.helpFileError(this);
}

void SettingsDlg::applyChanges()
{
    for (int i = 0; i < kSlotCount; ++i) {
        // A chooser the user picked from writes its current text, which may be empty and then
        // clears the slot. An untouched slot writes its stored name, even one the chooser could
        // not show.
        const QByteArray name = d_bankChosen[i] ? d_bankBoxes[i]->currentText().toLatin1() : d_storedBanks[i];
        d_settings->setBank(i, name);
        // While no radio is checked, setCurrentBank is not called and the stored current slot
        // stays.
        if (d_bankRadios[i]->isChecked())
            d_settings->setCurrentBank(i);
    }

    d_settings->setAllFonts(false);

    if (d_german->isChecked())
        d_settings->setAppLang(QLocale::German);
    else if (d_french->isChecked())
        d_settings->setAppLang(QLocale::French);
    else if (d_italian->isChecked())
        d_settings->setAppLang(QLocale::Italian);
    else if (d_english->isChecked())
        d_settings->setAppLang(QLocale::English);

    d_settings->setOkSoundOn(d_okSound->isChecked());
    d_settings->setFailSoundOn(d_failSound->isChecked());
    // The dialog has no control for the result dialogs: OK switches them off, the success dialog and
    // the code-line correction dialog alike.
    d_settings->setOkImageOn(false);
    d_settings->setFailImageOn(false);
    d_settings->setLedOn(d_led->isChecked());

    // Each branch tests one button, so the order only matters if more than one were checked.
    if (d_gray16Dpi200->isChecked())
        d_settings->setScanMode(Settings::Gray16Dpi200);
    else if (d_gray256Dpi200->isChecked())
        d_settings->setScanMode(Settings::Gray256Dpi200);
    else if (d_gray256Dpi300->isChecked())
        d_settings->setScanMode(Settings::Gray256Dpi300);
    else if (d_gray16Dpi300->isChecked())
        d_settings->setScanMode(Settings::Gray16Dpi300);

    // Trimmed like the starting point in onSetImageFile.
    d_settings->setImagePath(d_imagePath->text().trimmed());
    d_settings->setSaveImage(d_saveImage->isChecked());
}

void SettingsDlg::onAccepted()
{
    // The settings are written before accept closes the dialog, so the caller of exec already sees
    // the new values.
    applyChanges();
    accept();
}
