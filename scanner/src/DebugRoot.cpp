#include "DebugFolder.h"

// Each link variant of the library compiles this file with its own root, so tests can use a private one.
#ifndef RAVAVIVE_DEBUG_ROOT
#define RAVAVIVE_DEBUG_ROOT "/tmp"
#endif

const char* ravavive::debugRoot()
{
    return RAVAVIVE_DEBUG_ROOT;
}
