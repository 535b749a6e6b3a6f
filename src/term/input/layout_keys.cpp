#include "term/input/layout_keys.h"

#include "sim/bios_key_table.h"
#include "sim/typed_character.h"

namespace ta::term {

namespace {

using ta::sim::LayoutLevel;

constexpr uint8_t kLevelModifiers[] = {0, ta::sim::kShift, ta::sim::kAltGr};

// The first key, by level (plain before Shift before AltGr), whose column
// at that level is `character` and dead or not as asked. The extra key of
// 102-key boards, the tables' last row, comes first: what it types (the
// German |, on AltGr-1 too in KEYB's layout) is typed there on the
// keyboards that have it.
PcKey find(const ta::sim::KeyboardLayout& layout, uint8_t character, bool dead) {
  for (int level = ta::sim::kPlainLevel; level <= ta::sim::kAltGrLevel; ++level)
    for (int n = 0; n < layout.keyCount; ++n) {
      const ta::sim::LayoutKey& key = layout.keys[(n + layout.keyCount - 1) % layout.keyCount];
      if (key.characters[level] == character && key.deadAt(static_cast<LayoutLevel>(level)) == dead)
        return PcKey{key.make, kLevelModifiers[level]};
    }
  return PcKey{};
}

LayoutPresses pair(PcKey first, PcKey second) {
  if (!first.exists() || !second.exists()) return LayoutPresses{};
  return LayoutPresses{{first, second}, 2};
}

}  // namespace

PcKey layoutKey(const ta::sim::KeyboardLayout& layout, uint8_t character) {
  return find(layout, character, false);
}

LayoutPresses layoutPresses(const ta::sim::KeyboardLayout& layout, uint32_t codePoint) {
  const ta::sim::TypedCharacter typed = ta::sim::typedFromUnicode(codePoint);
  if (typed.kind != ta::sim::TypedCharacter::Kind::kCharacter) return LayoutPresses{};
  // A letter with an accent the code page lacks: the accent, then the letter.
  if (typed.accent != 0)
    return pair(find(layout, typed.accent, true), layoutKey(layout, typed.character));
  if (const PcKey key = layoutKey(layout, typed.character); key.exists())
    return LayoutPresses{{key}, 1};
  for (int a = 0; a < layout.accentCount; ++a) {
    const ta::sim::Accent& accent = layout.accents[a];
    for (int i = 0; accent.letters[i] != 0; ++i)
      if (static_cast<uint8_t>(accent.accented[i]) == typed.character)
        return pair(find(layout, accent.accent, true),
                    layoutKey(layout, static_cast<uint8_t>(accent.letters[i])));
  }
  return pair(find(layout, typed.character, true), PcKey{MakeCode::Space, 0});
}

}  // namespace ta::term
