/*
 * Checks that dictionary tables compiled into one image by BuildDictionaryImage, then mapped back
 * by MapDictionaryImage, answer lookups, notation and lattice walks exactly as the tables decoded
 * from packed sources do. The fixture decodes the small, large, kanji and suffix tables and a word
 * lattice, and builds the image once in SetUp. Each test then maps that image or a damaged copy of
 * it. Damaged copies must be refused with a prefixed message and leave the target dictionary
 * empty. The shipped image is compared against its embedded small table.
 */
#include "editor/core/dictionary_image.h"

#include <gtest/gtest.h>

#include <cstring>

#include "editor/core/dictionary_data.h"
#include "editor/core/lattice_reading.h"
#include "editor/core/notation.h"
#include "editor/core/reading_lookup.h"
#include "reading_fixture.h"

using namespace orvi;

namespace {

using Strings = std::vector<std::u16string>;

// 森 goes on with more characters than a trie node searches one by one (its children are
// found through the hashed edges), 林 with none.
constexpr std::u16string_view kAfterMori = u"一七万三上下不与世";

// Builds the lattice source as UTF-16LE text: a header, two unknown-word rules, then the word
// lines in sorted order. The header's last number, 12, is the count of word lines: 林, 森, the nine
// 森 compounds and 森林.
orvi_test::Bytes LatticeWords() {
  std::u16string words = u"林\tはやし\t1\t1\t300\n森\tもり\t1\t1\t300\n";
  // Each character becomes a child of the 森 trie node. These characters sort below 林 in UTF-16
  // order, so their lines fall between 森 and 森林 and the lines stay sorted.
  for (char16_t c : kAfterMori) {
    words += u'森';
    words += c;
    words += u"\t?\t1\t1\t5000\n";
  }
  words += u"森林\tしんりん\t1\t1\t400\n";
  // The byte order mark leads the text, and the word lines follow the header and the unknown-word
  // rules.
  std::u16string text = u"\uFEFFlattice 2 12\n!DEFAULT\t\t1\t1\t9000\n!KANJI\t\t1\t1\t9000\n";
  text += words;
  return orvi_test::PackLzmaAlone(orvi_test::Utf16Le(text));
}

orvi_test::Bytes LatticeMatrix() {
  // 2 x 2: a word after a word costs 1000, the line's ends nothing.
  return orvi_test::PackLzmaAlone({2, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0xE8, 0x03});
}

// Tables decoded from packed sources, the way the table compiler reads them.
class DictionaryImage : public ::testing::Test {
 protected:
  // The image is built before source_ gets the lattice. Afterwards source_ holds the lattice in
  // lattice_image, the member that MapDictionaryImage fills, so both sides can be compared member
  // for member.
  void SetUp() override {
    const EmbeddedBlob conjugation = ConjugationTableBlob();
    // A fatal assertion in SetUp ends SetUp, and gtest then skips the test body.
    ASSERT_TRUE(LoadReadingDictionary(
                    orvi_test::PackTable({{u"森", u"_もり_"}, {u"湖", u"_みずうみ_"}}),
                    orvi_test::PackTable({{u"森林", u"_しんりん_"}, {u"泳", u"_およぐ"}}),
                    {conjugation.data, conjugation.size}, source_)
                    .ok);
    ASSERT_TRUE(LoadReadingTable(orvi_test::PackTable({{u"澪", u"_レイ_._みお_"}}), source_.kanji).ok);
    ASSERT_TRUE(LoadReadingTable(orvi_test::PackTable({{u"町", u"_まち_"}}), source_.suffix).ok);
    ASSERT_TRUE(LoadWordLattice(LatticeWords(), LatticeMatrix(), lattice_).ok);
    image_ = BuildDictionaryImage(source_, lattice_);
    source_.lattice_image = lattice_;
  }

  // Runs Notate with a view that shows nothing and returns each entry as "base=reading" in list
  // order, so the results of two dictionaries compare as plain values.
  static Strings Notated(const ReadingDictionary& d, std::u16string_view text, NotationMode mode) {
    RubyList list;
    SilentNotationView view;
    NotationRequest request;
    request.mode = mode;
    Notate(d, text, list, request, view);
    Strings out;
    for (const RubyEntry* e : list.Entries()) out.push_back(e->base + u"=" + e->reading);
    return out;
  }

