// The drop-in test variant of libravavive.so: the program's own library calls reach a simulated ZO40 (or
// VA100, by RAVAVIVE_SIM_MODEL) whose feeder is the folder named by RAVAVIVE_SIM_FEEDER.
#include "tests/support/TestSupport.h"
#include "scanner/include/ravavive.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(SimulatedLibrary, IsTheOneLoaded)
{
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&DVConnect), &info), 0);
    EXPECT_NE(std::string(info.dli_fname).find("simscanner"), std::string::npos) << info.dli_fname;
}

TEST(SimulatedLibrary, FeederVariablePlugsTheUnitInAndOut)
{
    unsetenv("RAVAVIVE_SIM_FEEDER");
    int16_t handle = 0;
    EXPECT_EQ(DVConnect(nullptr, nullptr, DV_MODEL_ZO40, &handle), -3);
    EXPECT_EQ(DVConnect(nullptr, nullptr, DV_MODEL_VA100, &handle), -3);

    QTemporaryDir feeder;
    ASSERT_TRUE(feeder.isValid());
    setenv("RAVAVIVE_SIM_FEEDER", feeder.path().toLocal8Bit().constData(), 1);
    ASSERT_EQ(DVConnect(nullptr, nullptr, DV_MODEL_ZO40, &handle), 0);
    char serial[13] = {};
    EXPECT_EQ(DVUnitIdentify(handle, nullptr, nullptr, nullptr, nullptr, nullptr, serial, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr, nullptr, nullptr),
              0);
    EXPECT_STREQ(serial, "ZS4000012345");
    unsigned char sense = 9, status[4] = {};
    EXPECT_EQ(DVPeripheralStatus(handle, nullptr, &sense, status), 0);
    EXPECT_EQ(status[0] & 0x01, 0) << "empty feeder";

    // Pulling the unit out: the next status fails as with a lost unit, and the disconnect still closes.
    unsetenv("RAVAVIVE_SIM_FEEDER");
    int lost = DVPeripheralStatus(handle, nullptr, &sense, status);
    EXPECT_TRUE(lost == -2 || lost == -4) << lost;
    EXPECT_EQ(DVDisconnect(handle, nullptr), 0);
    EXPECT_EQ(DVConnect(nullptr, nullptr, DV_MODEL_ZO40, &handle), -3);
}

// With RAVAVIVE_SIM_MODEL=VA100 the unit on the bus is a VA100: a page laid into the feeder is scanned
// and read back front side only.
TEST(SimulatedLibrary, ModelVariableSwapsInAVa100)
{
    QTemporaryDir feeder;
    ASSERT_TRUE(feeder.isValid());
    setenv("RAVAVIVE_SIM_MODEL", "VA100", 1);
    setenv("RAVAVIVE_SIM_FEEDER", feeder.path().toLocal8Bit().constData(), 1);
    int16_t handle = 0;
    EXPECT_EQ(DVConnect(nullptr, nullptr, DV_MODEL_ZO40, &handle), -3);
    ASSERT_EQ(DVConnect(nullptr, nullptr, DV_MODEL_VA100, &handle), 0);
    EXPECT_EQ(handle, 1);

    QImage page(900, 600, QImage::Format_Grayscale8);
    page.fill(230);
    ASSERT_TRUE(page.save(feeder.filePath("page.png")));
    unsigned char sense = 9, status[4] = {};
    EXPECT_EQ(DVPeripheralStatus(handle, nullptr, &sense, status), 0);
    EXPECT_EQ(status[0] & 0x01, 0x01);
    long nrDoc = 0;
    ASSERT_EQ(DVDocHandle(handle, nullptr, 0, 0, 0, 'F', 5, 0, 1, 'G', 0, &nrDoc, 0, 0), 0);
    DV_HIMAGE front = 0;
    ASSERT_EQ(DVReadImage(handle, nullptr, 1, 'F', 0, nrDoc, &front, nullptr, nullptr, nullptr), 0);
    ASSERT_NE(front, 0u);
    const auto* block = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(front));
    int32_t width = 0, height = 0;
    memcpy(&width, block + 4, 4);
    memcpy(&height, block + 8, 4);
    EXPECT_EQ(width, 600) << "900 pixels at 300 dpi";
    EXPECT_EQ(height, 400);
    EXPECT_EQ(DVFreeImage(nullptr, &front), 0);
    EXPECT_EQ(DVDisconnect(handle, nullptr), 0);
    unsetenv("RAVAVIVE_SIM_FEEDER");
    unsetenv("RAVAVIVE_SIM_MODEL");
}

