// The reader's holder of the scanner library's image handles, and the library's own code-line reader asked
// of our library, which has none.
#include "OcrBFixture.h"
#include "reading/ScannerCodelineReader.h"

#include <dlfcn.h>

namespace {

using OcrBReading = OcrBFixture;

// The holder gives back what the library handed out, once, when it goes, and nothing while it holds.
TEST_F(OcrBReading, ImageGivesItsHandleBackOnceWhenItGoes)
{
    DV_HIMAGE frontHandle = 0, rearHandle = 0;
    {
        DeviceManager::Image front, rear, neverFilled;
        scan(front, rear);
        frontHandle = front.handle();
        rearHandle = rear.handle();
        EXPECT_TRUE(calls().freed.empty());
    }
    EXPECT_EQ(calls().freed, (std::map<DV_HIMAGE, int>{{frontHandle, 1}, {rearHandle, 1}}))
        << "each handle once, and no call for the holder that never got one";
}

// Our library has no code-line reader: the reader says so as it says any reply of the library it cannot
// place, resets the unit and reports no line; the next slip is handled as ever.
TEST_F(OcrBReading, LibraryWithoutTheCodelineReader)
{
    ASSERT_EQ(dlsym(RTLD_DEFAULT, kCodelineReaderSymbol), nullptr) << "a library with the reader is loaded";
    {
        DeviceManager::Image front, rear;
        const ByteImage page = scan(front, rear);
        EXPECT_FALSE(reader->readOcrB(front, page));
        EXPECT_TRUE(calls().freed.empty()) << "the caller's image stays the caller's";
    }
    ASSERT_EQ(record->messages.size(), 1);
    EXPECT_EQ(record->messages[0].title, QStringLiteral("Dorvex"));
    EXPECT_EQ(record->messages[0].text, kInternalError + QStringLiteral("\nWo: DVCodelineReadFromBitmap Code: -1002"));
    EXPECT_EQ(calls().resets, 1);
    EXPECT_TRUE(record->recognized.isEmpty());
    EXPECT_TRUE(record->devices.isEmpty()) << "the unit stays connected";

    record->messages.clear();
    calls() = LibraryCalls();
    feedSlip();
    tick();
    ASSERT_EQ(record->recognized.size(), 1);
    EXPECT_EQ(record->recognized[0].type, DeviceManager::NoCode);
    EXPECT_EQ(calls().freed.size(), 2u);
    EXPECT_TRUE(record->messages.isEmpty());
}

} // namespace
