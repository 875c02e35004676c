#include "common/codepages.h"

#include "common/codepage_table.h"
#include "common/double_byte_tables.h"
#include "common/icu_codecs.h"
#include "common/utf_codecs.h"

// Decoding and encoding whole texts: each code page takes the fastest path that
// gives the same result (our own UTF code, the double-byte tables), and ICU takes the rest.

namespace common {

using detail::CodePageEntry;
using detail::DecodeAll;
using detail::DecodeUtf16;
using detail::DecodeUtf8;
using detail::DecodeWithIcu;
using detail::DoubleByteEncoder;
using detail::DoubleByteEncoderFor;
using detail::DoubleByteTable;
using detail::DoubleByteTableFor;
using detail::EncodeAll;
using detail::EncodeUtf16;
using detail::EncodeUtf8;
using detail::EncodeWithIcu;
using detail::FindEntry;
using detail::RotateForEncoding;
using detail::RotatesControls;
using detail::UnrotateDecoded;

bool DecodeBytes(CodePage cp, std::string_view bytes, std::u16string& out, std::size_t* replaced) {
  out.clear();
  std::size_t replacements = 0;
  if (replaced != nullptr) *replaced = 0;
  const CodePageEntry* e = FindEntry(cp);
  if (e == nullptr) return false;
  if (cp == kCodePageUtf16Le || cp == kCodePageUtf16Be) {
    DecodeUtf16(bytes, cp == kCodePageUtf16Be, out);
  } else {
    if (cp == kCodePageUtf8 && DecodeUtf8(bytes, out)) return !out.empty();
    if (const DoubleByteTable* table = DoubleByteTableFor(*e);
        table != nullptr && DecodeAll(*table, bytes, out)) {
      return !out.empty();
    }
    out.clear();  // whatever the tables decoded before they gave up
    if (!DecodeWithIcu(*e, bytes, out, replacements)) {
      out.clear();
      return false;
    }
    if (RotatesControls(cp)) {
      for (char16_t& c : out) c = UnrotateDecoded(c);
    }
  }
  // The text ends at its first U+0000; an empty text is no text.
  const std::size_t nul = out.find(u'\0');
  if (nul != std::u16string::npos) out.resize(nul);
  if (replaced != nullptr) *replaced = replacements;
  return !out.empty();
}

bool EncodeText(CodePage cp, std::u16string_view text, std::string& out, std::size_t* substituted) {
  out.clear();
  std::size_t substitutions = 0;
  if (substituted != nullptr) *substituted = 0;
  const CodePageEntry* e = FindEntry(cp);
  if (e == nullptr) return false;
  if (cp == kCodePageUtf16Le || cp == kCodePageUtf16Be) {
    if (text.empty()) return false;
    EncodeUtf16(text, cp == kCodePageUtf16Be, out);
    return true;
  }
  // Code-page output ends at its first zero byte, which only a U+0000 of the text produces.
  if (cp == kCodePageUtf8) {
    EncodeUtf8(text, out, substitutions);
    if (substituted != nullptr) *substituted = substitutions;
    return !out.empty();
  }
  const std::size_t nul = text.find(u'\0');
  if (nul != std::u16string_view::npos) text = text.substr(0, nul);
  // The table holds the control characters with their rotation already done.
  if (const DoubleByteEncoder* table = DoubleByteEncoderFor(*e);
      table != nullptr && EncodeAll(*table, text, out, substitutions)) {
    if (substituted != nullptr) *substituted = substitutions;
    return !out.empty();
  }
  out.clear();  // whatever the table encoded before it met a surrogate
  substitutions = 0;
  std::u16string rotated;
  if (RotatesControls(cp) && text.find_first_of(u"\u001A\u001C\u007F") != std::u16string_view::npos) {
    rotated.assign(text);
    for (char16_t& c : rotated) c = RotateForEncoding(c);
    text = rotated;
  }
  if (!EncodeWithIcu(*e, text, out, substitutions)) {
    out.clear();
    return false;
  }
  if (substituted != nullptr) *substituted = substitutions;
  return !out.empty();
}

}  // namespace common