// A page whose file name holds ".late." is a slip whose data come seconds after the read gave up: its scan
// fails, and the next slip comes back as itself, the size of its own page, not with the late data. Either
// model.
TEST(SimulatedLibrary, LateMarkerHasTheSlipsDataComeLate)
{
    QTemporaryDir feeder;
    ASSERT_TRUE(feeder.isValid());
    setenv("RAVAVIVE_SIM_FEEDER", feeder.path().toLocal8Bit().constData(), 1);
    for (const char* model : {"ZO40", "VA100"}) {
        SCOPED_TRACE(model);
        setenv("RAVAVIVE_SIM_MODEL", model, 1);
        const bool zo40 = std::string(model) == "ZO40";
        int16_t handle = 0;
        ASSERT_EQ(DVConnect(nullptr, nullptr, zo40 ? DV_MODEL_ZO40 : DV_MODEL_VA100, &handle), 0);
        // Lays a page of the size in and scans it: the library's reply, and the front image's size.
        auto scan = [&](const QString& name, int width, int height, int* size) {
            QImage page(width, height, QImage::Format_Grayscale8);
            page.fill(230);
            EXPECT_TRUE(page.save(feeder.filePath(name)));
            long nrDoc = 0;
            int rc = DVDocHandle(handle, nullptr, 0, 0, 0, zo40 ? 'X' : 'F', 5, 0, 1, 'G', 0, &nrDoc, 0, 0);
            DV_HIMAGE front = 0, rear = 0;
            if (rc == 0)
                rc = DVReadImage(handle, nullptr, 1, zo40 ? 'X' : 'F', 0, nrDoc, &front, zo40 ? &rear : nullptr,
                                 nullptr, nullptr);
            *size = 0;
            if (front)
                memcpy(size, reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(front)) + 4, 4);
            DVFreeImage(nullptr, &front);
            DVFreeImage(nullptr, &rear);
            return rc;
        };
        int own = 0, late = 0, after = 0;
        ASSERT_EQ(scan("b.png", 900, 600, &own), 0);
        EXPECT_NE(scan("a.late.png", 1200, 700, &late), 0);
        EXPECT_EQ(late, 0) << "an image of a slip whose data did not come";
        ASSERT_EQ(scan("b.png", 900, 600, &after), 0);
        EXPECT_EQ(after, own);
        EXPECT_EQ(DVDisconnect(handle, nullptr), 0);
    }
    unsetenv("RAVAVIVE_SIM_FEEDER");
    unsetenv("RAVAVIVE_SIM_MODEL");
}

// A file "resetunanswered" in the feeder folder makes the unit take every reset without a word: every open
// waits out the reset's time limit and replies 14, until the file is gone. Either model.
TEST(SimulatedLibrary, ResetUnansweredFileFailsEveryOpen)
{
    QTemporaryDir feeder;
    ASSERT_TRUE(feeder.isValid());
    setenv("RAVAVIVE_SIM_FEEDER", feeder.path().toLocal8Bit().constData(), 1);
    const QString marker = feeder.filePath("resetunanswered");
    for (const char* model : {"ZO40", "VA100"}) {
        SCOPED_TRACE(model);
        setenv("RAVAVIVE_SIM_MODEL", model, 1);
        const int peripheral = std::string(model) == "ZO40" ? DV_MODEL_ZO40 : DV_MODEL_VA100;
        QFile file(marker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        int16_t handle = 0;
        EXPECT_EQ(DVConnect(nullptr, nullptr, peripheral, &handle), DV_RESET_FAILED);
        EXPECT_EQ(DVDisconnect(handle, nullptr), 0);

        ASSERT_TRUE(QFile::remove(marker));
        ASSERT_EQ(DVConnect(nullptr, nullptr, peripheral, &handle), 0);
        unsigned char sense = 9, status[4] = {};
        EXPECT_EQ(DVPeripheralStatus(handle, nullptr, &sense, status), 0);
        EXPECT_EQ(DVDisconnect(handle, nullptr), 0);
    }
    unsetenv("RAVAVIVE_SIM_FEEDER");
    unsetenv("RAVAVIVE_SIM_MODEL");
}

} // namespace
