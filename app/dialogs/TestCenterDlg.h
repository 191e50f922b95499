#pragma once
// The test center, in one of two modes chosen when it is built:
// - first steps: the user picks the payment software to work with; "Fertigstellen" accepts once one is
//   picked;
// - scan test: every slip read while the dialog is open is shown here (account, reference, amount)
//   instead of being typed into the payment software.
#include "services/AppPath.h"
#include "MainWindow.h"

#include <QImage>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

class TestCenterDlg : public MainWindow
{
    Q_OBJECT

public:
    TestCenterDlg(QWidget* parent, const AppPath& path, bool firstSteps);

    // The chosen payment software; empty in scan-test mode.
    QString getTarget() const;

    // An empty entry, then the payment programs of the configuration file.
    static void loadTargets(QComboBox* box, const AppPath& path);
    // Plays a sound file when the store's "Settings/SignalsEnabled" allows it.
    static void playSound(const QString& file);

    // What a QR payload shows: account, reference and amount of a bill of version 0100 or 0200 (a line
    // the payload lacks stays empty); for any other code the reason in `reference`.
    static void qrFields(const QString& text, QString* account, QString* reference, QString* amount);

    // For tests and the screenshot run.
    QLineEdit* line() const { return d_line; }
    QLabel* konto() const { return d_konto; }
    QLabel* refNr() const { return d_refNr; }
    QLabel* betrag() const { return d_betrag; }
    int resultPage() const;
    QComboBox* targets() const { return d_targets; }
    const QString& helpFile() const { return d_helpFile; }

public slots:
    void handleScan(QString text, const QImage& image, int kind);
    void handlePenAvailable(bool yes);
    void handleImage(const QImage& image);
    void handleNext();
    void handlePrev();
    void handleRepeat();
    void showVideo();
    void showManual();
    void targetSelected();
    void targetHelp();
    void handleFertig();

private:
    QVBoxLayout* pageBox(QWidget* page);
    QWidget* buildTargetPage(QWidget* tab);
    QWidget* buildScanTestPage(QWidget* tab);
    void succeed(const QString& account, const QString& reference, const QString& amount);
    void fail();

    QStackedLayout* d_pages;
    QPushButton* d_next;
    QPushButton* d_prev;
    QPushButton* d_fertig;
    QLineEdit* d_line;
    QLabel* d_konto;
    QLabel* d_refNr;
    QLabel* d_betrag;
    QLabel* d_image;
    QLabel* d_penStatus;
    int d_step;
    AppPath d_appPath;
    QStackedLayout* d_gratulation;
    QLabel* d_resultText;
    QComboBox* d_targets;
    QString d_helpFile;
    bool d_busy;
    bool d_deviceSeen;
    bool d_scanOk;
    // The note on the cursor and the example's animation, shown once a payment software is picked.
    QWidget* d_note;
    QWidget* d_animation;
    // The first line of the scan-test page, shown again with "Wiederholen".
    QWidget* d_welcome;
    // The bar's Close button, the default one.
    QPushButton* d_close;
};
