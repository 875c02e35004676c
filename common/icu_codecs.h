#pragma once

// The code pages that our own code does not convert go through ICU: opening a converter for a
// code page, decoding and encoding whole texts with the programs' substitution rules, and the
// control characters that ICU's PC code-page converters rotate.

#include <unicode/ucnv.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "common/codepage_table.h"

namespace common::detail {

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// A converter for the code page; null when it has none in ICU or ICU cannot open it.
ConverterPtr OpenConverter(const CodePageEntry& e);

// ICU's converters for the PC code pages (437, 850, 866) and for 932 follow IBM's habit of
// rotating three control characters (byte 1A <-> U+001C, 1C <-> U+007F, 7F <-> U+001A). These
// code pages map every byte below 80 to itself, so the rotation is undone on the way in and
// done on the way out, and a control character survives a round trip unchanged.
inline bool RotatesControls(CodePage cp) {
  return cp == 437 || cp == 850 || cp == 866 || cp == 932;
}

// Decoded by ICU -> the code page's own meaning.
inline char16_t UnrotateDecoded(char16_t c) {
  switch (c) {
    case 0x001C: return 0x001A;
    case 0x007F: return 0x001C;
    case 0x001A: return 0x007F;
    default: return c;
  }
}

// The code page's own meaning -> what ICU must be given to write that byte.
inline char16_t RotateForEncoding(char16_t c) {
  switch (c) {
    case 0x001A: return 0x001C;
    case 0x001C: return 0x007F;
    case 0x007F: return 0x001A;
    default: return c;
  }
}

// Writes U+FFFD for every byte sequence the code page cannot decode.
// The context, when given, counts the substitutions.
void SubstituteReplacementCharacter(const void* context, UConverterToUnicodeArgs* args,
                                    const char*, int32_t, UConverterCallbackReason reason,
                                    UErrorCode* err);

// Decodes bytes with an open converter and appends them to out, a piece at a time; flush ends
// the input (a character cut at its end is then substituted). The error of the last call.
UErrorCode AppendDecoded(UConverter* conv, std::string_view bytes, bool flush, std::u16string& out);

// Decodes bytes into out (appending), every undecodable sequence as U+FFFD counted in replaced.
// The controls are left as ICU gives them. False when the converter cannot be used.
bool DecodeWithIcu(const CodePageEntry& e, std::string_view bytes, std::u16string& out,
                   std::size_t& replaced);
// Encodes text into out (appending), every character the code page cannot represent as "?"
// counted in substituted, close matches where the code page has them. The controls must be
// rotated already. False when the converter cannot be used.
bool EncodeWithIcu(const CodePageEntry& e, std::u16string_view text, std::string& out,
                   std::size_t& substituted);

}  // namespace common::detail
