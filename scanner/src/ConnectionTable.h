#pragma once
// The connection table behind the connection handles of the exported functions.
#include <cstdint>

constexpr int kTableEntries = 512;

// One entry per connection handle; word 0 is the state (0 not yet used, 1 open, 2 closed), word 2 the
// model number (0 when closed). The other words are not used.
extern uint16_t phInfo[kTableEntries][18];

// Connects that replied 0 minus disconnects that replied 0; saving a bitmap needs one.
extern int16_t nr_open;
