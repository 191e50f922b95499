#include "ProcessAncestry.h"

#include <QFile>
#include <QList>
#include <unistd.h>

namespace processancestry {

namespace {

// Deeper than any real chain; a table that changes while it is read cannot make the walk go round.
const int kMaxDepth = 256;

} // namespace

qint64 parentFromStatus(const QByteArray& statusLine)
{
    // The name stands in parentheses and may hold ") " itself: the fields go on after the last ')'.
    const int nameEnd = statusLine.lastIndexOf(')');
    if (nameEnd < 0)
        return -1;
    const QList<QByteArray> fields = statusLine.mid(nameEnd + 1).simplified().split(' ');
    if (fields.size() < 2)
        return -1;
    bool ok = false;
    const qint64 parent = fields.at(1).toLongLong(&ok);
    return ok && parent >= 0 ? parent : -1;
}

QVector<qint64> ancestorsOf(qint64 pid)
{
    QVector<qint64> chain;
    qint64 current = pid;
    while (chain.size() < kMaxDepth) {
        QFile status(QStringLiteral("/proc/%1/stat").arg(current));
        if (!status.open(QIODevice::ReadOnly))
            break;
        const qint64 parent = parentFromStatus(status.readLine());
        // 0: the first process has no parent in this table.
        if (parent <= 0 || parent == current || chain.contains(parent))
            break;
        chain.append(parent);
        current = parent;
    }
    return chain;
}

FocusLayer::Owner ownerOfProcess(qint64 pid)
{
    const qint64 self = ::getpid();
    if (pid == self)
        return FocusLayer::Owner::ThisProgram;
    if (ancestorsOf(self).contains(pid))
        return FocusLayer::Owner::Starter;
    return FocusLayer::Owner::OtherApplication;
}

} // namespace processancestry
