#pragma once
// Where the installed files lie: everything hangs below the installation root, the parent of the
// executable's folder. File and folder names go through translation, so a table can point the manual
// and the video at the maker's web pages.
#include <QByteArray>
#include <QObject>
#include <QString>

class QWidget;

class AppPath : public QObject
{
    Q_OBJECT

public:
    // The maker's remote-support page, opened from the about box.
    static constexpr const char* kRemoteSupportUrl = "https://support.tramundo.example/fernwartung";

    // Works out the root from the running executable.
    explicit AppPath(QObject* parent);
    // Takes the root as given.
    explicit AppPath(const QString& root);
    // Dialogs keep a copy of the locations they were given; the copy has no parent.
    AppPath(const AppPath& other);

    const QString& root() const { return d_root; }

    // The root followed by each component behind a directory separator; nothing is checked or cleaned.
    QString filePath(const QString& a) const;
    QString filePath(const QString& a, const QString& b) const;
    QString filePath(const QString& a, const QString& b, const QString& c) const;

    QString errorSoundPath() const;
    QString successSoundPath() const;
    // In the file system's own encoding (QFile::encodeName), as the configuration reader opens it.
    QByteArray configFilePath() const;
    QString targetHelpPath(const QString& name) const;
    QString defaultHelpPath() const;
    // A web address once a translation table is loaded, else the bare manual file name.
    QString helpFilePath() const;
    QString videoFilePath() const;

    // Critical boxes telling the user that the installation is incomplete.
    void helpFileError(QWidget* parent) const;
    void videoFileError(QWidget* parent) const;
    void configFileError(QWidget* parent) const;

    // Opens an existing local file or folder with the desktop; false when nothing is there or the
    // desktop refuses it.
    static bool openDesktopFile(const QString& path);
    // Opens the remote-support page; returns whether the desktop accepted the address.
    bool openTeamViewer(QWidget* parent) const;

    // Language code (two letters) of the system locale and of the default locale.
    static QString systemLang();
    QString defaultLang() const;

private:
    QString d_root;
};
