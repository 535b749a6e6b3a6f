#include "decode/keystroke_text.h"

#include "decode/key_names.h"
#include "platform/make_codes.h"

namespace ta {

namespace {

class Writer {
 public:
  explicit Writer(KeystrokeText& out) : out_(out) { out_.length = 0; }

  Writer& add(char c) {
    if (out_.length < KeystrokeText::kCapacity) out_.bytes[out_.length++] = c;
    return *this;
  }
  Writer& add(Text text) {
    for (int i = 0; i < text.length; ++i) add(static_cast<char>(text.at(i)));
    return *this;
  }
  Writer& addNumber(int n) {
    if (n >= 10) addNumber(n / 10);
    return add(static_cast<char>('0' + n % 10));
  }
  // The key-name tables pad names for the table's columns ("Alt-  F").
  Writer& addName(Text name) {
    for (int i = 0; i < name.length; ++i) {
      if (name.at(i) == ' ' && out_.length > 0 && out_.bytes[out_.length - 1] == '-') continue;
      add(static_cast<char>(name.at(i)));
    }
    return *this;
  }

 private:
  KeystrokeText& out_;
};

}  // namespace

KeystrokeText describeKeystroke(uint8_t character, uint8_t scan) {
  KeystrokeText out;
  Writer w(out);
  if (isKeyWithoutCharacter(character, scan)) {
    if (scan == 0) {
      w.add("<Ctrl-Break>");
      return out;
    }
    const Text name = keyWithoutCharacterName(character, scan);
    if (isKeyName(name))
      w.add('<').addName(name).add('>');
    else
      w.add("<extended ").addNumber(scan).add('>');
    return out;
  }
  if (character == 13 && scan == codeOf(MakeCode::Enter)) {
    w.add("<Enter>");
  } else if (character == 8 && scan == codeOf(MakeCode::Backspace)) {
    w.add("<Backspace>");
  } else if (character == 9 && scan == codeOf(MakeCode::Tab)) {
    w.add("<Tab>");
  } else if (character == 27 && scan == codeOf(MakeCode::Esc)) {
    w.add("<Esc>");
  } else if (character == 127) {
    w.add("<Ctrl-Backspace>");
  } else if (character < 32) {
    w.add("<Ctrl-").add(static_cast<char>(character + 64)).add('>');
  } else {
    w.add(static_cast<char>(character));
  }
  return out;
}

}  // namespace ta
