#include "common/codepages.h"

#include <langinfo.h>
#include <sys/mman.h>
#include <locale.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <mutex>
#include <cctype>
#include <cstring>
#include <memory>
#include <optional>

namespace common {
namespace {

struct CodePageEntry {
  CodePage number;
  const char* icu_name;      // nullptr: converted by our own code
  const char16_t* display;  // begins with the number
};

// Every code page the programs offer, in ascending order. 28603 is deliberately absent.
constexpr CodePageEntry kCodePages[] = {
    {437, "ibm-437", u"437  (OEM - United States)"},
    {850, "ibm-850", u"850  (OEM - Multilingual Latin I)"},
    {866, "ibm-866", u"866  (OEM - Russian)"},
    {874, "windows-874", u"874  (ANSI/OEM - Thai)"},
    {932, "windows-932", u"932  (ANSI/OEM - Japanese Shift-JIS)"},
    {936, "windows-936", u"936  (ANSI/OEM - Simplified Chinese GBK)"},
    {949, "windows-949", u"949  (ANSI/OEM - Korean)"},
    {950, "windows-950", u"950  (ANSI/OEM - Traditional Chinese Big5)"},
    {1200, nullptr, u"1200 (Unicode UCS-2 Little-Endian (BMP of ISO 10646))"},
    {1201, nullptr, u"1201 (Unicode UCS-2 Big-Endian)"},
    {1250, "windows-1250", u"1250  (ANSI - Central Europe)"},
    {1251, "windows-1251", u"1251  (ANSI - Cyrillic)"},
    {1252, "windows-1252", u"1252  (ANSI - Latin I)"},
    {1253, "windows-1253", u"1253  (ANSI - Greek)"},
    {1254, "windows-1254", u"1254  (ANSI - Turkish)"},
    {1255, "windows-1255", u"1255  (ANSI - Hebrew)"},
    {1256, "windows-1256", u"1256  (ANSI - Arabic)"},
    {1257, "windows-1257", u"1257  (ANSI - Baltic)"},
    {1258, "windows-1258", u"1258  (ANSI/OEM - Viet Nam)"},
    {20127, "US-ASCII", u"20127  (US-ASCII)"},
    {20866, "KOI8-R", u"20866  (Russian - KOI8-R)"},
    {20932, "EUC-JP", u"20932  (JIS X 0208-1990 & 0212-1990)"},
    {28591, "ISO-8859-1", u"28591  (ISO 8859-1 Latin I)"},
    {28592, "ISO-8859-2", u"28592  (ISO 8859-2 Central Europe)"},
    {28593, "ISO-8859-3", u"28593  (ISO 8859-3 Latin 3)"},
    {28594, "ISO-8859-4", u"28594  (ISO 8859-4 Baltic)"},
    {28595, "ISO-8859-5", u"28595  (ISO 8859-5 Cyrillic)"},
    {28596, "ISO-8859-6", u"28596  (ISO 8859-6 Arabic)"},
    {28597, "ISO-8859-7", u"28597  (ISO 8859-7 Greek)"},
    {28598, "ISO-8859-8", u"28598  (ISO 8859-8 Hebrew: Visual Ordering)"},
    {28599, "ISO-8859-9", u"28599  (ISO 8859-9 Latin 5)"},
    {28605, "ISO-8859-15", u"28605  (ISO 8859-15 Latin 9)"},
    {50220, "ISO-2022-JP", u"50220  (ISO-2022 Japanese with no halfwidth Katakana)"},
    {51932, "EUC-JP", u"51932  (EUC-Japanese)"},
    {51949, "EUC-KR", u"51949  (EUC-Korean)"},
    {54936, "GB18030", u"54936  (GB18030 Simplified Chinese)"},
    {65001, "UTF-8", u"65001  (UTF-8)"},
};

const CodePageEntry* FindEntry(CodePage cp) {
  for (const CodePageEntry& e : kCodePages) {
    if (e.number == cp) return &e;
  }
  return nullptr;
}

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

ConverterPtr OpenConverter(const CodePageEntry& e) {
  if (e.icu_name == nullptr) return nullptr;
  UErrorCode err = U_ZERO_ERROR;
  ConverterPtr conv(ucnv_open(e.icu_name, &err));
  if (U_FAILURE(err)) return nullptr;
  return conv;
}

bool CanOpen(const CodePageEntry& e) {
  if (e.icu_name == nullptr) return true;
  return OpenConverter(e) != nullptr;
}

// --- large buffers ---------------------------------------------------------------------------

// Fresh memory costs a page fault per 4 KB page; a whole lyric file or a 100 MB text passes
// through several buffers, so ask for transparent huge pages on big ones before they are
// touched. Only a hint: where the system declines, nothing changes.
void PreferHugePages(const void* data, std::size_t bytes) {
  constexpr std::uintptr_t kHuge = 2u << 20;
  if (bytes < 4 * kHuge) return;
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + kHuge - 1) & ~(kHuge - 1);
  const std::uintptr_t last = (begin + bytes) & ~(kHuge - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

template <typename String>
void Reserve(String& s, std::size_t size) {
  if (size > s.capacity()) {
    s.reserve(size);
    PreferHugePages(s.data(), s.capacity() * sizeof(typename String::value_type));
  }
}

// --- UTF-16 by our own code -------------------------------------------------------------------

// Little- or big-endian code units from bytes, appended to out; an odd final byte becomes the
// low (LE) or high (BE) byte of a last code unit.
void DecodeUtf16(std::string_view bytes, bool big_endian, std::u16string& out) {
  const std::size_t n = bytes.size();
  const std::size_t base = out.size();
  out.resize(base + (n + 1) / 2);
  char16_t* const q = out.data() + base;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t pairs = n / 2;
  for (std::size_t i = 0; i < pairs; ++i) {
    const unsigned a = p[2 * i];
    const unsigned b = p[2 * i + 1];
    q[i] = static_cast<char16_t>(big_endian ? (a << 8 | b) : (b << 8 | a));
  }
  if (n % 2 != 0) {
    const unsigned last = p[n - 1];
    q[pairs] = static_cast<char16_t>(big_endian ? last << 8 : last);
  }
}

void EncodeUtf16(std::u16string_view text, bool big_endian, std::string& out) {
  out.resize(text.size() * 2);
  char* q = out.data();
  for (char16_t c : text) {
    const char lo = static_cast<char>(c & 0xFF);
    const char hi = static_cast<char>(c >> 8);
    *q++ = big_endian ? hi : lo;
    *q++ = big_endian ? lo : hi;
  }
}

// --- UTF-8 output by our own code (the converter's usual destination, kept fast) -------------

// Encodes text into q, which has room for 3 bytes a unit, up to the text's first U+0000.
// Returns the bytes written; *units receives how many units were encoded. Unpaired surrogates
// become U+FFFD, as the platform converters write them, and are counted in lone.
std::size_t EncodeUtf8Piece(std::u16string_view text, unsigned char* q, std::size_t* units,
                            std::size_t& lone) {
  unsigned char* const q0 = q;
  const char16_t* const begin = text.data();
  const char16_t* p = begin;
  const char16_t* const end = p + text.size();
  while (p < end) {
    const std::uint32_t c = *p++;
    if (c < 0x80) {
      if (c == 0) {
        --p;
        break;
      }
      *q++ = static_cast<unsigned char>(c);
      // Runs of ASCII without U+0000, four units at a time.
      while (end - p >= 4) {
        std::uint64_t v;
        std::memcpy(&v, p, 8);
        const bool wide = (v & 0xFF80FF80FF80FF80ULL) != 0;
        const bool zero = ((v - 0x0001000100010001ULL) & ~v & 0x8000800080008000ULL) != 0;
        if (wide || zero) break;
        q[0] = static_cast<unsigned char>(p[0]);
        q[1] = static_cast<unsigned char>(p[1]);
        q[2] = static_cast<unsigned char>(p[2]);
        q[3] = static_cast<unsigned char>(p[3]);
        q += 4;
        p += 4;
      }
    } else if (c < 0x800) {
      *q++ = static_cast<unsigned char>(0xC0 | c >> 6);
      *q++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    } else if (c >= 0xD800 && c <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF) {
      const std::uint32_t cp = 0x10000 + ((c - 0xD800) << 10) + (*p++ - 0xDC00);
      *q++ = static_cast<unsigned char>(0xF0 | cp >> 18);
      *q++ = static_cast<unsigned char>(0x80 | (cp >> 12 & 0x3F));
      *q++ = static_cast<unsigned char>(0x80 | (cp >> 6 & 0x3F));
      *q++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    } else {
      std::uint32_t u = c;
      if (c >= 0xD800 && c <= 0xDFFF) {
        u = 0xFFFD;
        ++lone;
      }
      *q++ = static_cast<unsigned char>(0xE0 | u >> 12);
      *q++ = static_cast<unsigned char>(0x80 | (u >> 6 & 0x3F));
      *q++ = static_cast<unsigned char>(0x80 | (u & 0x3F));
    }
  }
  *units = static_cast<std::size_t>(p - begin);
  return static_cast<std::size_t>(q - q0);
}

// The text ends at its first U+0000. Works piece by piece through a small buffer, so that the
// output is written once, by appending. The room for the longest output is reserved at once;
// only the part the output fills is ever touched. lone counts the unpaired surrogates, written
// as U+FFFD.
void EncodeUtf8(std::u16string_view text, std::string& out, std::size_t& lone) {
  constexpr std::size_t kPiece = 8 * 1024;
  unsigned char piece[3 * kPiece + 3];
  Reserve(out, text.size() * 3);
  while (!text.empty()) {
    std::size_t take = std::min(kPiece, text.size());
    // Keep a surrogate pair in one piece.
    if (take < text.size() && text[take - 1] >= 0xD800 && text[take - 1] <= 0xDBFF) ++take;
    std::size_t units = 0;
    const std::size_t bytes = EncodeUtf8Piece(text.substr(0, take), piece, &units, lone);
    out.append(reinterpret_cast<const char*>(piece), bytes);
    if (units < take) break;  // a U+0000 ends the text
    text.remove_prefix(take);
  }
}

// --- UTF-8 input by our own code ---------------------------------------------------------------

// Decodes the well-formed UTF-8 at the start of bytes, appending it to out. Answers how many
// bytes that took: all of them; or up to the first zero byte (the end of the text; *nul is then
// set); or up to the first sequence that is ill-formed or cut off by the end of bytes. Such input
// goes through ICU from there, whose replacement rules then apply, so that every result is ICU's.
std::size_t DecodeUtf8Prefix(std::string_view bytes, std::u16string& out, bool* nul) {
  constexpr std::size_t kPiece = 16 * 1024;
  char16_t piece[kPiece + 2];
  const auto* const begin = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* p = begin;
  const auto* const end = p + bytes.size();
  *nul = false;
  Reserve(out, out.size() + bytes.size());
  auto trail = [](unsigned char b) { return (b & 0xC0) == 0x80; };
  while (p < end) {
    char16_t* q = piece;
    char16_t* const q_end = piece + kPiece;
    const auto stop = [&] {
      out.append(piece, static_cast<std::size_t>(q - piece));
      return static_cast<std::size_t>(p - begin);
    };
    while (p < end && q < q_end) {
      const unsigned b = *p;
      if (b < 0x80) {
        if (b == 0) {  // the end of the text
          *nul = true;
          return stop();
        }
        *q++ = static_cast<char16_t>(b);
        ++p;
        // Runs of ASCII without a zero byte, eight bytes at a time.
        while (end - p >= 8 && q_end - q >= 8) {
          std::uint64_t v;
          std::memcpy(&v, p, 8);
          const bool high = (v & 0x8080808080808080ULL) != 0;
          const bool zero = ((v - 0x0101010101010101ULL) & ~v & 0x8080808080808080ULL) != 0;
          if (high || zero) break;
          for (int i = 0; i < 8; ++i) q[i] = p[i];
          p += 8;
          q += 8;
        }
        continue;
      }
      const std::ptrdiff_t left = end - p;
      if (b >= 0xC2 && b <= 0xDF) {
        if (left < 2 || !trail(p[1])) return stop();
        *q++ = static_cast<char16_t>((b & 0x1F) << 6 | (p[1] & 0x3F));
        p += 2;
      } else if (b >= 0xE0 && b <= 0xEF) {
        if (left < 3 || !trail(p[1]) || !trail(p[2])) return stop();
        if ((b == 0xE0 && p[1] < 0xA0) || (b == 0xED && p[1] > 0x9F)) return stop();
        *q++ = static_cast<char16_t>((b & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F));
        p += 3;
      } else if (b >= 0xF0 && b <= 0xF4) {
        if (left < 4 || !trail(p[1]) || !trail(p[2]) || !trail(p[3])) return stop();
        if ((b == 0xF0 && p[1] < 0x90) || (b == 0xF4 && p[1] > 0x8F)) return stop();
        const std::uint32_t c = (b & 0x07) << 18 | (p[1] & 0x3F) << 12 | (p[2] & 0x3F) << 6 |
                                (p[3] & 0x3F);
        *q++ = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
        *q++ = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        p += 4;
      } else {
        return stop();
      }
    }
    out.append(piece, static_cast<std::size_t>(q - piece));
  }
  return bytes.size();
}

// Decodes well-formed UTF-8 into out, up to the first zero byte. False, with out in any state,
// at the first ill-formed sequence.
bool DecodeUtf8(std::string_view bytes, std::u16string& out) {
  bool nul = false;
  return DecodeUtf8Prefix(bytes, out, &nul) == bytes.size() || nul;
}

// --- control characters of the IBM-derived converters ----------------------------------------

// ICU's converters for the PC code pages (437, 850, 866) and for 932 follow IBM's habit of
// rotating three control characters (byte 1A <-> U+001C, 1C <-> U+007F, 7F <-> U+001A). These
// code pages map every byte below 80 to itself, so the rotation is undone on the way in and
// done on the way out, and a control character survives a round trip unchanged.
bool RotatesControls(CodePage cp) { return cp == 437 || cp == 850 || cp == 866 || cp == 932; }

// Decoded by ICU -> the code page's own meaning.
char16_t UnrotateDecoded(char16_t c) {
  switch (c) {
    case 0x001C: return 0x001A;
    case 0x007F: return 0x001C;
    case 0x001A: return 0x007F;
    default: return c;
  }
}

// The code page's own meaning -> what ICU must be given to write that byte.
char16_t RotateForEncoding(char16_t c) {
  switch (c) {
    case 0x001A: return 0x001C;
    case 0x001C: return 0x007F;
    case 0x007F: return 0x001A;
    default: return c;
  }
}

// --- double-byte code pages by table ----------------------------------------------------------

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

// --- everything else through ICU --------------------------------------------------------------

// Both ICU paths convert through a small buffer and append, so that the result is written
// once; the room reserved up front fits what most texts need and grows by doubling otherwise.
// Writes U+FFFD for every byte sequence the code page cannot decode.
// The context, when given, counts the substitutions.
void SubstituteReplacementCharacter(const void* context, UConverterToUnicodeArgs* args,
                                    const char*, int32_t, UConverterCallbackReason reason,
                                    UErrorCode* err) {
  if (reason == UCNV_UNASSIGNED || reason == UCNV_ILLEGAL || reason == UCNV_IRREGULAR) {
    if (context != nullptr) ++*static_cast<std::size_t*>(const_cast<void*>(context));
    *err = U_ZERO_ERROR;
    const UChar replacement = 0xFFFD;
    ucnv_cbToUWriteUChars(args, &replacement, 1, 0, err);
  }
}

bool DecodeWithIcu(const CodePageEntry& e, std::string_view bytes, std::u16string& out,
                   std::size_t& replaced) {
  ConverterPtr conv = OpenConverter(e);
  if (!conv) return false;
  // Some converters substitute U+001A for what they cannot decode, which cannot be told from
  // a real control character (nor, where the controls are rotated, from the byte 7F); U+FFFD
  // says plainly what happened, and every substitution is counted.
  UErrorCode err = U_ZERO_ERROR;
  ucnv_setToUCallBack(conv.get(), SubstituteReplacementCharacter, &replaced, nullptr, nullptr,
                      &err);
  if (U_FAILURE(err)) return false;
  Reserve(out, bytes.size() + 2);
  UChar piece[16 * 1024];
  const char* src = bytes.data();
  const char* const src_end = src + bytes.size();
  for (;;) {
    UChar* dst = piece;
    UErrorCode err = U_ZERO_ERROR;
    ucnv_toUnicode(conv.get(), &dst, piece + std::size(piece), &src, src_end, nullptr, true, &err);
    out.append(reinterpret_cast<const char16_t*>(piece), static_cast<std::size_t>(dst - piece));
    if (err == U_BUFFER_OVERFLOW_ERROR) continue;
    return U_SUCCESS(err);
  }
}

// Writes the substitution bytes for every character the code page cannot represent. ICU's own
// substitution silently drops default-ignorable characters (U+FEFF, U+200B, ...), which would
// lose them without a trace and can even leave nothing of a text.
// The context, when given, counts the substitutions.
void SubstituteEveryCharacter(const void* context, UConverterFromUnicodeArgs* args, const UChar*,
                              int32_t, UChar32, UConverterCallbackReason reason, UErrorCode* err) {
  if (reason == UCNV_UNASSIGNED || reason == UCNV_ILLEGAL || reason == UCNV_IRREGULAR) {
    if (context != nullptr) ++*static_cast<std::size_t*>(const_cast<void*>(context));
    *err = U_ZERO_ERROR;
    ucnv_cbFromUWriteSub(args, 0, err);
  }
}

// A converter for encoding: characters the code page cannot represent, and unpaired
// surrogates, become "?" (counted in *substituted when given); like the platform conversion
// with no flags, a close match is written where the code page has one (WAVE DASH and MINUS
// SIGN in Shift-JIS, an accented letter as its base letter), so that common lyric punctuation
// from Unicode sources is not lost as "?".
ConverterPtr OpenEncoder(const CodePageEntry& e, std::size_t* substituted) {
  ConverterPtr conv = OpenConverter(e);
  if (!conv) return nullptr;
  UErrorCode err = U_ZERO_ERROR;
  ucnv_setSubstChars(conv.get(), "?", 1, &err);
  ucnv_setFallback(conv.get(), true);
  ucnv_setFromUCallBack(conv.get(), SubstituteEveryCharacter, substituted, nullptr, nullptr,
                        &err);
  if (U_FAILURE(err)) return nullptr;
  return conv;
}

bool EncodeWithIcu(const CodePageEntry& e, std::u16string_view text, std::string& out,
                   std::size_t& substituted) {
  ConverterPtr conv = OpenEncoder(e, &substituted);
  if (!conv) return false;
  UErrorCode err = U_ZERO_ERROR;
  Reserve(out, text.size() * 2 + 16);
  char piece[32 * 1024];
  const UChar* src = reinterpret_cast<const UChar*>(text.data());
  const UChar* const src_end = src + text.size();
  for (;;) {
    char* dst = piece;
    err = U_ZERO_ERROR;
    ucnv_fromUnicode(conv.get(), &dst, piece + sizeof piece, &src, src_end, nullptr, true, &err);
    out.append(piece, static_cast<std::size_t>(dst - piece));
    if (err == U_BUFFER_OVERFLOW_ERROR) continue;
    return U_SUCCESS(err);
  }
}

// --- encoding to the double-byte code pages by table ------------------------------------------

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

std::string UpperAlnum(std::string_view s) {
  std::string r;
  for (char c : s) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      r += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
  }
  return r;
}

}  // namespace

const std::vector<CodePageInfo>& InstalledCodePages() {
  static const std::vector<CodePageInfo> list = [] {
    std::vector<CodePageInfo> v;
    for (const CodePageEntry& e : kCodePages) {
      if (CanOpen(e)) v.push_back({e.number, e.display});
    }
    return v;
  }();
  return list;
}

bool IsCodePageAvailable(CodePage cp) {
  const auto& list = InstalledCodePages();
  return std::any_of(list.begin(), list.end(), [cp](const CodePageInfo& i) { return i.number == cp; });
}

std::u16string CodePageDisplayName(CodePage cp) {
  for (const CodePageInfo& i : InstalledCodePages()) {
    if (i.number == cp) return i.display_name;
  }
  return {};
}

CodePage CodePageOfCharset(std::string_view charset) {
  const std::string key = UpperAlnum(charset);
  struct Alias {
    const char* key;
    CodePage cp;
  };
  static constexpr Alias kAliases[] = {
      {"SHIFTJIS", 932},   {"SJIS", 932},         {"CP932", 932},      {"WINDOWS31J", 932},
      {"GBK", 936},        {"GB2312", 936},       {"CP936", 936},      {"EUCCN", 936},
      {"GB18030", 54936},  {"BIG5", 950},         {"CP950", 950},      {"BIG5HKSCS", 950},
      {"EUCKR", 51949},    {"CP949", 949},        {"UHC", 949},        {"EUCJP", 20932},
      {"TIS620", 874},     {"CP874", 874},        {"KOI8R", 20866},    {"CP437", 437},
      {"CP850", 850},      {"CP866", 866},        {"ISO885915", 28605}, {"ISO88591", 28591},
      {"ISO88592", 28592}, {"ISO88593", 28593},   {"ISO88594", 28594}, {"ISO88595", 28595},
      {"ISO88596", 28596}, {"ISO88597", 28597},   {"ISO88598", 28598}, {"ISO88599", 28599},
  };
  for (const Alias& a : kAliases) {
    if (key == a.key) return IsCodePageAvailable(a.cp) ? a.cp : kCodePageUtf8;
  }
  for (CodePage cp = 1250; cp <= 1258; ++cp) {
    const std::string n = std::to_string(cp);
    if (key == "CP" + n || key == "WINDOWS" + n) return IsCodePageAvailable(cp) ? cp : kCodePageUtf8;
  }
  // UTF-8, plain ASCII (the C locale; UTF-8 reads it alike and loses nothing on output) and
  // every character set without a code page of ours.
  return kCodePageUtf8;
}

CodePage AnsiCodePage() {
  static const CodePage cp = [] {
    locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (loc == static_cast<locale_t>(nullptr)) return kCodePageUtf8;
    const CodePage result = CodePageOfCharset(nl_langinfo_l(CODESET, loc));
    freelocale(loc);
    return result;
  }();
  return cp;
}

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
    if (const DoubleByteTable* table = DoubleByteTable::For(*e);
        table != nullptr && table->DecodeAll(bytes, out)) {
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
  if (const DoubleByteEncoder* table = DoubleByteEncoder::For(*e);
      table != nullptr && table->EncodeAll(text, out, substitutions)) {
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
    UChar piece[16 * 1024];
    const char* src = bytes.data();
    const char* const src_end = src + bytes.size();
    for (;;) {
      UChar* dst = piece;
      UErrorCode err = U_ZERO_ERROR;
      ucnv_toUnicode(icu.get(), &dst, piece + std::size(piece), &src, src_end, nullptr, last,
                     &err);
      out.append(reinterpret_cast<const char16_t*>(piece), static_cast<std::size_t>(dst - piece));
      if (err != U_BUFFER_OVERFLOW_ERROR) break;
    }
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
  state_->table = DoubleByteTable::For(*state_->entry);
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
                                                   : s.table->DecodePrefix(bytes, out, &nul);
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
