#include "editor/core/run_reading.h"

#include <gtest/gtest.h>

#include "editor/core/notation.h"
#include "reading_fixture.h"

using namespace orvi;

namespace {

using Table = std::vector<std::pair<std::u16string, std::u16string>>;
using Strings = std::vector<std::u16string>;

const Table kSmall = {
    {u"日本", u"_にほん_"},   {u"日本国", u"_にっぽんこく_"}, {u"国民", u"_こくみん_"},
    {u"民", u"_たみ_"},       {u"購入", u"_こうにゅう_"},     {u"者", u"_もの_"},
    {u"関", u"_せきヶ._かん_"}, {u"原", u"ヶはら_._げん_"},    {u"三", u"_さん_"},
    {u"月", u"ヶげつ_._つき_"}, {u"去", u"_きょ_"},            {u"去年", u"_きょねん_"},
    {u"八百", u"_やお_"},     {u"円", u"_えん_"},             {u"雪", u"_ゆき_"},
    {u"走", u"_はしる"},      {u"空", u"_そら_"},             {u"口", u"_くち_"},
    {u"年", u"_とし_"},
};
const Table kLarge = {{u"十分", u"_じゅうぶん_"}};
// The per-kanji table: on readings in katakana, kun readings in hiragana with their okurigana as
// right context.
const Table kKanji = {
    {u"祐", u"_ユウ_._すけ_"}, {u"蠢", u"_シュン_._うごめく"}, {u"民", u"_ミン_"},
    {u"暴", u"_あばれる._ボウ_"}, {u"走", u"_ソウ_._はしる"}, {u"空", u"_クウ_._そら_"},
    {u"失", u"_シツ_._うしなう"}, {u"格", u"_カク_"},       {u"敗", u"_ハイ_"},
    {u"口", u"_コウ_._くち_"},   {u"速", u"_ソク_"},        {u"攻", u"_コウ_"},
    {u"度", u"_ド_"},           {u"角", u"_カク_._かど_"},
};
const Table kSuffix = {{u"者", u"_しゃ_"}, {u"民", u"_みん_"}};

class RunReading : public ::testing::Test {
 protected:
  void SetUp() override {
    auto status = LoadReadingDictionary(orvi_test::PackTable(kSmall), orvi_test::PackTable(kLarge),
                                        orvi_test::ConjugationBytes(), dict_);
    ASSERT_TRUE(status.ok) << status.message;
    ASSERT_TRUE(LoadReadingTable(orvi_test::PackTable(kKanji), dict_.kanji).ok);
    ASSERT_TRUE(LoadReadingTable(orvi_test::PackTable(kSuffix), dict_.suffix).ok);
  }
  // Auto notation of the text; the entries as "start-end base=reading".
  Strings Notated(std::u16string_view text, NotationMode mode = NotationMode::Auto) {
    RubyList list;
    NotationRequest request;
    request.mode = mode;
    Notate(dict_, text, list, request, view_);
    Strings out;
    for (const RubyEntry* e : list.Entries()) {
      std::u16string s;
      for (char c : std::to_string(e->start) + "-" + std::to_string(e->end) + " ") s += c;
      out.push_back(s + e->base + u"=" + e->reading);
    }
    return out;
  }

  // Answers every question with the reading the dialog proposes first, and notes the run.
  struct AcceptingView : SilentNotationView {
    PronunceAnswer AskPronunce(std::u16string_view run, CandidateSet& set) override {
      asked.emplace_back(run);
      const std::u16string* best = set.TakeBest();
      return {PronunceAnswer::Kind::Accepted, best ? *best : u""};
    }
    Strings asked;
  };

  ReadingDictionary dict_;
  AcceptingView view_;
};

}  // namespace

TEST(Numerals, CountersAfterDigitsTakeTheirSoundChanges) {
  const struct {
    const char16_t* digits;
    char16_t counter;
    const char16_t* reading;  // nullptr: no reading
  } cases[] = {
      {u"2006", u'年', u"ねん"},
      {u"3", u'本', u"ぼん"},
      {u"1", u'本', u"ぽん"},
      {u"１０", u'分', u"ぷん"},   // full-width digits; 10 geminates like 十
      {u"100", u'本', u"ぽん"},
      {u"1000", u'本', u"ぼん"},   // せん ends in ん
      {u"20000", u'本', u"ぼん"},  // にまん
      {u"6", u'回', u"かい"},
      {u"1", u'人', u"ひとり"},
      {u"2", u'人', u"ふたり"},
      {u"3", u'人', u"にん"},
      {u"3", u'日', u"にち"},
      {u"12345678901234567", u'円', u"えん"},  // only the last 16 digits count
      {u"0", u'円', nullptr},
      {u"3", u'猫', nullptr},
      {u"3a", u'本', nullptr},
  };
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(k);
    const auto r = CounterAfterDigits(cases[k].digits, cases[k].counter);
    if (cases[k].reading) {
      ASSERT_TRUE(r.has_value());
      EXPECT_EQ(*r, cases[k].reading);
    } else {
      EXPECT_FALSE(r.has_value());
    }
  }
}

