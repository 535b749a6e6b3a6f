/*
 * Paints the fixed text of the live display from top to bottom: the labels of rows 1 to 4, the
 * table headings, the address columns and the key legend. Each print relies on the cursor and
 * colour left by the calls before it, so the statements cannot be reordered freely. The gaps match
 * the columns where the pointer panel, buffer window and slot table write.
 */
#include "display/frame.h"

#include "display/display_state.h"
#include "display/fields.h"
#include "platform/keyboard_data_area.h"
#include "platform/platform.h"

namespace ta {

namespace {

// Leaves the label colour in effect, which the "/" and the legends on the same row then use.
void label(int row, Text text) {
  moveCursor(row, 1);
  setColors(displayState.palette.labelColor, 0);
  printText(text);
}

void addressColumns() {
  setColors(displayState.palette.addressColor, 0);
  // Slot i sits on row 6 + i, so the sixteen slots fill rows 7 to 22, the same rows drawSlotTable
  // uses.
  for (int i = 1; i <= kSlotCount; ++i) {
    const int16_t address = static_cast<int16_t>(addressOf(slotOffset(i)));
    char hex[4];
    moveCursor(6 + i, 1);
    numericField(4, address);
    moveCursorToColumn(6);
    stringField(4, formatHex(static_cast<uint16_t>(address), hex));
    moveCursorToColumn(12);
    numericField(2, static_cast<int16_t>(i));
  }
}

}  // namespace

// Painted once per start of the live display; the refresh only ever writes
// the fields this leaves blank.
void drawFrame() {
  clearScreen();

  // These 18 characters end just before column 19, where showPointerValue puts the decimal
  // address.
  label(1, "Buffer head is at ");
  moveCursorToColumn(24);
  printText("/");
  moveCursorToColumn(33);
  setColors(0, 7);
  // The units digits of slots 1 to 16, black on white, over columns 33 to 48 of the window.
  printText("1234567890123456");
  moveCursorToColumn(51);
  // The digits changed the colour, so it has to be set back for the rest of the row.
  setColors(displayState.palette.labelColor, 0);
  printText("<== Physical buffer position", true);

  label(2, "Buffer last is at ");
  moveCursorToColumn(24);
  printText("/");
  moveCursorToColumn(51);
  printText("<== Physical buffer contents", true);

  label(3, "Buffer tail is at ");
  moveCursorToColumn(24);
  printText("/");
  moveCursorToColumn(51);
  printText("<== Relative buffer position", true);

  label(4, "Buffer contains ");
  moveCursorToColumn(20);
  printText("characters");
  moveCursorToColumn(51);
  setColors(displayState.palette.headColor, 0);
  printText("<== (H)ead / (L)ast /");
  setColors(displayState.palette.tailColor, 0);
  printText(" (T)ail", true);

  moveCursor(5, 1);
  setColors(displayState.palette.titleColor, 0);
  printText("Address    Position   ASCII", true);

  moveCursor(6, 1);
  printText("Dec  Hex   Phy  Rel  1st 2nd  Chr  Type      Description");
  printText("     Status    Comment", true);

  addressColumns();

  // No line end after the legend: on row 25 it would scroll the screen.
  moveCursor(25, 1);
  setColors(displayState.palette.legendColor, 0);
  printText("F1 - Clear Buffer   F2 - Execute Buffer   ");
  printText("F3 - Quit   F4 - Help");
}

}  // namespace ta
