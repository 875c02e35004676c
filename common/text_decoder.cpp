#include "common/text_decoder.h"

#include <unicode/ucnv.h>

#include "common/codepage_table.h"
#include "common/double_byte_tables.h"
#include "common/icu_codecs.h"
#include "common/utf_codecs.h"

namespace common {

using detail::CodePageEntry;
using detail::ConverterPtr;
using detail::DecodePrefix;
using detail::DecodeUtf16;
using detail::DecodeUtf8Prefix;
using detail::DoubleByteTable;
using detail::DoubleByteTableFor;
using detail::FindEntry;
using detail::OpenConverter;
using detail::RotatesControls;
using detail::SubstituteReplacementCharacter;
using detail::UnrotateDecoded;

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
