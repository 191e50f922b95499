// The numbering of saved scans, from the names already in the folder.
#include "app/SavedScan.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(SavedScan, NextNumberComesAfterEveryImageAndText)
{
    const struct
    {
        QStringList names;
        int next;
    } cases[] = {
        {{}, 1},
        {{"scan1.png", "scan7.png"}, 8},
        {{"scan7.png", "scan12.txt"}, 13},                         // a text without its image counts
        {{"scanX.png", "other9.png", "scan.png", "scan3.jpg"}, 1}, // other names and formats do not
        {{"Scan4.PNG", "scan005.txt"}, 6},                         // case and leading zeros as the folder has them
        {{"scan99999999999.png", "scan2.png"}, 3},                 // a number too large for the counter is none
        {{"scan-5.png"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names.join(' ').toStdString());
        EXPECT_EQ(savedscan::nextNumber(c.names, "scan", "png"), c.next);
    }
    EXPECT_EQ(savedscan::numberOf("beleg12.txt", "beleg", "txt"), 12);
    EXPECT_EQ(savedscan::numberOf("beleg.txt", "beleg", "txt"), 0);
}

TEST(SavedScan, FolderIsListed)
{
    QTemporaryDir dir;
    for (const char* name : {"beleg2.jpg", "beleg9.txt", "beleg20.png"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(savedscan::nextScanNumber(dir.path(), "beleg", "jpg"), 10);
    EXPECT_EQ(savedscan::nextScanNumber(dir.path() + "/missing", "beleg", "jpg"), 1);
}
