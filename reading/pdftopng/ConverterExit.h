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
    kPageTooLarge = 4,
    kPageNotRendered = 5,
    kNotRunnable = 99,      // called wrongly
    kLibrariesMissing = 127 // the system's loader gave up before the converter ran
};

} // namespace converterexit
