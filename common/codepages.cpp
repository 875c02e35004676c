#include "common/codepages.h"

#include <unicode/ucnv.h>

#include <iterator>
#include <memory>

#include "common/codepage_table.h"
#include "common/double_byte_tables.h"
#include "common/icu_codecs.h"
#include "common/utf_codecs.h"

// Decoding and encoding whole texts and streams: each code page takes the fastest path that
// gives the same result (our own UTF code, the double-byte tables), and ICU takes the rest.

namespace common {

using detail::CodePageEntry;
using detail::ConverterPtr;
using detail::DecodeAll;
using detail::DecodePrefix;
using detail::DecodeUtf16;
using detail::DecodeUtf8;
using detail::DecodeUtf8Prefix;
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
using detail::OpenConverter;
using detail::RotateForEncoding;
using detail::RotatesControls;
using detail::SubstituteReplacementCharacter;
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

struct TextDecoder::State {
  const CodePageEntry* entry = nullptr;
  const DoubleByteTable* table = nullptr;  // the tables of a double-byte code page
  bool own_code = false;                   // UTF-8 or a table decode well-formed text
  ConverterPtr icu;                        // opened on first use
  bool icu_holds_bytes = false;            // ICU keeps the start of a character
  std::string carry;                       // the start of a character cut off by a piece
  bool ended = false;
  std::size_t replaced = 0;

  // Decodes bytes through ICU, which keeps the start of a character cut off at the end (unless
  // last) for the next piece.
  void DecodeWithIcu(std::string_view bytes, bool last, std::u16string& out) {
    if (!icu) {
      icu = OpenConverter(*entry);
      UErrorCode err = U_ZERO_ERROR;
      if (icu) {
        ucnv_setToUCallBack(icu.get(), SubstituteReplacementCharacter, &replaced, nullptr,
                            nullptr, &err);
      }
      if (!icu || U_FAILURE(err)) {
        icu.reset();
        ended = true;
        return;
      }
    }
    const std::size_t from = out.size();
    detail::AppendDecoded(icu.get(), bytes, last, out);
    if (RotatesControls(entry->number)) {
      for (std::size_t k = from; k < out.size(); ++k) out[k] = UnrotateDecoded(out[k]);
    }
    UErrorCode err = U_ZERO_ERROR;
    icu_holds_bytes = !last && ucnv_toUCountPending(icu.get(), &err) > 0;
  }
};

TextDecoder::TextDecoder(CodePage cp) : state_(std::make_unique<State>()) {
  state_->entry = FindEntry(cp);
  if (state_->entry == nullptr) return;
  state_->table = DoubleByteTableFor(*state_->entry);
  state_->own_code = cp == kCodePageUtf8 || state_->table != nullptr;
}

TextDecoder::~TextDecoder() = default;

bool TextDecoder::ok() const { return state_->entry != nullptr; }
bool TextDecoder::ended() const { return state_->ended; }
std::size_t TextDecoder::replaced() const { return state_->replaced; }

void TextDecoder::Decode(std::string_view bytes, bool last, std::u16string& out) {
  State& s = *state_;
  if (s.entry == nullptr || s.ended) return;
  std::string joined;
  if (!s.carry.empty()) {
    joined = std::move(s.carry);
    s.carry.clear();
    joined.append(bytes);
    bytes = joined;
  }
  const std::size_t from = out.size();
  const CodePage cp = s.entry->number;
  if (cp == kCodePageUtf16Le || cp == kCodePageUtf16Be) {
    const std::size_t whole = last ? bytes.size() : bytes.size() & ~std::size_t{1};
    DecodeUtf16(bytes.substr(0, whole), cp == kCodePageUtf16Be, out);
    s.carry.assign(bytes.substr(whole));
  } else {
    if (s.own_code && !s.icu_holds_bytes) {
      bool nul = false;
      const std::size_t done = cp == kCodePageUtf8 ? DecodeUtf8Prefix(bytes, out, &nul)
                                                   : DecodePrefix(*s.table, bytes, out, &nul);
      if (nul) {
        s.ended = true;
        return;
      }
      bytes.remove_prefix(done);
      // What stopped the tables near the end may be a character the next piece completes.
      constexpr std::size_t kLongestCharacter = 4;
      if (!last && bytes.size() < kLongestCharacter) {
        s.carry.assign(bytes);
        return;
      }
    }
    if (!bytes.empty() || (last && s.icu)) s.DecodeWithIcu(bytes, last, out);
  }
  // The text ends at its first U+0000.
  const std::size_t nul = out.find(u'\0', from);
  if (nul != std::u16string::npos) {
    out.resize(nul);
    s.ended = true;
    s.carry.clear();
  }
}

}  // namespace common
