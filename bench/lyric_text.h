#pragma once
// A made-up lyric of a given size for the scaling benchmarks: lines of made-up phrases of kanji
// words and kana, CR LF line ends, every kanji word annotated with its reading.
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bench {

struct Annotation {
  std::int32_t start;  // text offset (a CR LF counts one)
  std::u16string base;
  std::u16string reading;
};

struct LyricText {
  std::u16string text;
  std::vector<Annotation> annotations;  // ascending, not overlapping
};

// UTF-8 bytes of a UTF-16 text, as the file of the text would take.
inline std::size_t Utf8Size(std::u16string_view text) {
  std::size_t bytes = 0;
  for (char16_t c : text) bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
  return bytes;
}

// At least `utf8_bytes` bytes of lyric (as UTF-8), from a fixed seed.
inline LyricText MakeLyric(std::size_t utf8_bytes, bool annotate = true) {
  static const std::pair<std::u16string_view, std::u16string_view> kWords[] = {
      {u"星空", u"ほしぞら"}, {u"夜明", u"よあけ"}, {u"花火", u"はなび"}, {u"風", u"かぜ"},
      {u"海", u"うみ"},       {u"月", u"つき"},     {u"心", u"こころ"},   {u"雨", u"あめ"},
      {u"光", u"ひかり"},     {u"約束", u"やくそく"}, {u"明日", u"あした"}, {u"空", u"そら"}};
  static const std::u16string_view kKana[] = {u"の", u"に", u"を", u"が", u"で", u"きらきら",
                                              u"ゆれて", u"また", u"ずっと", u"　"};
  std::mt19937 rng(20261213);
  LyricText out;
  std::size_t bytes = 0;
  std::int32_t offset = 0;
  while (bytes < utf8_bytes) {
    const int words = 2 + static_cast<int>(rng() % 5);
    for (int w = 0; w < words; ++w) {
      const auto& [base, reading] = kWords[rng() % std::size(kWords)];
      if (annotate) {
        out.annotations.push_back({offset, std::u16string(base), std::u16string(reading)});
      }
      out.text += base;
      offset += static_cast<std::int32_t>(base.size());
      bytes += 3 * base.size();
      const std::u16string_view kana = kKana[rng() % std::size(kKana)];
      out.text += kana;
      offset += static_cast<std::int32_t>(kana.size());
      bytes += 3 * kana.size();
    }
    out.text += u"\r\n";
    offset += 1;
    bytes += 2;
  }
  return out;
}

}  // namespace bench
