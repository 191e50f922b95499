#pragma once
// The settings dialog: language, the six payment-software slots, image saving, scan resolution,
// sounds and the LED box. It reads the stored values when it is built and writes them back only on OK.
#include "MainWindow.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

class AppPath;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class Settings;

class SettingsDlg : public MainWindow
{
    Q_OBJECT

public:
    // The page the dialog opens at.
    enum Section
    {
        GeneralSection = 0,
        LanguageSection = 1,
        BankingSection = 2
    };

    static constexpr int kSlotCount = 6;

    SettingsDlg(QWidget* parent, Settings* settings, SettingsDlg::Section section);

    // Fills the six choosers from the configuration file and selects the stored names.
    void loadTargets();
    // Fills one chooser: an empty entry, then the payment programs of the configuration file.
    static void loadTargets(QComboBox* box, const AppPath& path);

    // The file name a chosen save name becomes: the suffix in lower case when the image writer
    // knows it, else "jpg".
    static QString imageFileName(const QString& chosen);
    // The tab index a section opens.
    static int pageOf(int section);

    // The controls, for the tests.
    const QList<QComboBox*>& bankBoxes() const { return d_bankBoxes; }
    const QList<QRadioButton*>& bankRadios() const { return d_bankRadios; }

public slots:
    void helpRequested();
    void applyChanges();
    void onAccepted() override;
    void targetSelected();
    void targetHelp();
    void onSetImageFile();

private:
    QWidget* buildLanguagePage();
    QWidget* buildBankingPage();
    QWidget* buildImagePage();
    QWidget* buildResolutionPage();
    QWidget* buildSoundPage();

    // The names of the configuration file, or false after telling the user why there are none.
    static bool readTargets(QWidget* parent, const AppPath& path, QStringList* names);
    static void fillTargets(QComboBox* box, const QStringList& names);

    Settings* d_settings;
    QList<QComboBox*> d_bankBoxes;
    QList<QRadioButton*> d_bankRadios;
    QCheckBox* d_okSound;
    QCheckBox* d_failSound;
    QCheckBox* d_led;
    QRadioButton* d_gray16Dpi200;
    QRadioButton* d_gray256Dpi200;
    QRadioButton* d_gray16Dpi300;
    QRadioButton* d_gray256Dpi300;
    QCheckBox* d_saveImage;
    QLineEdit* d_imagePath;
    QRadioButton* d_german;
    QRadioButton* d_french;
    QRadioButton* d_english;
    QRadioButton* d_italian;

    // A slot's stored name is written back unless the user picked another entry in its chooser: a
    // name the configuration file does not (or no longer) offer must not be lost by pressing OK.
    QList<QByteArray> d_storedBanks;
    QList<bool> d_bankChosen;
};
