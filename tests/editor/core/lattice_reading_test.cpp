#include "editor/core/lattice_reading.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "editor/core/notation.h"
#include "reading_fixture.h"

using namespace orvi;

namespace {

using Strings = std::vector<std::u16string>;

// A small lattice: every context pair costs nothing except a word after a word (ids 1, 1),
// which costs kJoin. Id 0 is the start and end of the line.
constexpr int kJoin = 1000;

orvi_test::Bytes MatrixBytes(int rows, int columns, const std::vector<std::int16_t>& cells) {
  orvi_test::Bytes plain = {static_cast<unsigned char>(rows & 0xFF),
                            static_cast<unsigned char>(rows >> 8),
                            static_cast<unsigned char>(columns & 0xFF),
                            static_cast<unsigned char>(columns >> 8)};
  for (std::int16_t c : cells) {
    plain.push_back(static_cast<unsigned char>(static_cast<std::uint16_t>(c) & 0xFF));
    plain.push_back(static_cast<unsigned char>(static_cast<std::uint16_t>(c) >> 8));
  }
  return orvi_test::PackLzmaAlone(plain);
}

orvi_test::Bytes JoinMatrix() { return MatrixBytes(2, 2, {0, 0, 0, kJoin}); }

const std::u16string kUnknown =
    u"!DEFAULT\t\t1\t1\t9000\n!KANJI\t\t1\t1\t9000\n!HIRAGANA\t\t1\t1\t9000\n";

// Word lines "surface\treadings\tleft\tright\tcost", given sorted.
orvi_test::Bytes WordBytes(const Strings& lines, std::u16string_view header = u"") {
  std::u16string text = u"\uFEFF";
  if (header.empty()) {
    text += u"lattice 3 ";
    for (char c : std::to_string(lines.size())) text += static_cast<char16_t>(c);
  } else {
    text += header;
  }
  text += u"\n" + kUnknown;
  for (const auto& line : lines) text += line + u"\n";
  return orvi_test::PackLzmaAlone(orvi_test::Utf16Le(text));
}

class LatticeReading : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(LoadReadingTable(orvi_test::PackTable({{u"祐", u"_ユウ_._すけ_"}}), dict_.kanji).ok);
  }
  void Load(const Strings& words) {
    const TableStatus status = LoadWordLattice(WordBytes(words), JoinMatrix(), dict_.lattice);
    ASSERT_TRUE(status.ok) << status.message;
  }
  // Auto notation's entries as "start-end base=reading".
  Strings Notated(std::u16string_view text) {
    RubyList list;
    SilentNotationView view;
    Notate(dict_, text, list, NotationRequest{}, view);
    Strings out;
    for (const RubyEntry* e : list.Entries()) {
      std::u16string s;
      for (char c : std::to_string(e->start) + "-" + std::to_string(e->end) + " ") s += c;
      out.push_back(s + e->base + u"=" + e->reading);
    }
    return out;
  }
  ReadingDictionary dict_;
};

}  // namespace

TEST_F(LatticeReading, TheCheapestPathChoosesTheWords) {
  // 東京 alone costs its word cost; 東 + 京 cost theirs plus the join between them.
  const struct {
    const char16_t* compound_cost;
    Strings entries;
  } cases[] = {
      {u"500", {u"0-2 東京=とうきょう"}},
      {u"1500", {u"0-2 東京=ひがしきょう"}},  // 200 + kJoin is cheaper
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.compound_cost, c.compound_cost + 4).c_str());
    Load({u"京\tきょう\t1\t1\t100", u"東\tひがし\t1\t1\t100",
          std::u16string(u"東京\tとうきょう\t1\t1\t") + c.compound_cost});
    EXPECT_EQ(Notated(u"東京"), c.entries);
  }
}

