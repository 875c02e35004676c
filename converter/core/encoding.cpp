/*
 * Turns a source file's bytes into UTF-16 text and text back into destination bytes, and builds
 * the status lines for both directions. DecodeSource logs the Unicode signature check, then picks
 * the code page from the first two bytes or from the settings. Decode strips a UTF-8 signature,
 * drops a lone last UTF-16 byte, refuses text holding a zero and fills DecodeDetails.
 * EncodeDestination encodes the text and prefixes a signature for the two UTF-16 code pages. The
 * loss lines turn those counts into indented log lines named through ShortName.
 */
#include "converter/core/encoding.h"

#include <cstring>

namespace quenlite {
namespace {

constexpr char16_t kBypassed[] = u"  check unicode signature: bypassed.";
constexpr char16_t kFound[] = u"  check unicode signature: found.";
constexpr char16_t kReverseFound[] = u"  check unicode signature: reverse signature found.";
constexpr char16_t kNotFound[] = u"  check unicode signature: not found.";

bool IsUtf16(common::CodePage cp) {
  return cp == common::kCodePageUtf16Le || cp == common::kCodePageUtf16Be;
}

// Whether bytes hold a zero byte, or for UTF-16 (whole units) a zero code unit.
bool HoldsZero(common::CodePage cp, std::string_view bytes) {
  // For UTF-16 only an aligned pair of zero bytes counts, since a lone zero byte is the normal
  // high half of a unit such as u'A' (0x41 0x00).
  if (!IsUtf16(cp)) return std::memchr(bytes.data(), 0, bytes.size()) != nullptr;
  const std::size_t pairs = bytes.size() / 2;
  for (std::size_t i = 0; i < pairs; ++i) {
    if (bytes[2 * i] == 0 && bytes[2 * i + 1] == 0) return true;
  }
  return false;
}

std::optional<std::u16string> Decode(common::CodePage cp, std::string_view bytes,
                                     DecodeDetails& details) {
  details.code_page = cp;
  // The signature is removed before decoding so that it never becomes a U+FEFF at the start of the
  // text.
  if (cp == common::kCodePageUtf8 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  // A lone last byte is half a UTF-16 unit: the whole units are kept, and it is not taken
  // for a character of its own.
  if (IsUtf16(cp) && bytes.size() % 2 != 0) {
    details.odd_byte = true;
    bytes.remove_suffix(1);
  }
  // A zero gives no text at all rather than a shortened one; the caller learns why from
  // details.zero.
  if (HoldsZero(cp, bytes)) {
    details.zero = true;
    return std::nullopt;
  }
  std::u16string text;
  // Empty bytes skip DecodeBytes and come back as empty text.
  if (!bytes.empty() && !common::DecodeBytes(cp, bytes, text, &details.replaced)) {
    return std::nullopt;
  }
  // The U+FFFD stands at the end for the byte dropped above; OddByteLine is its log line.
  if (details.odd_byte) text.push_back(u'\uFFFD');
  return text;
}

// "950 (Traditional Chinese Big5)": the number and the part of its display name that names
// the character set.
std::u16string ShortName(common::CodePage cp) {
  const std::u16string display = common::CodePageDisplayName(cp);
  std::u16string number;
  for (char c : std::to_string(cp)) number.push_back(static_cast<char16_t>(c));
  const std::size_t open = display.find(u'(');
  // With no "(" or nothing after it, only the number is shown; otherwise the last character is
  // taken to be the closing ")".
  if (open == std::u16string::npos || display.size() < open + 2) return number;
  std::u16string name = display.substr(open + 1, display.size() - open - 2);
  const std::size_t dash = name.find(u" - ");
  // A display name "N (Group - Set)" gives "N (Set)": only the part after " - " is kept.
  if (dash != std::u16string::npos) name.erase(0, dash + 3);
  return number + u" (" + name + u")";
}

std::u16string Count(std::size_t n) {
  std::u16string s;
  for (char c : std::to_string(n)) s.push_back(static_cast<char16_t>(c));
  return s;
}

}  // namespace

std::optional<std::u16string> DecodeSource(std::string_view bytes, const EncodingSettings& settings,
                                           StatusLog& log, SignatureCheck* check,
                                           DecodeDetails* details) {
  DecodeDetails unused;
  DecodeDetails& d = details != nullptr ? *details : unused;
  // Cleared on every call so that nothing from an earlier file remains; unused lets the code below
  // write details without checking for null.
  d = DecodeDetails{};
  auto report = [&](SignatureCheck c, const char16_t* line) {
    if (check != nullptr) *check = c;
    log.LogStatus(line);
  };
  if (!settings.force_unicode_check) {
    report(SignatureCheck::kBypassed, kBypassed);
    return Decode(settings.source_code_page, bytes, d);
  }
  // Only the two signature bytes decide; whatever follows them is decoded as UTF-16.
  if (bytes.size() >= 2) {
    const auto b0 = static_cast<unsigned char>(bytes[0]);
    const auto b1 = static_cast<unsigned char>(bytes[1]);
    // The signature bytes are cut off before decoding in both branches.
    if (b0 == 0xFE && b1 == 0xFF) {
      report(SignatureCheck::kReverseFound, kReverseFound);
      return Decode(common::kCodePageUtf16Be, bytes.substr(2), d);
    }
    if (b0 == 0xFF && b1 == 0xFE) {
      report(SignatureCheck::kFound, kFound);
      return Decode(common::kCodePageUtf16Le, bytes.substr(2), d);
    }
  }
  report(SignatureCheck::kNotFound, kNotFound);
  return Decode(settings.source_code_page, bytes, d);
}

std::optional<std::string> EncodeDestination(std::u16string_view text, common::CodePage dest_code_page,
                                             std::size_t* substituted) {
  if (substituted != nullptr) *substituted = 0;
  std::string body;
  // Even an empty text fails when the destination code page is not available.
  if (text.empty()) {
    if (!common::IsCodePageAvailable(dest_code_page)) return std::nullopt;
  } else if (!common::EncodeText(dest_code_page, text, body, substituted)) {
    return std::nullopt;
  }
  // Only the UTF-16 code pages get a signature; UTF-8 output has none.
  if (dest_code_page == common::kCodePageUtf16Le) return "\xFF\xFE" + body;
  if (dest_code_page == common::kCodePageUtf16Be) return "\xFE\xFF" + body;
  return body;
}

std::u16string EncodeLossLine(common::CodePage cp, std::size_t count) {
  // For example, count 1 with UTF-8 gives "    1 character has no match in ... and was written as
  // U+FFFD"; other code pages say "?".
  return u"    " + Count(count) + (count == 1 ? u" character has" : u" characters have") +
         u" no match in " + ShortName(cp) + u" and " + (count == 1 ? u"was" : u"were") +
         (cp == common::kCodePageUtf8 ? u" written as U+FFFD" : u" written as \"?\"");
}

std::u16string OddByteLine() {
  return u"    the file has an odd number of bytes: its last byte is no UTF-16 unit and was "
         u"read as U+FFFD";
}

std::u16string DecodeLossLine(common::CodePage cp, std::size_t count) {
  return u"    " + Count(count) + (count == 1 ? u" byte sequence has" : u" byte sequences have") +
         u" no match in " + ShortName(cp) + u" and " + (count == 1 ? u"was" : u"were") +
         u" read as U+FFFD";
}

}  // namespace quenlite