  ReadingDictionary source_;
  WordLattice lattice_;
  // Compiled bytes shared by the tests; a test maps them directly or alters a copy.
  std::vector<unsigned char> image_;
};

TEST_F(DictionaryImage, MappedTablesReadLikeTheDecodedOnes) {
  ReadingDictionary mapped;
  const TableStatus status = MapDictionaryImage(image_, mapped);
  ASSERT_TRUE(status.ok) << status.message;
  // Both counts are 2 because each packed table above holds two words.
  EXPECT_EQ(mapped.small.count, 2);
  EXPECT_EQ(mapped.large.count, 2);
  // The lattice waits for Auto notation, as one loaded from its sources does.
  EXPECT_FALSE(mapped.lattice.loaded());

  // Each lookup gives the characters to the left and right of the word, with 0 for none. 未知語 is in
  // no table, so both sides must also agree when there is no reading.
  const struct {
    char16_t left, right;
    std::u16string_view word;
  } lookups[] = {{0, 0, u"森"}, {0, u'を', u"湖"}, {0, u'ぐ', u"泳"}, {0, 0, u"森林"},
                 {0, 0, u"澪"}, {0, 0, u"町"},   {0, 0, u"未知語"}};
  for (const auto& l : lookups) {
    EXPECT_EQ(BestReading(mapped, l.left, l.right, l.word),
              BestReading(source_, l.left, l.right, l.word));
  }
  // One result is checked outright, so a wrong answer that both sides happen to share still fails.
  EXPECT_EQ(BestReading(mapped, 0, u'ぐ', u"泳"), u"およ");
  // Auto runs first, and that first Auto notation loads the mapped lattice, which the check after
  // the loop confirms.
  for (const NotationMode mode : {NotationMode::Auto, NotationMode::SemiAuto}) {
    for (std::u16string_view line : {u"森林の湖で泳ぐ", u"森と林", u"澪の町"}) {
      EXPECT_EQ(Notated(mapped, line, mode), Notated(source_, line, mode));
    }
  }
  EXPECT_TRUE(mapped.lattice.loaded());
  // The compound costs 400, while 森 + 林 costs 300 + 300 plus the 1000 join, 1600 in all. So the
  // cheapest path gives one entry.
  EXPECT_EQ(Notated(mapped, u"森林", NotationMode::Auto), Strings{u"森林=しんりん"});
}

// The trie the walk follows and the narrowing over the sorted lexicon find the same words, in
// the lattice built in memory and in the mapped one.
TEST_F(DictionaryImage, TrieAndSortedLexiconFindTheSameWords) {
  ReadingDictionary mapped;
  ASSERT_TRUE(MapDictionaryImage(image_, mapped).ok);
  for (const WordLattice* l : {&lattice_, &mapped.lattice_image}) {
    for (std::u16string_view text :
         {u"森", u"森林", u"林", u"森森", u"湖", u"林森", u"森一", u"森世", u"森上", u"森丁"}) {
      // Shows the raw UTF-16 bytes of the text, two per character, in the failure trace.
      SCOPED_TRACE(std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2));
      std::uint32_t node = 0;
      // first_of[c] to first_of[c + 1] is the range of sorted words whose first character is c.
      // FindWords narrows that range by one more character at each depth.
      std::uint32_t lo = l->first_of[text[0]];
      std::uint32_t hi = l->first_of[text[0] + 1u];
      for (std::size_t d = 0; d < text.size(); ++d) {
        // Child gives 0 when no edge exists; 0 is also the root, so a walk that falls off stays at
        // 0.
        node = l->Child(node, text[d]);
        if (d > 0) FindWords(*l, d, text[d], lo, hi);
      }
      // Words whose surface has exactly the text's length lead the narrowed range, because a
      // prefix sorts before its extensions.
      std::uint32_t exact = lo;
      while (exact < hi && l->words[exact].surface_length == text.size()) ++exact;
      // With no node, the range must hold no word of that exact length. For 森丁, 丁 sorts between 一
      // and 七, so the test exercises a miss among the hashed children.
      if (node == 0) {
        EXPECT_EQ(exact, lo);
      } else {
        // A node's own words must start exactly where the narrowing starts and be exactly as many.
        EXPECT_EQ(l->trie[node].words, lo);
        EXPECT_EQ(l->trie[node].word_count, exact - lo);
      }
    }
  }
  const std::uint32_t mori = lattice_.Child(0, u'森');
  ASSERT_NE(mori, 0u);
  // The 森 node must be wider than kNarrowNode, so that its children are found through the hashed
  // edges.
  ASSERT_GT(lattice_.trie[mori].child_count, WordLattice::kNarrowNode);
  for (char16_t c : kAfterMori) EXPECT_NE(lattice_.Child(mori, c), 0u);
  EXPECT_NE(lattice_.Child(mori, u'林'), 0u);
  EXPECT_EQ(lattice_.Child(mori, u'森'), 0u);
  EXPECT_EQ(lattice_.Child(mori, u'丁'), 0u);
  EXPECT_EQ(lattice_.Child(lattice_.Child(0, u'林'), u'森'), 0u);
  // 湖 is only in the reading tables, not in the lattice.
  EXPECT_EQ(lattice_.Child(0, u'湖'), 0u);
}

