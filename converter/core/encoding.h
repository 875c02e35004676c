#pragma once

// The batch's code-page steps: decoding a source's bytes to text and encoding the text for its
// destination.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/codepages.h"
#include "converter/core/status_log.h"

namespace quenlite {

// The converter settings the content conversions read.
struct EncodingSettings {
  common::CodePage source_code_page = 932;
  common::CodePage dest_code_page = 936;
  bool force_unicode_check = true;  // "Force unicode check"
};

// Which of its four lines the signature check wrote.
enum class SignatureCheck { kBypassed, kFound, kReverseFound, kNotFound };

// What decoding met besides the text.
struct DecodeDetails {
  common::CodePage code_page = 0;  // the code page the text was decoded with
  bool zero = false;               // the input holds a zero byte (a zero unit in UTF-16)
  std::size_t replaced = 0;        // undecodable byte sequences, read as U+FFFD
  bool odd_byte = false;           // UTF-16 with an odd number of bytes: the last read as U+FFFD
};

// The "check unicode signature" step followed by decoding. Writes exactly one status line
// (whatever the decoding's outcome) and reports which through *check when given. With the check
// on, an FF FE or FE FF signature selects 1200 or 1201 whatever the source code page, and the
// signature is dropped; a UTF-8 signature is dropped whenever the text is decoded as 65001.
// An empty input (or a signature alone) is an empty text. UTF-16 input with an odd number of
// bytes keeps its whole units; the lone last byte becomes U+FFFD (details->odd_byte). Returns
// nothing when nothing was
// decoded: undecodable input, or input holding a zero byte, which is binary rather than text
// and would otherwise end the text there (details->zero says so).
std::optional<std::u16string> DecodeSource(std::string_view bytes, const EncodingSettings& settings,
                                           StatusLog& log, SignatureCheck* check = nullptr,
                                           DecodeDetails* details = nullptr);

// Encodes text in the destination code page; 1200 and 1201 get their signature in front. An
// empty text gives no bytes (or the signature alone). Returns nothing when the code page is
// unknown. Writes no status line (the pipeline logs the failure). *substituted, when given,
// receives how many characters had no match and became "?" (in UTF-8: how many unpaired
// surrogates became U+FFFD).
std::optional<std::string> EncodeDestination(std::u16string_view text, common::CodePage dest_code_page,
                                             std::size_t* substituted = nullptr);

// The indented lines that follow a step which lost characters: "    3 characters have no match
// in 950 (Traditional Chinese Big5) and were written as "?"" and its decoding counterpart.
std::u16string EncodeLossLine(common::CodePage cp, std::size_t count);
std::u16string DecodeLossLine(common::CodePage cp, std::size_t count);
// The line that says a UTF-16 input had an odd number of bytes.
std::u16string OddByteLine();

}  // namespace quenlite
