#pragma once
// The PDF converter's exit codes: what it tells the reader went wrong. One table for the converter that
// ends with them and the reader that explains them to the user.
namespace converterexit {

enum Code
{
    kDone = 0,
    kPdfNotOpened = 1,
    kOutputNotWritten = 2,
    kPermissions = 3, // the PDF is locked by a password
    // A page too large to render, or one that would not render, is skipped and the others are written;
    // the run ends with the code of what was skipped (too large before not rendered), and every skipped
    // page is named by a marker file beside the pages.
    kPageTooLarge = 4,
    kPageNotRendered = 5,
    kNotRunnable = 99,      // called wrongly
    kLibrariesMissing = 127 // the system's loader gave up before the converter ran
};

// The converter went through every page asked for: the pages it could render are written.
constexpr bool pagesWritten(int code)
{
    return code == kDone || code == kPageTooLarge || code == kPageNotRendered;
}

// The name of the marker file of a skipped page is the page's file name with this suffix in place of
// ".png"; it holds the page's code (kPageTooLarge or kPageNotRendered) as a decimal number.
constexpr const char* kSkippedSuffix = ".skipped";

} // namespace converterexit