TEST_F(LatticeReading, ConnectionCostsAreTakenInTheirOrder) {
  // 東 (right id 2) before 京 (left id 1) costs nothing; the other way round would cost 5000.
  const orvi_test::Bytes matrix = MatrixBytes(3, 3, {0, 0, 0, 0, 0, 5000, 0, 0, 0});
  const TableStatus status = LoadWordLattice(
      WordBytes({u"京\tきょう\t1\t1\t100", u"東\tひがし\t2\t2\t100", u"東京\tとうきょう\t1\t1\t500"}),
      matrix, dict_.lattice);
  ASSERT_TRUE(status.ok) << status.message;
  EXPECT_EQ(Notated(u"東京"), Strings{u"0-2 東京=ひがしきょう"});
}

TEST_F(LatticeReading, WordsAreFoundAtEveryPositionOfALongLine) {
  // The surfaces starting at each position are looked up for many positions at once: words
  // must be found however far into the line they start, after positions where none starts
  // (と, 、, の), through a node with more children than are searched in order (東), and up to
  // the line's end. Each compound is cheaper than its two kanji with the join between them.
  Strings words = {u"京\tきょう\t1\t1\t100", u"都\tと\t1\t1\t100",   u"京都\tきょうと\t1\t1\t500",
                   u"南\tみなみ\t1\t1\t100", u"北\tきた\t1\t1\t100",  u"南北\tなんぼく\t1\t1\t500",
                   u"東\tひがし\t1\t1\t100", u"西\tにし\t1\t1\t100"};
  const Strings east = {u"京\tとうきょう", u"西\tとうざい", u"南\tとうなん", u"北\tとうほく",
                        u"都\tとうと",     u"海\tとうかい", u"山\tひがしやま", u"川\tひがしかわ",
                        u"村\tひがしむら", u"町\tひがしまち"};
  for (const auto& e : east) words.push_back(u"東" + e + u"\t1\t1\t500");
  std::sort(words.begin(), words.end());
  Load(words);
  // Compounds between kana and signs, where no surface starts, four times over: 41 positions
  // where one starts, more than the walks run at once, so that walks are started again.
  const struct {
    std::u16string_view before, word, reading;
  } parts[] = {{u"", u"京都", u"きょうと"}, {u"と", u"東北", u"とうほく"}, {u"、", u"南北", u"なんぼく"},
               {u"の", u"東西", u"とうざい"}, {u"と", u"東京", u"とうきょう"}};
  std::u16string line;
  Strings expected;
  auto add = [&](std::u16string_view before, std::u16string_view word, std::u16string_view reading) {
    line += before;
    std::u16string entry;
    for (char c : std::to_string(line.size()) + "-" + std::to_string(line.size() + 2) + " ") entry += c;
    expected.push_back(entry + std::u16string(word) + u"=" + std::u16string(reading));
    line += word;
  };
  for (int round = 0; round < 4; ++round) {
    for (const auto& p : parts) add(round > 0 && p.before.empty() ? u"。" : p.before, p.word, p.reading);
  }
  add(u"と", u"東海", u"とうかい");  // through 東 (海 starts none) up to the line's end
  EXPECT_EQ(Notated(line), expected);
  // A line shorter than the walks run at once, and one character.
  EXPECT_EQ(Notated(u"南北"), Strings{u"0-2 南北=なんぼく"});
  EXPECT_EQ(Notated(u"西"), Strings{u"0-1 西=にし"});
}

