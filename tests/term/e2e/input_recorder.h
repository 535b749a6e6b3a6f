// What the input recorder says when it starts reading, and the line the
// test types to end what it records: no key handed back sends it.
#pragma once

inline constexpr const char* kReading = "[input recorder reading]\r\n";
inline constexpr const char* kEnd = "=end of input=\n";
