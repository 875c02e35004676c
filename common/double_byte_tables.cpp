#include "common/double_byte_tables.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

#include "common/icu_codecs.h"
#include "common/text_buffer.h"

namespace common::detail {
namespace {

// The table of type T for one of the double-byte code pages (932, 936, 949, 950), built by
// T::Build on first use and kept for the run; null for any other code page.
template <typename T>
const T* BuiltOnce(const CodePageEntry& e) {
  struct Slot {
    std::once_flag once;
    std::unique_ptr<T> table;
  };
  static Slot slots[4];
  int index = -1;
  switch (e.number) {
    case 932: index = 0; break;
    case 936: index = 1; break;
    case 949: index = 2; break;
    case 950: index = 3; break;
    default: return nullptr;
  }
  Slot& slot = slots[index];
  std::call_once(slot.once, [&] { slot.table = T::Build(e); });
  return slot.table.get();
}

}  // namespace

// The double-byte code pages (932, 936, 949, 950) decode a byte or a byte pair to one UTF-16
// unit. Their tables are read once from ICU, so that well-formed text decodes in a tight loop;
// any input the tables do not cover (a broken pair, an unassigned code) goes through ICU whole,
// which keeps every result identical to ICU's.
class DoubleByteTable {
 public:
  static const DoubleByteTable* For(const CodePageEntry& e) { return BuiltOnce<DoubleByteTable>(e); }
  friend const DoubleByteTable* BuiltOnce<DoubleByteTable>(const CodePageEntry& e);

  struct Extent {
    const unsigned char* stop;  // where decoding stopped
    std::size_t units;          // how many UTF-16 units were written
    bool nul;                   // stopped at a zero byte, the end of the text
    bool uncovered;             // stopped at bytes the tables do not cover
  };

  // Decodes the bytes from p on into q until limit (a pair that begins before limit is taken
  // whole, within end), or until the first zero byte, the only byte that decodes to U+0000 and
  // the end of the text, or until the first bytes the tables do not cover (a pair cut off by
  // end among them).
  Extent DecodePiece(const unsigned char* p, const unsigned char* limit, const unsigned char* end,
                     char16_t* q) const {
    char16_t* const q0 = q;
    const auto stop = [&](bool nul, bool uncovered) {
      return Extent{p, static_cast<std::size_t>(q - q0), nul, uncovered};
    };
    while (p < limit) {
      const unsigned b = *p;
      const char16_t single = single_[b];
      if (single != 0) {
        *q++ = single;
        ++p;
        if (b < 0x80 && ascii_identity_) {
          while (limit - p >= 8 && PlainAscii(p)) {
            for (int i = 0; i < 8; ++i) q[i] = p[i];
            p += 8;
            q += 8;
          }
        }
        continue;
      }
      if (b == 0) return stop(true, false);
      if (end - p < 2) return stop(false, true);
      const char16_t pair = pair_[b << 8 | p[1]];
      if (pair == 0) return stop(false, true);
      *q++ = pair;
      p += 2;
    }
    return stop(false, false);
  }

  // Decodes what the tables cover at the start of bytes, appending it to out, and answers how
  // many bytes that took: all of them, or up to the first zero byte (*nul is then set), or up
  // to the first bytes the tables do not cover. Works piece by piece through a small buffer,
  // so that the text itself is written once, by appending.
  std::size_t DecodePrefix(std::string_view bytes, std::u16string& out, bool* nul) const {
    constexpr std::size_t kPiece = 16 * 1024;
    char16_t piece[kPiece + 1];
    const auto* const begin = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* p = begin;
    const auto* const end = p + bytes.size();
    *nul = false;
    Reserve(out, out.size() + bytes.size());
    while (p < end) {
      const auto* const limit = end - p > static_cast<std::ptrdiff_t>(kPiece) ? p + kPiece : end;
      const Extent extent = DecodePiece(p, limit, end, piece);
      out.append(piece, extent.units);
      p = extent.stop;
      if (extent.nul || extent.uncovered) {
        *nul = extent.nul;
        break;
      }
    }
    return static_cast<std::size_t>(p - begin);
  }

