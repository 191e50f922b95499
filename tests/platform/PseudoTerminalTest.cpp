// Whether a process holds the master side of a pseudo-terminal, read from the kernel's process table: the
// multiplexer's names, this process before, while and after it holds a master, a child that holds one and
// one that does not, and processes that cannot be looked into.
#include "platform/focus/PseudoTerminal.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

using pseudoterminal::Holding;

TEST(PseudoTerminal, MultiplexerNames)
{
    const struct
    {
        const char* link;
        bool multiplexer;
    } cases[] = {
        {"/dev/ptmx", true},      {"/dev/pts/ptmx", true},    {"/dev/pts/3", false},          {"/dev/tty", false},
        {"socket:[4711]", false}, {"/home/user/ptmx", false}, {"/dev/ptmx (deleted)", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pseudoterminal::isMultiplexer(c.link), c.multiplexer) << c.link;
}

TEST(PseudoTerminal, AProcessHoldsAMasterWhileItHasOneOpen)
{
    const qint64 self = QCoreApplication::applicationPid();
    EXPECT_EQ(pseudoterminal::heldBy(self), Holding::NoMaster);
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    EXPECT_EQ(pseudoterminal::heldBy(self), Holding::Master);
    ::close(master);
    EXPECT_EQ(pseudoterminal::heldBy(self), Holding::NoMaster);
}

TEST(PseudoTerminal, ChildrenAndProcessesThatCannotBeLookedInto)
{
    // `script` runs its command on a pseudo-terminal of its own, holding the master side.
    QProcess terminal, plain;
    terminal.start("script", {"-q", "-c", "sleep 30", "/dev/null"});
    plain.start("sleep", {"30"});
    ASSERT_TRUE(terminal.waitForStarted());
    ASSERT_TRUE(plain.waitForStarted());
    EXPECT_TRUE(QTest::qWaitFor([&] { return pseudoterminal::heldBy(terminal.processId()) == Holding::Master; }, 5000));
    EXPECT_EQ(pseudoterminal::heldBy(plain.processId()), Holding::NoMaster);
    for (QProcess* p : {&terminal, &plain}) {
        p->kill();
        p->waitForFinished();
    }
    // Gone, never there, or no process at all: nothing can be told.
    EXPECT_EQ(pseudoterminal::heldBy(terminal.processId()), Holding::CannotTell);
    EXPECT_EQ(pseudoterminal::heldBy(0), Holding::CannotTell);
    EXPECT_EQ(pseudoterminal::heldBy(-1), Holding::CannotTell);
}
