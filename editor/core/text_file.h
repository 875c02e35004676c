#pragma once

// How the editor reads and writes its text files: UTF-16 with either signature or a code page,
// and the UTF-16LE form Save writes.

#include <string>
#include <string_view>

#include "common/codepages.h"

namespace orvi {

// How a file's text is stored, by its first two bytes: FF FE little-endian UTF-16, FE FF
// big-endian UTF-16, anything else (also fewer than two bytes) text in some code page.
enum class TextStorage { Utf16Le, Utf16Be, CodePage };
TextStorage StorageOf(std::string_view bytes);

// Decoded text. It ends at the file's first zero character (a zero code unit in UTF-16, a zero
// byte in code-page text); cut says that something other than zeros followed it and was left
// out.
struct DecodedText {
  std::u16string text;
  bool cut = false;
};

// UTF-16 after its signature; an odd final byte is completed with a zero byte (the high byte
// of a little-endian unit, the low byte of a big-endian one).
DecodedText DecodeUtf16Text(std::string_view bytes, bool big_endian);

// Text without a signature in code page cp. 1200 and 1201 read the bytes as UTF-16 units;
// 65001 drops a leading UTF-8 signature (EF BB BF); every other code page decodes the bytes
// before the first zero byte. A code page the machine cannot convert gives an empty text.
DecodedText DecodeCodePageText(std::string_view bytes, common::CodePage cp);

// A file's bytes as the editor loads them: UTF-16 by its signature, anything else in cp.
DecodedText DecodeTextFile(std::string_view bytes, common::CodePage cp);

// The editor's saved file: the signature FF FE, then the text as UTF-16LE (the caller gives
// line ends as CR LF).
std::string EncodeSavedText(std::u16string_view text);

}  // namespace orvi
