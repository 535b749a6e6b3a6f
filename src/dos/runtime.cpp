// The few library functions gcc may call on its own even in a freestanding
// build, for copies and fills of structures. The loops must not be turned
// back into calls of the very functions they implement.
#pragma GCC optimize("no-tree-loop-distribute-patterns")
#include <stddef.h>
#include <stdint.h>

extern "C" {

void* memset(void* destination, int value, size_t count) {
  uint8_t* d = static_cast<uint8_t*>(destination);
  while (count--) *d++ = static_cast<uint8_t>(value);
  return destination;
}

void* memcpy(void* destination, const void* source, size_t count) {
  uint8_t* d = static_cast<uint8_t*>(destination);
  const uint8_t* s = static_cast<const uint8_t*>(source);
  while (count--) *d++ = *s++;
  return destination;
}

void* memmove(void* destination, const void* source, size_t count) {
  uint8_t* d = static_cast<uint8_t*>(destination);
  const uint8_t* s = static_cast<const uint8_t*>(source);
  if (d < s) {
    while (count--) *d++ = *s++;
  } else {
    d += count;
    s += count;
    while (count--) *--d = *--s;
  }
  return destination;
}

int memcmp(const void* a, const void* b, size_t count) {
  const uint8_t* x = static_cast<const uint8_t*>(a);
  const uint8_t* y = static_cast<const uint8_t*>(b);
  for (; count; --count, ++x, ++y)
    if (*x != *y) return *x < *y ? -1 : 1;
  return 0;
}

// The vtables of the abstract platform interfaces point here; nothing ever
// calls through them, so reaching it is a fault.
void __cxa_pure_virtual() {
  __builtin_trap();
}
}