TEST_F(LatticeReading, NotedLatticeLoadsOnTheFirstAutoNotation) {
  const orvi_test::Bytes words = WordBytes({u"東京\tとうきょう\t1\t1\t100"});
  const orvi_test::Bytes matrix = JoinMatrix();
  dict_.lattice_words_bytes = words;
  dict_.lattice_matrix_bytes = matrix;
  RubyList list;
  SilentNotationView view;
  NotationRequest manual;
  manual.mode = NotationMode::Manual;
  Notate(dict_, u"東京", list, manual, view);
  EXPECT_FALSE(dict_.lattice.loaded());
  EXPECT_EQ(Notated(u"東京"), Strings{u"0-2 東京=とうきょう"});
  EXPECT_TRUE(dict_.lattice.loaded());

  // A bad lattice is reported by name at its first use, every time after, and Auto goes on
  // without it.
  ReadingDictionary bad;
  bad.lattice_words_bytes = words;
  bad.lattice_matrix_bytes = words;
  for (int call = 0; call < 2; ++call) {
    const TableStatus& status = bad.EnsureLattice();
    EXPECT_FALSE(status.ok);
    EXPECT_EQ(status.message.rfind("word lattice: matrix: ", 0), 0u) << status.message;
  }
  EXPECT_FALSE(bad.lattice.loaded());
  RubyList none;
  Notate(bad, u"東京", none, NotationRequest{}, view);
  EXPECT_TRUE(none.Entries().empty());
}

TEST_F(LatticeReading, OkuriganaIsAlignedOutOfTheReading) {
  Load({u"取り扱い\tと|あつか\t1\t1\t100"});
  EXPECT_EQ(Notated(u"取り扱い"), (Strings{u"0-1 取=と", u"2-3 扱=あつか"}));
  const auto pieces = ReadLineWithLattice(dict_, u"取り扱い");
  EXPECT_EQ(LatticeRunReading(pieces, 0, 1), u"と");
  EXPECT_EQ(LatticeRunReading(pieces, 0, 3), std::nullopt);  // no piece covers the kana
}

TEST_F(LatticeReading, OkuriganaIsNeverReadTwice) {
  // Read word by word, 冠 (かんむり) + り is cheapest, but the lexicon also writes 冠り: the
  // り after a reading ending in り is okurigana, and the path takes the verb form.
  Load({u"り\t\t1\t1\t100", u"冠\tかんむり\t1\t1\t100", u"冠り\tかぶ\t1\t1\t1300"});
  EXPECT_EQ(Notated(u"冠り"), (Strings{u"0-1 冠=かぶ"}));
  EXPECT_EQ(Notated(u"冠りを"), (Strings{u"0-1 冠=かぶ"}));
  // A particle after a word that no lexicon word continues with that kana is left alone.
  // (Were its reading's last kana taken for okurigana, the dearer あたい would win.)
  Load({u"しか\t\t1\t1\t100", u"私\tわたし\t1\t1\t100", u"私\tあたい\t1\t1\t2000"});
  EXPECT_EQ(Notated(u"私しか"), (Strings{u"0-1 私=わたし"}));
}

TEST_F(LatticeReading, UnknownKanjiAndNumerals) {
  Load({u"三\tさん\t1\t1\t100", u"円\tえん\t1\t1\t100", u"百\tひゃく\t1\t1\t100"});
  // A kanji no word covers takes the per-kanji reading.
  EXPECT_EQ(Notated(u"祐"), (Strings{u"0-1 祐=ゆう"}));
  // A numeral the path reads digit by digit is read whole, with its counter's sound change.
  EXPECT_EQ(Notated(u"三百円"), (Strings{u"0-3 三百円=さんびゃくえん"}));
  // A count of days takes its native reading; one day is left to the tables.
  Load({u"一\tいち\t1\t1\t100", u"二\tに\t1\t1\t100", u"二十\tにじゅう\t1\t1\t100",
        u"日\tにち\t1\t1\t100"});
  EXPECT_EQ(Notated(u"二日"), (Strings{u"0-2 二日=ふつか"}));
  EXPECT_EQ(Notated(u"二十日"), (Strings{u"0-3 二十日=はつか"}));
  EXPECT_EQ(Notated(u"一日"), (Strings{u"0-2 一日=いちにち"}));
  Load({u"三\tさん\t1\t1\t100", u"円\tえん\t1\t1\t100", u"百\tひゃく\t1\t1\t100"});
  // An iteration mark no word covers repeats the reading of the kanji before it.
  EXPECT_EQ(Notated(u"祐々"), (Strings{u"0-2 祐々=ゆうゆう"}));
  // Lines are read apart: the break is no part of any word.
  EXPECT_EQ(Notated(u"三\r\n円"), (Strings{u"0-1 三=さん", u"2-3 円=えん"}));
}

