// Test entry point: one QApplication for the whole test program, so widgets, the clipboard and
// queued connections work in every test.
#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // A test that needs a display is skipped (ctest's skip code) when no X server was started.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")) {
        fprintf(stderr, "no display: skipped\n");
        return 77;
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
