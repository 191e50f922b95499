// The processes this one descends from, read from the kernel's process table: the parent named in a
// status line whatever the process's name holds, and the chain of a real child up through this process.
#include "platform/focus/ProcessAncestry.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>
#include <unistd.h>

TEST(ProcessAncestry, ParentFromTheStatusLine)
{
    const struct
    {
        const char* line;
        qint64 parent;
    } cases[] = {
        {"4711 (bash) S 4242 4711 4711 34816 4711 4194304", 4242},
        {"12 (a) b) (c) R 9 12 12 0 -1", 9},      // a name with blanks and parentheses of its own
        {"13 (x)y) S 14 1 1\n", 14},
        {"1 (init) S 0 1 1 0 -1", 0},             // the first process: no parent
        {"no status line", -1},
        {"15 (cut) S", -1},
        {"16 (bad) S parent 1", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(processancestry::parentFromStatus(c.line), c.parent);
    }
}

TEST(ProcessAncestry, ChainOfAChildRunsThroughThisProcess)
{
    const qint64 self = QCoreApplication::applicationPid();
    const QVector<qint64> mine = processancestry::ancestorsOf(self);
    ASSERT_FALSE(mine.isEmpty());
    EXPECT_EQ(mine.first(), getppid());
    EXPECT_FALSE(mine.contains(self));

    QProcess child;
    child.start("sleep", {"30"});
    ASSERT_TRUE(child.waitForStarted());
    const QVector<qint64> chain = processancestry::ancestorsOf(child.processId());
    EXPECT_EQ(chain, QVector<qint64>{self} + mine);
    EXPECT_EQ(processancestry::ownerOfProcess(child.processId()), FocusLayer::Owner::OtherApplication);
    EXPECT_EQ(processancestry::ownerOfProcess(self), FocusLayer::Owner::ThisProgram);
    EXPECT_EQ(processancestry::ownerOfProcess(getppid()), FocusLayer::Owner::Starter);
    child.kill();
    child.waitForFinished();

    // A process that is gone, or never was, has no ancestors to tell.
    EXPECT_TRUE(processancestry::ancestorsOf(child.processId()).isEmpty());
}
