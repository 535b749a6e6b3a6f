// The three live rows of the buffer window, columns 33-48, slot i in column
// 32 + i: what each slot holds, the rank of each queued key, and where the
// pointers stand.
#pragma once

namespace ta {

void showWindowContents();     // row 2
void showRelativePositions();  // row 3
void showMarkers();            // row 4

}  // namespace ta
