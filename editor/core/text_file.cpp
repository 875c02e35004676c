/*
 * Turns a file's bytes into editor text and back. StorageOf picks the form from the first two
 * bytes, and DecodeTextFile strips a UTF-16 signature before handing the rest to the UTF-16 path
 * or to DecodeCodePageText. Both paths end the text at the first zero unit or byte, and set cut
 * when anything other than zeros followed it. EncodeSavedText writes only one form: FF FE, then
 * little-endian units.
 */
#include "editor/core/text_file.h"

#include <algorithm>

namespace orvi {

namespace {

// True when something other than zeros follows position `at` of `data`.
template <typename View>
bool AnythingAfter(View data, std::size_t at) {
  // The start is clamped to the size, so an `at` past the end yields an empty range and false
  // rather than an iterator beyond end.
  return std::any_of(data.begin() + static_cast<std::ptrdiff_t>(std::min(at, data.size())),
                     data.end(), [](auto c) { return c != 0; });
}

// UTF-16 units from bytes, an odd final byte completed with a zero byte.
std::u16string Utf16Units(std::string_view bytes, bool big_endian) {
  // One unit per two bytes, rounded up. The extra unit for an odd byte count keeps zero in the
  // half its missing byte would fill.
  std::u16string units((bytes.size() + 1) / 2, u'\0');
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // A byte goes low when its parity matches the byte order. For bytes 41 00, little-endian puts
    // 41 in the low half (0x0041); big-endian reads 00 41 to the same unit.
    const unsigned shift = ((i % 2 == 0) != big_endian) ? 0 : 8;
    units[i / 2] = static_cast<char16_t>(units[i / 2] | (p[i] << shift));
  }
  return units;
}

DecodedText EndAtZero(std::u16string units) {
  DecodedText out;
  const std::size_t zero = units.find(u'\0');
  if (zero != std::u16string::npos) {
    out.cut = AnythingAfter(std::u16string_view(units), zero);
    units.resize(zero);
  }
  out.text = std::move(units);
  return out;
}

}  // namespace

TextStorage StorageOf(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xFE")) return TextStorage::Utf16Le;
  if (bytes.starts_with("\xFE\xFF")) return TextStorage::Utf16Be;
  return TextStorage::CodePage;
}

DecodedText DecodeUtf16Text(std::string_view bytes, bool big_endian) {
  return EndAtZero(Utf16Units(bytes, big_endian));
}

DecodedText DecodeCodePageText(std::string_view bytes, common::CodePage cp) {
  if (cp == common::kCodePageUtf16Le || cp == common::kCodePageUtf16Be) {
    return DecodeUtf16Text(bytes, cp == common::kCodePageUtf16Be);
  }
  DecodedText out;
  if (cp == common::kCodePageUtf8 && bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  const std::size_t zero = bytes.find('\0');
  if (zero != std::string_view::npos) {
    out.cut = AnythingAfter(bytes, zero);
    bytes = bytes.substr(0, zero);
  }
  // Empty bytes skip the conversion, and a failed conversion leaves no partial text behind.
  if (bytes.empty() || !common::DecodeBytes(cp, bytes, out.text)) out.text.clear();
  return out;
}

DecodedText DecodeTextFile(std::string_view bytes, common::CodePage cp) {
  switch (StorageOf(bytes)) {
    case TextStorage::Utf16Le: return DecodeUtf16Text(bytes.substr(2), false);
    case TextStorage::Utf16Be: return DecodeUtf16Text(bytes.substr(2), true);
    case TextStorage::CodePage: break;
  }
  return DecodeCodePageText(bytes, cp);
}

std::string EncodeSavedText(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(2 + 2 * text.size());
  bytes += "\xFF\xFE";
  for (char16_t c : text) {
    // Low byte first, matching the FF FE signature.
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

}  // namespace orvi
