// Screens as the DOS test build and the web page's tests write them (the
// 4000 bytes of B800:0000, character then attribute for every cell) and as
// the golden files hold them, with a readable account of where two screens
// differ.
#pragma once
#include <stdint.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/video_hardware.h"

namespace ta::test {

using Screen = std::vector<Cell>;  // kScreenCells cells, row by row

std::optional<Screen> readScreenDump(const std::string& path);
// The characters and colours of a golden screen file; border and cursor,
// which a dump does not hold, are left out.
std::optional<Screen> readGoldenScreen(const std::string& path);
// The border colour of a golden screen file.
std::optional<int> readGoldenBorder(const std::string& path);
std::optional<std::vector<uint8_t>> readBytes(const std::string& path);

// Empty when equal; otherwise every differing cell (up to a limit) and both
// versions of the rows concerned.
std::string describeDifferences(const Screen& expected, const Screen& actual,
                                const std::string& expectedName, const std::string& actualName);

}  // namespace ta::test
