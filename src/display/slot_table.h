// Rows 7-22: one row per slot decoding what it holds and how it stands to
// the pointers.
#pragma once

namespace ta {

void drawSlotTable();

}  // namespace ta
