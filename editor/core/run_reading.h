#pragma once

// Reading kanji runs the tables do not know whole: numerals and counters, iteration marks, the
// split of a run into known pieces, and the per-kanji and suffix fallbacks.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "editor/core/reading_lookup.h"
#include "editor/core/reading_table.h"

namespace orvi {

// True when the small or the large reading table holds the word.
bool KnowsWord(const ReadingDictionary& dictionary, std::u16string_view word);

// The word with each iteration mark 々 replaced by the character before it (人々 -> 人人), so
// that runs such as 去々年 are looked up as the words they repeat. A leading 々 takes `before`,
// the kanji in the text before the word, and stays when that is no kanji.
std::u16string ExpandIterationMarks(std::u16string_view word, char16_t before = 0);

// The reading of a kanji numeral (三百, 二千十五, 一億), followed, when `counter` is not 0, by
// that counter with the sound changes it takes after the numeral (三百 + 円 -> さんびゃくえん,
// 八 + 分 -> はっぷん, 十 + 回 -> じゅっかい). None when the numeral is malformed, or when it is
// a single digit without a counter, or a string of bare digits (一二三), or the counter is not
// one the reader knows.
std::optional<std::u16string> ReadNumeral(std::u16string_view numeral, char16_t counter = 0);

// True for the digits 0 to 9, half-width or full-width.
bool IsDigitChar(char16_t c);

// The reading of a counter written after digits (2006年, ３本, 10分): the reading it takes after
// the same number in kanji, sound changes included (ねん, ぼん, ぷん); for 1人 and 2人 the whole
// ひとり, ふたり. The digits stay unread. None when the counter is not one the numeral rules know
// or the number is zero.
std::optional<std::u16string> CounterAfterDigits(std::u16string_view digits, char16_t counter);

// True for the numeral characters 〇 一 … 九 十 百 千 万 億 兆.
bool IsNumeralChar(char16_t c);
// True for a counter ReadNumeral knows.
bool IsCounterChar(char16_t c);

// How a kanji run that the reading tables do not know whole is cut: the first piece of the
// split a reader would make, with its reading when the piece is a numeral (with its counter)
// or holds an iteration mark. The split takes known words, numerals and single kanji, the
// fewest pieces first, then the fewest single kanji that no word covers, then the fewest
// single kanji, and on a tie the longest pieces from the left (the order in which the walk
// over known runs would shorten them). At most kMaxSplitUnits characters are split; a longer run is cut there.
struct RunPiece {
  std::int32_t length = 0;
  std::optional<std::u16string> reading;  // given by the rule that chose the piece
};
inline constexpr std::int32_t kMaxSplitUnits = 16;
// `before` is the character in the text before the run (a leading 々 repeats it).
RunPiece FirstPieceOfRun(const ReadingDictionary& dictionary, std::u16string_view run,
                         char16_t before = 0);

// The suffix table's best reading of a kanji (者 -> しゃ), none when the kanji is no suffix.
std::optional<std::u16string> SuffixReading(const ReadingDictionary& dictionary, char16_t left,
                                            char16_t right, char16_t kanji);

// The per-kanji table's best reading of a kanji (context-scored as the reading tables are),
// in hiragana. None when the table lacks the kanji.
std::optional<std::u16string> KanjiFallbackReading(const ReadingDictionary& dictionary,
                                                   char16_t left, char16_t right,
                                                   char16_t kanji);

// The on reading (the per-kanji table's first reading in katakana, given in hiragana) of a kanji
// bound into a compound the tables do not know: a kanji beside another kanji, none of whose
// small-table readings fits its neighbours (既 of 既送, 走 of 猛走: kun readings that want
// okurigana). Compounds of kanji are mostly read on + on. None when a small-table reading fits,
// when no neighbour is a kanji, or when the kanji has no on reading.
std::optional<std::u16string> CompoundOnReading(const ReadingDictionary& dictionary,
                                                char16_t left, char16_t right, char16_t kanji);

// True when `kana` (hiragana) is one of the kanji's on readings in the per-kanji table.
bool IsOnReading(const ReadingDictionary& dictionary, char16_t kanji, std::u16string_view kana);

// The reading of a one-kanji piece followed in its run by another one-kanji piece: when both are
// read on, an on reading ending in つ or ち before a k, s or t sound, or in く before a k sound,
// ends in the small っ instead, as it does inside Sino-Japanese words (しつ + きょう -> しっきょう,
// そく + かん -> そっかん). Readings before an h sound are left alone (that change would also make
// the next reading p). Otherwise the reading unchanged.
std::u16string JoinOnReadings(const ReadingDictionary& dictionary, char16_t kanji,
                              std::u16string reading, char16_t next_kanji,
                              std::u16string_view next_reading);

// The reading Auto notation gives a piece of a run: for a one-kanji piece that ends a compound
// (after_compound: at least two kanji stand right before it; and what follows is no kana or a
// particle, so it is no verb or adjective stem) its suffix reading when it is a suffix; with
// compound_on, a single kanji bound into a compound takes CompoundOnReading (the dialog proposes
// it; Auto, whose word lattice reads such compounds, does not); otherwise BestReading, and for
// a single kanji that no word covers the per-kanji table.
std::optional<std::u16string> PieceReading(const ReadingDictionary& dictionary, char16_t left,
                                           char16_t right, std::u16string_view piece,
                                           bool after_compound, bool compound_on = true);

// The reading of a small ヶ or ヵ written between two kanji (関ヶ原, 三ヶ月): か after a
// numeral, が otherwise.
char16_t SmallKeReading(char16_t before);
inline bool IsSmallKe(char16_t c) { return c == u'ヶ' || c == u'ヵ'; }

// The reading of a whole run, piece by piece as Auto notation cuts it; none when a piece has
// no reading.
std::optional<std::u16string> ReadRunWhole(const ReadingDictionary& dictionary, char16_t left,
                                           std::u16string_view run, char16_t right,
                                           bool compound_on = true);

// The reading of a run of kanji with a small ヶ or ヵ between them (関ヶ原 -> せきがはら): the
// kanji on either side read as runs of their own, with the mark as their neighbour. None when a
// part has no reading.
std::optional<std::u16string> SmallKeRunReading(const ReadingDictionary& dictionary,
                                                char16_t left, std::u16string_view run,
                                                char16_t right, bool compound_on = true);

}  // namespace orvi