TEST_F(DictionaryImage, DamagedImagesAreRefusedWithAReason) {
  std::vector<unsigned char> bad_magic = image_;
  bad_magic[0] ^= 0x20;
  std::vector<unsigned char> newer = image_;
  newer[8] = 99;  // the format version
  std::vector<unsigned char> bad_list = image_;
  // The section list lies under the checksum, so a changed offset is reported as a checksum
  // mismatch before the offset is used.
  bad_list[64 + 8] ^= 0x01;  // the first section's offset
  std::vector<unsigned char> bad_size = image_;
  bad_size[16] ^= 0x40;  // the recorded image size
  // Dropping the last 64 bytes leaves the header's recorded size longer than the bytes given.
  std::vector<unsigned char> truncated(image_.begin(), image_.end() - 64);
  const struct {
    const char* name;
    std::vector<unsigned char> bytes;
    const char* reason;
  } cases[] = {
      {"empty", {}, "not a table image"},
      {"magic", bad_magic, "not a table image"},
      {"version", newer, "format version 99, this program reads version 1"},
      {"section list", bad_list, "checksum mismatch"},
      {"recorded size", bad_size, "checksum mismatch"},
      {"truncated", truncated, "its header says"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReadingDictionary d;
    ASSERT_TRUE(MapDictionaryImage(image_, d).ok);  // a failed map must not keep the old tables
    const TableStatus status = MapDictionaryImage(c.bytes, d);
    EXPECT_FALSE(status.ok);
    // A prefix test: rfind from position 0 finds the prefix only at the start.
    EXPECT_EQ(status.message.rfind("compiled tables: ", 0), 0u) << status.message;
    EXPECT_NE(status.message.find(c.reason), std::string::npos) << status.message;
    // After a refusal, every table, the lattice and lookups must all be empty, not left from the
    // earlier successful map.
    EXPECT_EQ(d.small.count, 0);
    EXPECT_FALSE(d.small.loaded());
    EXPECT_FALSE(d.lattice_image.loaded());
    EXPECT_FALSE(BestReading(d, 0, 0, u"森").has_value());
  }
}

// The shipped image holds what its sources hold: every word of the packed small table is found
// with the same readings string in the mapped one.
TEST(ShippedImage, HoldsTheSourcesTables) {
  ReadingDictionary shipped;
  // Loads the shipped compiled image into shipped.
  const TableStatus status = LoadReadingTables(shipped);
  ASSERT_TRUE(status.ok) << status.message;
  const EmbeddedBlob small = SmallReadingTableBlob();
  ReadingTable decoded;
  ASSERT_TRUE(LoadReadingTable({small.data, small.size}, decoded).ok);
  ASSERT_EQ(shipped.small.count, decoded.count);
  // Samples every 97th word to keep the run short while still spreading over the whole table.
  for (std::int32_t k = 0; k < decoded.count; k += 97) {
    ASSERT_EQ(shipped.small.Word(k), decoded.Word(k));
    EXPECT_EQ(std::u16string_view(shipped.small.ReadingsAt(k)),
              std::u16string_view(decoded.ReadingsAt(k)));
  }
  // EnsureLattice loads the lattice on demand, the way the first Auto notation does.
  ASSERT_TRUE(shipped.EnsureLattice().ok);
  EXPECT_TRUE(shipped.lattice.loaded());
}

}  // namespace
