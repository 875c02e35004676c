#pragma once

// UTF-16 and UTF-8 by our own code: the Unicode code pages, which the programs read and write
// most, converted in tight loops rather than through a general converter.

#include <cstddef>
#include <string>
#include <string_view>

namespace common::detail {

// Little- or big-endian code units from bytes, appended to out; an odd final byte becomes the
// low (LE) or high (BE) byte of a last code unit.
void DecodeUtf16(std::string_view bytes, bool big_endian, std::u16string& out);
// Writes text as little- or big-endian code units into out, replacing what it held.
void EncodeUtf16(std::u16string_view text, bool big_endian, std::string& out);

// Writes text as UTF-8 into out, up to the text's first U+0000. Unpaired surrogates become
// U+FFFD, as the platform converters write them, and are counted in lone.
void EncodeUtf8(std::u16string_view text, std::string& out, std::size_t& lone);

// Decodes the well-formed UTF-8 at the start of bytes, appending it to out. Answers how many
// bytes that took: all of them; or up to the first zero byte (the end of the text; *nul is then
// set); or up to the first sequence that is ill-formed or cut off by the end of bytes. Such input
// goes through ICU from there, whose replacement rules then apply, so that every result is ICU's.
std::size_t DecodeUtf8Prefix(std::string_view bytes, std::u16string& out, bool* nul);
// Decodes bytes up to the first zero byte into out; false, with out in any state, when they
// are not all well-formed UTF-8.
bool DecodeUtf8(std::string_view bytes, std::u16string& out);

}  // namespace common::detail
