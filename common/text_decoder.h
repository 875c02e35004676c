#pragma once

// Decoding a text that arrives in pieces, for the readers that take their input block by block.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "common/codepages.h"

namespace common {

// Decodes a text that arrives in pieces (read block by block) exactly as DecodeBytes decodes it
// whole: the bytes of a character that two pieces share are kept until the next piece completes
// them, and the text ends at its first U+0000. Undecodable bytes become replacement characters,
// and are counted, as there.
class TextDecoder {
 public:
  explicit TextDecoder(CodePage cp);
  ~TextDecoder();
  TextDecoder(const TextDecoder&) = delete;
  TextDecoder& operator=(const TextDecoder&) = delete;

  // False for an unknown code page: such a decoder decodes nothing.
  bool ok() const;
  // Appends the decoding of the next piece to out. `last` says that no piece follows: the bytes
  // of a character left incomplete at the end are then decoded as DecodeBytes decodes them.
  void Decode(std::string_view bytes, bool last, std::u16string& out);
  // The text has met its U+0000: what follows is not decoded.
  bool ended() const;
  // How many replacement characters so far stand for undecodable input.
  std::size_t replaced() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace common
