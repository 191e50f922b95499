#pragma once
// The parts under measurement log timing lines and decoder complaints on every call; the bench keeps them
// off the terminal so that its own progress and table stay readable.
namespace quiet {
void install();
}
