#include "common/utf_codecs.h"

#include <cstdint>
#include <cstring>

#include "common/text_buffer.h"

namespace common::detail {
namespace {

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

}  // namespace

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

}  // namespace common::detail
