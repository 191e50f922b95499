// The limits the PDF converter runs within, on a program that uses processor time or memory on demand: they
// hold from the program's first instruction, a program at its processor-time limit is stopped and said to
// be, and one beyond its memory limit cannot allocate.
#include "reading/ChildProcess.h"
#include "tests/support/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

const QString kHog = QStringLiteral(CHILD_HOG);

// The soft limit of a resource as the hog writes it: -1 for none.
QByteArray softLimit(int resource)
{
    rlimit limit{};
    getrlimit(resource, &limit);
    return limit.rlim_cur == RLIM_INFINITY ? QByteArray("-1") : QByteArray::number(qulonglong(limit.rlim_cur));
}

TEST(ChildProcess, LimitsHoldFromTheProgramsStart)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("limits"));
    EXPECT_EQ(childprocess::run(kHog, {QStringLiteral("limits"), file}, 60000, {3, qint64(256) << 20}), 0);
    EXPECT_EQ(testsupport::readFile(file).trimmed(), QByteArray("3 268435456 0"));
    // Without limits the program has the caller's, but never a core file.
    EXPECT_EQ(childprocess::run(kHog, {QStringLiteral("limits"), file}, 60000), 0);
    EXPECT_EQ(testsupport::readFile(file).trimmed(), softLimit(RLIMIT_CPU) + ' ' + softLimit(RLIMIT_AS) + " 0");
}

TEST(ChildProcess, ProgramAtItsProcessorTimeLimitIsStopped)
{
    EXPECT_EQ(childprocess::run(kHog, {QStringLiteral("cpu")}, 120000, {1, 0}), childprocess::kCpuLimit);
}

TEST(ChildProcess, ProgramBeyondItsMemoryLimitCannotAllocate)
{
    const childprocess::Limits limits{0, qint64(128) << 20};
    EXPECT_EQ(childprocess::run(kHog, {QStringLiteral("memory"), QStringLiteral("512")}, 60000, limits), 3);
    EXPECT_EQ(childprocess::run(kHog, {QStringLiteral("memory"), QStringLiteral("32")}, 60000, limits), 0);
}

} // namespace