TEST_F(LatticeReading, IterationMarksAfterAWordAreRead) {
  const struct {
    Strings words;
    const char16_t* text;
    Strings entries;
  } cases[] = {
      // As many marks as the word before has kanji repeat the word.
      {{u"祐助\tゆうすけ\t1\t1\t100"}, u"祐助々々", {u"0-4 祐助々々=ゆうすけゆうすけ"}},
      // One mark after a longer word repeats its last kanji's own reading.
      {{u"助祐\tじょすけ\t1\t1\t100"}, u"助祐々", {u"0-3 助祐々=じょすけゆう"}},
      // A lexicon word that writes the mark as its own reading gives no kana.
      {{u"々\t々\t1\t1\t100", u"祐\tすけ\t1\t1\t100"}, u"祐々", {u"0-2 祐々=すけすけ"}},
  };
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(index++);
    Load(c.words);
    EXPECT_EQ(Notated(c.text), c.entries);
  }
}

TEST_F(LatticeReading, AWordWithoutAReadingLeavesTheRunToTheTables) {
  Load({u"α線\t?\t1\t1\t100"});
  EXPECT_EQ(ReadLineWithLattice(dict_, u"α線").size(), 1u);
  EXPECT_EQ(LatticeRunReading(ReadLineWithLattice(dict_, u"α線"), 1, 1), std::nullopt);
  // The tables know nothing either: no entry, and nothing else goes wrong.
  EXPECT_EQ(Notated(u"α線"), Strings{});
}

TEST_F(LatticeReading, ARunThePathCoversInPartIsReadAsFarAsItReaches) {
  // 京α gives 京 no reading: 東 is read from the path, 京 is left to the tables (which lack it).
  Load({u"京α\t?\t1\t1\t100", u"東\tひがし\t1\t1\t100"});
  EXPECT_EQ(Notated(u"東京α"), (Strings{u"0-1 東=ひがし"}));
  EXPECT_EQ(LatticeCoveredLength(ReadLineWithLattice(dict_, u"東京α"), 0, 2), 1);
}

TEST(LatticeLoad, BadTablesAreRefusedAndLeaveTheLatticeEmpty) {
  const Strings sorted = {u"京\tきょう\t1\t1\t100", u"東\tひがし\t1\t1\t100"};
  const struct {
    const char* what;
    orvi_test::Bytes words;
    orvi_test::Bytes matrix;
  } cases[] = {
      {"no words", {}, JoinMatrix()},
      {"no matrix", WordBytes(sorted), {}},
      {"matrix size", WordBytes(sorted), MatrixBytes(2, 3, {0, 0, 0, 0})},
      {"header", WordBytes(sorted, u"lattice 3"), JoinMatrix()},
      {"count", WordBytes(sorted, u"lattice 3 5"), JoinMatrix()},
      {"unsorted", WordBytes({sorted[1], sorted[0]}), JoinMatrix()},
      {"id out of range", WordBytes({u"東\tひがし\t2\t1\t100"}), JoinMatrix()},
      {"cost", WordBytes({u"東\tひがし\t1\t1\t99999"}), JoinMatrix()},
      {"fields", WordBytes({u"東\tひがし\t1\t1"}), JoinMatrix()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WordLattice lattice;
    const TableStatus status = LoadWordLattice(c.words, c.matrix, lattice);
    EXPECT_FALSE(status.ok);
    EXPECT_FALSE(status.message.empty());
    EXPECT_FALSE(lattice.loaded());
  }
  WordLattice lattice;
  EXPECT_TRUE(LoadWordLattice(WordBytes(sorted), JoinMatrix(), lattice).ok);
  EXPECT_TRUE(lattice.loaded());
}
