#include "common/icu_codecs.h"

#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>

#include <iterator>

#include "common/text_buffer.h"

namespace common::detail {

ConverterPtr OpenConverter(const CodePageEntry& e) {
  if (e.icu_name == nullptr) return nullptr;
  UErrorCode err = U_ZERO_ERROR;
  ConverterPtr conv(ucnv_open(e.icu_name, &err));
  if (U_FAILURE(err)) return nullptr;
  return conv;
}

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
  return U_SUCCESS(AppendDecoded(conv.get(), bytes, true, out));
}

UErrorCode AppendDecoded(UConverter* conv, std::string_view bytes, bool flush,
                         std::u16string& out) {
  UChar piece[16 * 1024];
  const char* src = bytes.data();
  const char* const src_end = src + bytes.size();
  for (;;) {
    UChar* dst = piece;
    UErrorCode err = U_ZERO_ERROR;
    ucnv_toUnicode(conv, &dst, piece + std::size(piece), &src, src_end, nullptr, flush, &err);
    out.append(reinterpret_cast<const char16_t*>(piece), static_cast<std::size_t>(dst - piece));
    if (err != U_BUFFER_OVERFLOW_ERROR) return err;
  }
}

// Writes the substitution bytes for every character the code page cannot represent. ICU's own

namespace {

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

}  // namespace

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

}  // namespace common::detail
