#include "scanner/src/DebugFolder.h"

#include <string>
#include <unistd.h>

// Test processes run side by side: each one gets its own folder root below the build's test root, so the
// trace folder one test makes never catches the lines of another.
const char* ravavive::debugRoot()
{
    static const std::string root = std::string(RAVAVIVE_TEST_DEBUG_ROOT) + "/" + std::to_string(getpid());
    return root.c_str();
}
