#pragma once
// The library writes its trace and debug files only into folders that the user made for them on purpose.
// A folder under the shared temporary root could have been made by someone else to catch scan images or
// to plant links, so a folder counts only when it is a real directory (not a link) owned by the current
// user and not writable by group or others. The library never creates such a folder.
#include <cstddef>

namespace ravavive {

// Root under which the debug folders live: "/tmp" in the shipped library, a private folder in tests.
const char* debugRoot();

// Opens <root>/<name> as a directory descriptor when it passes the rule above, else -1.
int openDebugFolder(const char* name);

// Opens <folder fd>/<file> without following a link, creating it with mode 0600. flags: O_APPEND or O_TRUNC.
int openDebugFile(int folderFd, const char* file, int flags);

// Replaces <root>/<folder>/<file> with the bytes given, when the folder passes the rule. True when written.
bool writeDebugFile(const char* folder, const char* file, const void* data, size_t length);

} // namespace ravavive
