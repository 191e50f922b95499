#pragma once
// The about box: the maker's address and contact items, the version line with the configuration
// file's version and the scanner's serial number, the credits of the open-source components we link,
// and the remote-support button. It also holds the update-check slots with their progress dialog;
// no control of the box starts a check.
#include "MainWindow.h"

#include <QByteArray>
#include <QProgressDialog>
#include <QTimer>

class QUrl;
class UpdateChecker;

class AutoProgressDlg : public QProgressDialog
{
    Q_OBJECT

public:
    static constexpr int kStepMs = 200;

    explicit AutoProgressDlg(QWidget* parent);

    void setVisible(bool visible) override;

public slots:
    void onStop();
    void onProgress();

private:
    QTimer d_timer;
};

class AboutDlg : public MainWindow
{
    Q_OBJECT

public:
    AboutDlg(QWidget* parent, const QString& version, QByteArray serialNr, const QString& cfgVersion,
             UpdateChecker* checker);
    ~AboutDlg() override;

    // The version line; the serial number shows up to its first zero byte, "-" when nothing is left.
    static QString versionLine(const QString& version, const QByteArray& serialNr, const QString& cfgVersion);
    // The credits of the linked open-source components, as HTML.
    static QString creditsLine();

public slots:
    void onFernwartung();
    void onUpdate();
    void onError(QString message);
    void onAvailable();
    void onAboutQt(const QUrl& url);

private:
    UpdateChecker* d_updateChecker;
};
