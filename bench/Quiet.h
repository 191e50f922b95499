#pragma once
// The parts under measurement log timing lines and decoder complaints on every call; the bench keeps them
// off the terminal so that its own progress and table stay readable.
#include <cstdio>

namespace quiet {
void install();

// The third decoder prints a line on standard output for every QR segment it skips, and the program keeps
// doing so; the bench's standard output must still carry its result alone (`scripts/bench > table.md`).
// Points standard output (file descriptor 1 and stdout) at standard error for everything printed from now
// on, and returns a stream on the original standard output for the result.
std::FILE* keepStandardOutputForResult();
} // namespace quiet