  // Decodes the text of bytes (up to the first zero byte) into out; false, with out in any
  // state, when the tables do not cover it.
  bool DecodeAll(std::string_view bytes, std::u16string& out) const {
    bool nul = false;
    return DecodePrefix(bytes, out, &nul) == bytes.size() || nul;
  }

 private:
  enum class Kind : std::uint8_t { kInvalid, kSingle, kLead };

  // Eight bytes of ASCII without a zero byte.
  static bool PlainAscii(const unsigned char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    const bool high = (v & 0x8080808080808080ULL) != 0;
    const bool zero = ((v - 0x0101010101010101ULL) & ~v & 0x8080808080808080ULL) != 0;
    return !high && !zero;
  }

  // One ICU conversion that stops at the first error: the units of a complete, valid input.
  static std::optional<std::u16string> Exact(UConverter* conv, const char* bytes, std::size_t n) {
    ucnv_resetToUnicode(conv);
    UChar buf[8];
    UChar* dst = buf;
    const char* src = bytes;
    UErrorCode err = U_ZERO_ERROR;
    ucnv_toUnicode(conv, &dst, buf + 8, &src, bytes + n, nullptr, true, &err);
    if (U_FAILURE(err) || src != bytes + n) return std::nullopt;
    return std::u16string(reinterpret_cast<const char16_t*>(buf), static_cast<std::size_t>(dst - buf));
  }

  static std::unique_ptr<DoubleByteTable> Build(const CodePageEntry& e) {
    ConverterPtr conv = OpenConverter(e);
    if (!conv) return nullptr;
    UErrorCode err = U_ZERO_ERROR;
    ucnv_setToUCallBack(conv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    if (U_FAILURE(err)) return nullptr;
    auto t = std::make_unique<DoubleByteTable>();
    for (int b = 0; b < 256; ++b) {
      const char one = static_cast<char>(b);
      if (auto u = Exact(conv.get(), &one, 1)) {
        // U+0000 marks "not a single byte", so only the zero byte may decode to it.
        if (u->size() != 1 || ((*u)[0] == 0) != (b == 0)) continue;
        t->kind_[b] = Kind::kSingle;
        t->single_[b] = (*u)[0];
        continue;
      }
      bool lead = false;
      for (int trail = 0; trail < 256; ++trail) {
        const char two[2] = {one, static_cast<char>(trail)};
        const auto u = Exact(conv.get(), two, 2);
        // U+0000 marks "no pair", so a pair decoding to it (there is none) stays with ICU.
        if (u && u->size() == 1 && (*u)[0] != 0) {
          t->pair_[b << 8 | trail] = (*u)[0];
          lead = true;
        }
      }
      if (lead) t->kind_[b] = Kind::kLead;
    }
    if (RotatesControls(e.number)) {
      for (const int b : {0x1A, 0x1C, 0x7F}) t->single_[b] = UnrotateDecoded(t->single_[b]);
    }
    t->ascii_identity_ = true;
    for (int b = 1; b < 0x80; ++b) {
      if (t->kind_[b] != Kind::kSingle || t->single_[b] != b) t->ascii_identity_ = false;
    }
    return t;
  }

 public:
  DoubleByteTable() {
    kind_.fill(Kind::kInvalid);
    single_.fill(0);
    pair_.fill(0);
  }

 private:
  std::array<Kind, 256> kind_;
  std::array<char16_t, 256> single_;
  std::array<char16_t, 65536> pair_;
  bool ascii_identity_ = false;  // bytes 01..7F are themselves, as in every table so far
};

// Encoding to 932, 936, 949 and 950 writes one or two bytes for each UTF-16 unit. The table of
// every BMP character is read once from ICU, with the same close matches and substitutions as
// the ICU path, so that the results are identical; a text with surrogates (which these code
// pages cannot represent either) goes through ICU whole.
class DoubleByteEncoder {
 public:
  static const DoubleByteEncoder* For(const CodePageEntry& e) { return BuiltOnce<DoubleByteEncoder>(e); }
  friend const DoubleByteEncoder* BuiltOnce<DoubleByteEncoder>(const CodePageEntry& e);