TEST(Numerals, ReadWithCountersAndSoundChanges) {
  const struct {
    const char16_t* numeral;
    char16_t counter;
    const char16_t* reading;  // nullptr: no reading
  } cases[] = {
      {u"八百", u'円', u"はっぴゃくえん"},
      {u"五十", u'分', u"ごじゅっぷん"},
      {u"六百", 0, u"ろっぴゃく"},
      {u"三千", 0, u"さんぜん"},
      {u"八千", 0, u"はっせん"},
      {u"二千十五", 0, u"にせんじゅうご"},
      {u"十一万", 0, u"じゅういちまん"},
      {u"二億", 0, u"におく"},
      {u"一兆", 0, u"いっちょう"},
      {u"三", u'本', u"さんぼん"},
      {u"一", u'本', u"いっぽん"},
      {u"四", u'本', u"よんほん"},
      {u"四", u'分', u"よんぷん"},
      {u"百", u'本', u"ひゃっぽん"},
      {u"一", u'回', u"いっかい"},
      {u"六", u'回', u"ろっかい"},
      {u"六", u'歳', u"ろくさい"},
      {u"三", u'階', u"さんがい"},
      {u"十", u'冊', u"じゅっさつ"},
      {u"四", u'時', u"よじ"},
      {u"九", u'月', u"くがつ"},
      {u"二", u'人', u"ふたり"},
      {u"十四", u'日', u"じゅうよっか"},
      {u"十五", u'日', u"じゅうごにち"},
      {u"五", u'日', nullptr},   // the tables hold the days of the month
      {u"三", 0, nullptr},       // a single digit alone is a table word
      {u"一二", 0, nullptr},     // bare digits
      {u"十十", 0, nullptr},     // malformed
      {u"百十百", 0, nullptr},   // units out of order
      {u"万", 0, nullptr},       // a large unit without a number
      {u"三", u'猫', nullptr},   // not a counter
  };
  for (const auto& c : cases) {
    const auto r = ReadNumeral(c.numeral, c.counter);
    if (c.reading) {
      ASSERT_TRUE(r.has_value()) << std::string(c.numeral, c.numeral + 1).size();
      EXPECT_TRUE(*r == c.reading);
    } else {
      EXPECT_FALSE(r.has_value());
    }
  }
}

TEST_F(RunReading, UnknownRunsSplitIntoTheFewestKnownPieces) {
  // 日本国 + 民 and 日本 + 国民 are both two pieces; the split without a single kanji wins.
  EXPECT_EQ(Notated(u"日本国民"), (Strings{u"0-2 日本=にほん", u"2-4 国民=こくみん"}));
  EXPECT_EQ(FirstPieceOfRun(dict_, u"日本国民").length, 2);
  // A known run is read whole, as before.
  EXPECT_EQ(Notated(u"日本国"), (Strings{u"0-3 日本国=にっぽんこく"}));
  // The dialog is asked about the same pieces.
  EXPECT_EQ(Notated(u"日本国民", NotationMode::Manual),
            (Strings{u"0-2 日本=にほん", u"2-4 国民=こくみん"}));
  EXPECT_EQ(view_.asked, (Strings{u"日本", u"国民"}));
}

TEST_F(RunReading, OneKanjiSuffixesAfterACompound) {
  EXPECT_EQ(Notated(u"購入者を"), (Strings{u"0-2 購入=こうにゅう", u"2-3 者=しゃ"}));
  // Alone, or after a single kanji, the word keeps its own reading; so does a kanji that is no
  // suffix.
  EXPECT_EQ(Notated(u"者を"), (Strings{u"0-1 者=もの"}));
  EXPECT_EQ(Notated(u"日本雪"), (Strings{u"0-2 日本=にほん", u"2-3 雪=ゆき"}));
  // Before a kana that is no particle the kanji is a stem, not a suffix.
  EXPECT_EQ(Notated(u"購入者る"), (Strings{u"0-2 購入=こうにゅう", u"2-3 者=もの"}));
}

TEST_F(RunReading, SmallKeIsReadInsideTheRun) {
  EXPECT_EQ(Notated(u"関ヶ原の"), (Strings{u"0-3 関ヶ原=せきがはら"}));
  EXPECT_EQ(Notated(u"三ヶ月"), (Strings{u"0-3 三ヶ月=さんかげつ"}));
  // A mark with no kanji after it stays outside.
  EXPECT_EQ(Notated(u"関ヶ"), (Strings{u"0-1 関=せき"}));
  // A part no table reads: the kanji before the mark are read on their own.
  EXPECT_EQ(Notated(u"関ヶ鬱"), (Strings{u"0-1 関=せき"}));
}

