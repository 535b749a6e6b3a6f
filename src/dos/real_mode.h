// The machine as a real-mode program reaches it: far bytes and words through
// FS, I/O ports, the interrupt flag and the few BIOS and DOS services the
// target uses. gcc assumes DS = ES = SS and never touches FS, so FS is the
// one segment register these helpers may load freely.
#pragma once
#include <stdint.h>

#include "platform/bios_data_area.h"

namespace ta::dos {

// The BIOS data area's segment, where its offsets are the offsets above.
constexpr uint16_t kBiosDataSegment = kBiosDataStart >> 4;

struct FarPointer {
  uint16_t offset;
  uint16_t segment;
};

// With a constant segment and offset (the BIOS data area's fields) the
// segment is pushed and the offset addressed directly: no register, and no
// address-size prefix, which the general form pays on every access.
[[gnu::always_inline]] inline uint8_t farReadByte(uint16_t segment, uint16_t offset) {
  uint8_t value;
  if (__builtin_constant_p(segment) && __builtin_constant_p(offset))
    asm volatile("pushw %1\n\tpopw %%fs\n\tmovb %%fs:%c2, %0"
                 : "=q"(value)
                 : "i"(segment), "i"(offset)
                 : "memory");
  else
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%k2), %0"
                 : "=q"(value)
                 : "r"(segment), "r"(static_cast<uint32_t>(offset))
                 : "memory");
  return value;
}

[[gnu::always_inline]] inline void farWriteByte(uint16_t segment, uint16_t offset, uint8_t value) {
  if (__builtin_constant_p(segment) && __builtin_constant_p(offset))
    asm volatile("pushw %0\n\tpopw %%fs\n\tmovb %2, %%fs:%c1"
                 :
                 : "i"(segment), "i"(offset), "q"(value)
                 : "memory");
  else
    asm volatile("movw %w0, %%fs\n\tmovb %2, %%fs:(%k1)"
                 :
                 : "r"(segment), "r"(static_cast<uint32_t>(offset)), "q"(value)
                 : "memory");
}

inline uint16_t farReadWord(uint16_t segment, uint16_t offset) {
  uint16_t value;
  asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%k2), %w0"
               : "=r"(value)
               : "r"(segment), "r"(static_cast<uint32_t>(offset))
               : "memory");
  return value;
}

inline void farWriteWord(uint16_t segment, uint16_t offset, uint16_t value) {
  asm volatile("movw %w0, %%fs\n\tmovw %w2, %%fs:(%k1)"
               :
               : "r"(segment), "r"(static_cast<uint32_t>(offset)), "r"(value)
               : "memory");
}

inline uint8_t inPort(uint16_t port) {
  uint8_t value;
  asm volatile("inb %w1, %0" : "=a"(value) : "Nd"(port));
  return value;
}

inline void outPort(uint16_t port, uint8_t value) {
  asm volatile("outb %0, %w1" : : "a"(value), "Nd"(port));
}

inline void disableInterrupts() {
  asm volatile("cli" ::: "memory");
}
inline void enableInterrupts() {
  asm volatile("sti" ::: "memory");
}
// Interrupts on, then asleep until the next one: STI takes effect only after
// the instruction behind it, so one that is already pending ends the HLT
// rather than coming in before it.
inline void enableInterruptsAndHalt() {
  asm volatile("sti\n\thlt" ::: "memory");
}

// The PE bit of the machine status word: set for a real-mode program only
// in a virtual 8086 machine. SMSW is allowed at any privilege level.
inline bool inVirtual8086Mode() {
  uint16_t msw;
  asm volatile("smsw %w0" : "=r"(msw));
  return (msw & 1) != 0;
}

// INT 2Fh AX=1680h: a multitasker gives the rest of the program's time slice
// to others and answers AL = 0; without one AL stays as it was.
inline bool releaseTimeSlice() {
  bool released;
  asm volatile("pushal\n\tmovw $0x1680, %%ax\n\tint $0x2f\n\ttestb %%al, %%al\n\tpopal"
               : "=@ccz"(released)
               :
               : "memory");
  return released;
}

struct Registers {
  uint16_t ax, bx, cx, dx;
};

// INT 10h. Some video BIOSes do not keep BP, SI and DI across a call.
inline Registers int10(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp"
               : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx)
               :
               : "esi", "edi", "memory", "cc");
  return Registers{ax, bx, cx, dx};
}

struct VideoState {
  uint8_t mode;
  uint8_t page;
};

inline VideoState currentVideoMode() {
  const Registers r = int10(0x0F00);
  return VideoState{static_cast<uint8_t>(r.ax & 0x7F), static_cast<uint8_t>(r.bx >> 8)};
}

// The cursor of page 0: shape (start and end scan lines) and position.
struct CursorState {
  uint16_t shape;
  uint8_t row;     // from 0
  uint8_t column;  // from 0
};

inline CursorState currentCursor() {
  const Registers r = int10(0x0300);
  return CursorState{r.cx, static_cast<uint8_t>(r.dx >> 8), static_cast<uint8_t>(r.dx & 0xFF)};
}

// INT 15h AH=C0h: feature byte 1 of the BIOS's configuration table, or 0
// where there is no table (carry set or AH not 0; a BIOS without the service
// leaves the carry set here).
inline uint8_t biosFeatureByte1() {
  uint16_t ax = 0xC000, segment, offset;
  bool failed;
  asm volatile("pushw %%es\n\tstc\n\tint $0x15\n\tmovw %%es, %w1\n\tpopw %%es"
               : "+a"(ax), "=r"(segment), "=b"(offset), "=@ccc"(failed)
               :
               : "memory");
  if (failed || (ax >> 8) != 0) return 0;
  return farReadByte(segment, static_cast<uint16_t>(offset + 5));
}

// INT 21h AH=35h: the vector as DOS knows it.
inline FarPointer interruptVector(uint8_t number) {
  uint16_t offset, segment;
  asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %w1\n\tpopw %%es"
               : "=b"(offset), "=r"(segment)
               : "a"(static_cast<uint16_t>(0x3500 | number))
               : "memory", "cc");
  return FarPointer{offset, segment};
}

// INT 21h AH=25h, with DS:DX pointing at the handler.
inline void setInterruptVector(uint8_t number, FarPointer handler) {
  asm volatile("pushw %%ds\n\tmovw %w2, %%ds\n\tint $0x21\n\tpopw %%ds"
               :
               : "a"(static_cast<uint16_t>(0x2500 | number)), "d"(handler.offset),
                 "r"(handler.segment)
               : "memory", "cc");
}

inline uint16_t codeSegment() {
  uint16_t cs;
  asm("movw %%cs, %w0" : "=r"(cs));
  return cs;
}

[[noreturn]] inline void exitToDos(uint8_t status) {
  asm volatile("int $0x21" : : "a"(static_cast<uint16_t>(0x4C00 | status)) : "memory");
  __builtin_unreachable();
}

}  // namespace ta::dos
