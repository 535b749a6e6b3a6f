#include "dos/dos_file.h"

namespace ta::dos {

namespace {

constexpr char kScratchName[] = "TA$WRITE.TMP";

// INT 21h with DS:DX at a buffer or name; returns AX, or -1 when DOS sets
// the carry flag.
int32_t dosCall(uint16_t ax, uint16_t bx, uint16_t cx, const void* dx) {
  bool failed;
  asm volatile("int $0x21" : "+a"(ax), "=@ccc"(failed), "+b"(bx), "+c"(cx) : "d"(dx) : "memory");
  return failed ? -1 : ax;
}

// AH=56h wants the new name at ES:DI, and ES = DS here.
bool renameFile(const char* from, const char* to) {
  bool failed;
  uint16_t ax = 0x5600;
  asm volatile("int $0x21" : "+a"(ax), "=@ccc"(failed) : "d"(from), "D"(to) : "memory");
  return !failed;
}

}  // namespace

bool writeToHandle(uint16_t handle, const void* data, uint16_t length) {
  return dosCall(0x4000, handle, length, data) == length;
}

bool writeWholeFile(const char* name, const void* data, uint16_t length) {
  const int32_t handle = dosCall(0x3C00, 0, 0, kScratchName);  // create, normal attributes
  if (handle < 0) return false;
  const int32_t written = dosCall(0x4000, static_cast<uint16_t>(handle), length, data);
  dosCall(0x3E00, static_cast<uint16_t>(handle), 0, nullptr);
  if (written != length) return false;
  dosCall(0x4100, 0, 0, name);  // rename refuses to replace a file
  return renameFile(kScratchName, name);
}

}  // namespace ta::dos
