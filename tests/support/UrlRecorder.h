#pragma once
// Stands in for the desktop's URL handler (QDesktopServices::setUrlHandler) and remembers what it
// was asked to open.
#include <QList>
#include <QObject>
#include <QUrl>

namespace testsupport {

class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.append(url); }
};

} // namespace testsupport
