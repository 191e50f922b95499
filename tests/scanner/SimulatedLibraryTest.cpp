// The drop-in test variant of libravavive.so: the program's own library calls reach a simulated ZO40
// whose feeder is the folder named by RAVAVIVE_SIM_FEEDER.
#include "TestSupport.h"
#include "ravavive.h"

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

} // namespace