TEST_F(RunReading, IterationMarkRepeatsTheKanjiBeforeIt) {
  EXPECT_EQ(Notated(u"去々年"), (Strings{u"0-1 去=きょ", u"1-3 々年=きょねん"}));
  EXPECT_EQ(ExpandIterationMarks(u"人々"), u"人人");
  EXPECT_EQ(ExpandIterationMarks(u"々年", u'去'), u"去年");
  EXPECT_EQ(ExpandIterationMarks(u"々年", u'の'), u"々年");
}

TEST_F(RunReading, CountersAfterDigitsAreReadAsCounters) {
  // 年 is a table word with its own reading; after digits it is the counter, in every mode.
  EXPECT_EQ(Notated(u"2006年"), (Strings{u"4-5 年=ねん"}));
  EXPECT_EQ(Notated(u"年"), (Strings{u"0-1 年=とし"}));
  EXPECT_EQ(Notated(u"八百円"), (Strings{u"0-3 八百円=はっぴゃくえん"}));
  EXPECT_EQ(Notated(u"1本"), (Strings{u"1-2 本=ぽん"}));
  EXPECT_EQ(Notated(u"1本", NotationMode::Manual), (Strings{u"1-2 本=ぽん"}));
}

TEST_F(RunReading, NumeralsWithCountersReadAsOnePiece) {
  // The table's 八百 (やお) does not read the price.
  EXPECT_EQ(Notated(u"八百円"), (Strings{u"0-3 八百円=はっぴゃくえん"}));
  // A known word of one numeral and the counter's span keeps its table reading: 十分.
  EXPECT_EQ(Notated(u"十分だ"), (Strings{u"0-2 十分=じゅうぶん"}));
  EXPECT_EQ(Notated(u"五十分"), (Strings{u"0-3 五十分=ごじゅっぷん"}));
}

TEST_F(RunReading, KanjiNoWordCoversComeFromThePerKanjiTable) {
  EXPECT_EQ(Notated(u"祐"), (Strings{u"0-1 祐=ゆう"}));
  // Before its okurigana the kun reading wins.
  EXPECT_EQ(Notated(u"蠢く"), (Strings{u"0-1 蠢=うごめ"}));
  // A kanji a word covers never takes the per-kanji reading.
  EXPECT_EQ(Notated(u"民"), (Strings{u"0-1 民=たみ"}));
  // Semi-auto asks about a per-kanji reading, proposing it.
  EXPECT_EQ(Notated(u"祐", NotationMode::SemiAuto), (Strings{u"0-1 祐=ゆう"}));
  EXPECT_EQ(view_.asked, (Strings{u"祐"}));
  // Without the per-kanji table nothing is read.
  dict_.kanji = ReadingTable{};
  EXPECT_EQ(Notated(u"祐"), Strings{});
}

TEST_F(RunReading, TheDialogProposesTheOnReadingOfKanjiBoundIntoAnUnknownCompound) {
  const struct {
    std::u16string text;
    Strings entries;
  } cases[] = {
      // Neither kanji is a word of its own: both take their on reading (the first katakana
      // reading, wherever it stands), also before the forms of する.
      {u"暴走", {u"0-1 暴=ぼう", u"1-2 走=そう"}},
      {u"暴走する", {u"0-1 暴=ぼう", u"1-2 走=そう"}},
      // A kanji that is a word of its own keeps its reading.
      {u"空走", {u"0-1 空=そら", u"1-2 走=そう"}},
      // Before other kana the kanji is a stem: its kun reading stays.
      {u"暴走ぬ", {u"0-1 暴=ぼう", u"1-2 走=はし"}},
      // Without a kanji beside it the rule does not apply.
      {u"走す", {u"0-1 走=はし"}},
  };
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(Notated(cases[k].text, NotationMode::Manual), cases[k].entries);
  }
  // A small-table reading that fits the neighbours wins: 走 before る.
  EXPECT_EQ(CompoundOnReading(dict_, u'暴', u'る', u'走'), std::nullopt);
  // Auto leaves such compounds to its word lattice; without one, the tables' readings stand.
  EXPECT_EQ(Notated(u"暴走"), (Strings{u"0-1 暴=ぼう", u"1-2 走=はし"}));
}

TEST_F(RunReading, OnReadingsOfOneKanjiPiecesJoinWithTheSmallTsu) {
  const struct {
    std::u16string text;
    Strings entries;
  } cases[] = {
      {u"失格", {u"0-1 失=しっ", u"1-2 格=かく"}},  // つ before k
      {u"速攻", {u"0-1 速=そっ", u"1-2 攻=こう"}},  // く before k
      {u"速度", {u"0-1 速=そく", u"1-2 度=ど"}},    // no change before a voiced sound
      {u"失敗", {u"0-1 失=しつ", u"1-2 敗=はい"}},  // h is left alone
      {u"口角", {u"0-1 口=くち", u"1-2 角=かく"}},  // a kun reading does not change
      {u"失", {u"0-1 失=しつ"}},                    // nothing after it
  };
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(Notated(cases[k].text), cases[k].entries);
  }
}