  // Encodes text, which holds no U+0000, and adds the number of "?" substitutions to
  // *substituted. False, with out in any state, at the first surrogate.
  bool EncodeAll(std::u16string_view text, std::string& out, std::size_t& substituted) const {
    constexpr std::size_t kPiece = 16 * 1024;
    unsigned char piece[2 * kPiece];
    Reserve(out, text.size() * 2);
    const char16_t* p = text.data();
    const char16_t* const end = p + text.size();
    while (p < end) {
      const char16_t* const limit = end - p > static_cast<std::ptrdiff_t>(kPiece) ? p + kPiece : end;
      unsigned char* q = piece;
      while (p < limit) {
        const char16_t c = *p;
        if (c < 0x80 && ascii_identity_) {
          *q++ = static_cast<unsigned char>(c);
          ++p;
          continue;
        }
        const std::uint16_t code = code_[c];
        if (code == kUnmapped) {
          if (c >= 0xD800 && c <= 0xDFFF) return false;
          *q++ = '?';
          ++substituted;
        } else if (code < 0x100) {
          *q++ = static_cast<unsigned char>(code);
        } else {
          *q++ = static_cast<unsigned char>(code >> 8);
          *q++ = static_cast<unsigned char>(code & 0xFF);
        }
        ++p;
      }
      out.append(reinterpret_cast<const char*>(piece), static_cast<std::size_t>(q - piece));
    }
    return true;
  }

  DoubleByteEncoder() { code_.fill(kUnmapped); }

 private:
  static constexpr std::uint16_t kUnmapped = 0;

  static std::unique_ptr<DoubleByteEncoder> Build(const CodePageEntry& e) {
    ConverterPtr conv = OpenConverter(e);
    if (!conv) return nullptr;
    UErrorCode err = U_ZERO_ERROR;
    ucnv_setFallback(conv.get(), true);
    ucnv_setFromUCallBack(conv.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    if (U_FAILURE(err)) return nullptr;
    auto t = std::make_unique<DoubleByteEncoder>();
    for (std::uint32_t u = 1; u <= 0xFFFF; ++u) {
      if (u >= 0xD800 && u <= 0xDFFF) continue;
      const UChar in = RotatesControls(e.number) ? RotateForEncoding(static_cast<char16_t>(u))
                                                 : static_cast<UChar>(u);
      char bytes[8];
      char* dst = bytes;
      const UChar* src = &in;
      err = U_ZERO_ERROR;
      ucnv_resetFromUnicode(conv.get());
      ucnv_fromUnicode(conv.get(), &dst, bytes + sizeof bytes, &src, &in + 1, nullptr, true, &err);
      const auto n = dst - bytes;
      // No match: "?". (Default-ignorable characters come back as nothing at all.)
      if (U_FAILURE(err) || n == 0) continue;
      const auto b0 = static_cast<unsigned char>(bytes[0]);
      const auto b1 = static_cast<unsigned char>(bytes[1]);
      if (n == 1 && b0 != 0) {
        t->code_[u] = b0;
      } else if (n == 2 && b0 != 0) {
        t->code_[u] = static_cast<std::uint16_t>(b0 << 8 | b1);
      } else {
        return nullptr;  // an output these tables cannot hold: ICU does all of it
      }
    }
    t->ascii_identity_ = true;
    for (std::uint32_t u = 1; u < 0x80; ++u) {
      if (t->code_[u] != u) t->ascii_identity_ = false;
    }
    return t;
  }

  std::array<std::uint16_t, 65536> code_;  // kUnmapped, a single byte, or lead << 8 | trail
  bool ascii_identity_ = false;
};

const DoubleByteTable* DoubleByteTableFor(const CodePageEntry& e) {
  return DoubleByteTable::For(e);
}

std::size_t DecodePrefix(const DoubleByteTable& table, std::string_view bytes,
                         std::u16string& out, bool* nul) {
  return table.DecodePrefix(bytes, out, nul);
}

bool DecodeAll(const DoubleByteTable& table, std::string_view bytes, std::u16string& out) {
  return table.DecodeAll(bytes, out);
}

const DoubleByteEncoder* DoubleByteEncoderFor(const CodePageEntry& e) {
  return DoubleByteEncoder::For(e);
}

bool EncodeAll(const DoubleByteEncoder& table, std::u16string_view text, std::string& out,
               std::size_t& substituted) {
  return table.EncodeAll(text, out, substituted);
}

}  // namespace common::detail
