#include "editor/core/user_readings.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/file_io.h"
#include "editor/core/notation.h"
#include "editor/core/reading_lookup.h"
#include "reading_fixture.h"

using namespace orvi;

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void Spit(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A fresh folder for each test, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    char name[] = "/tmp/user-readings-XXXXXX";
    path_ = ::mkdtemp(name);
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  std::size_t FileCount() const {
    std::size_t n = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(path_)) n += e.is_regular_file();
    return n;
  }

 private:
  std::string path_;
};

std::vector<std::u16string> Readings(const UserReadings& list, std::u16string_view base) {
  std::vector<std::u16string> out;
  for (const UserReading* e : list.ReadingsOf(base)) out.push_back(e->reading);
  return out;
}

TEST(UserReadings, RecordCountsAndTheMostRecentChoiceComesFirst) {
  UserReadings list;
  EXPECT_TRUE(list.Record(u"運命", u"うんめい", "2026-01-02"));
  EXPECT_TRUE(list.Record(u"運命", u"さだめ", "2026-01-03"));
  EXPECT_EQ(Readings(list, u"運命"), (std::vector<std::u16string>{u"さだめ", u"うんめい"}));
  // Chosen again the same day: first again, counted twice.
  EXPECT_TRUE(list.Record(u"運命", u"うんめい", "2026-01-03"));
  EXPECT_EQ(list.Preferred(u"運命")->reading, u"うんめい");
  EXPECT_EQ(list.Preferred(u"運命")->times_used, 2);
  EXPECT_EQ(list.Preferred(u"運命")->last_used, "2026-01-03");
  EXPECT_EQ(list.size(), 2u);
  EXPECT_EQ(list.Preferred(u"運"), nullptr);

  // Nothing to learn from an empty or multi-line pair, nor while learning is off.
  EXPECT_FALSE(list.Record(u"", u"あ", "2026-01-04"));
  EXPECT_FALSE(list.Record(u"星河", u"", "2026-01-04"));
  EXPECT_FALSE(list.Record(u"星\n河", u"ほしかわ", "2026-01-04"));
  EXPECT_FALSE(list.Record(u"星河", u"ほし\tかわ", "2026-01-04"));
  list.set_learning(false);
  EXPECT_FALSE(list.Record(u"星河", u"ほしかわ", "2026-01-04"));
  EXPECT_EQ(list.size(), 2u);
}

TEST(UserReadings, ALaterDateWinsOverTheOrderOfLines) {
  UserReadings list;
  ASSERT_TRUE(list.Parse("霧港\tむこう\t3\t2026-05-01\n"
                         "霧港\tきりみなと\t1\t2025-12-31\n"
                         "霧港\tきりこう\n",
                         "f").ok());
  EXPECT_EQ(Readings(list, u"霧港"),
            (std::vector<std::u16string>{u"むこう", u"きりみなと", u"きりこう"}));
}

TEST(UserReadings, FindsTheLongestBaseAtEachPlace) {
  UserReadings list;
  for (auto [base, reading] : {std::pair{u"星", u"ほし"}, {u"星河", u"ほしかわ"},
                               {u"星河原", u"ほしがわら"}, {u"河", u"かわ"}}) {
    list.Record(base, reading, "2026-01-01");
  }
  const std::u16string line = u"星河原と星河の河と星";
  const auto found = list.FindBases(line);
  std::vector<std::u16string> got;
  for (const UserBaseMatch& m : found) {
    got.push_back(line.substr(m.start, m.length) + u"=" + m.entry->reading);
  }
  EXPECT_EQ(got, (std::vector<std::u16string>{u"星河原=ほしがわら", u"星河=ほしかわ", u"河=かわ",
                                              u"星=ほし"}));
  EXPECT_EQ(list.LongestBaseAt(u"星河", 0), 2u);  // 星河原 would run past the end
  EXPECT_EQ(list.LongestBaseAt(u"星河", 2), 0u);
}

TEST(UserReadings, ReadsHandWrittenFiles) {
  UserReadings list;
  // A signature, a comment, CR LF, blank lines, two columns, empty optional columns, and the
  // same pair twice (counts added, the later date kept, placed as the later line).
  const auto status = list.Parse("\xEF\xBB\xBF# mine\r\n"
                                 "地球\tほし\r\n"
                                 "\n"
                                 "本気\tまじ\t\t\n"
                                 "地球\tほし\t4\t2026-02-03\n",
                                 "mine.tsv");
  ASSERT_TRUE(status.ok()) << status.message;
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list.entry(0).base, u"本気");
  EXPECT_EQ(list.entry(0).times_used, 1);
  EXPECT_EQ(list.entry(0).last_used, "");
  EXPECT_EQ(list.entry(1).base, u"地球");
  EXPECT_EQ(list.entry(1).times_used, 5);
  EXPECT_EQ(list.entry(1).last_used, "2026-02-03");

  // The text form reads back as the same list.
  UserReadings again;
  ASSERT_TRUE(again.Parse(list.Serialize(), "again").ok());
  ASSERT_EQ(again.size(), 2u);
  for (std::size_t k = 0; k < 2; ++k) {
    EXPECT_EQ(again.entry(k).base, list.entry(k).base);
    EXPECT_EQ(again.entry(k).reading, list.entry(k).reading);
    EXPECT_EQ(again.entry(k).times_used, list.entry(k).times_used);
    EXPECT_EQ(again.entry(k).last_used, list.entry(k).last_used);
  }
}

TEST(UserReadings, NamesTheFirstBadLine) {
  using namespace std::string_view_literals;
  const struct {
    std::string_view text;
    std::int64_t line;
    const char* what;
  } cases[] = {
      {"# c\n地球\n"sv, 2, "no tab"},
      {"地球\tほし\t1\t2026-01-01\tx\n"sv, 1, "more than four"},
      {"a\tb\n\tほし\n"sv, 2, "base is empty"},
      {"地球\t\n"sv, 1, "reading is empty"},
      {"地球\tほし\t0\n"sv, 1, "times used"},
      {"地球\tほし\t2x\n"sv, 1, "times used"},
      {"地球\tほし\t-3\n"sv, 1, "times used"},
      {"地球\tほし\t1\t2026-13-01\n"sv, 1, "last used"},
      {"地球\tほし\t1\t1.2.2026\n"sv, 1, "last used"},
      {"ok\tfine\n\xFF\xFE\tx\n"sv, 2, "UTF-8"},
      {"a\tb\r\nc\td\x00\n"sv, 2, "UTF-8"},
  };
  for (const auto& c : cases) {
    UserReadings list;
    const auto status = list.Parse(c.text, "list.tsv");
    EXPECT_EQ(status.kind, UserReadingsStatus::Kind::Malformed) << c.text;
    EXPECT_EQ(status.line, c.line) << c.text;
    EXPECT_NE(status.message.find("list.tsv: line " + std::to_string(c.line)), std::string::npos)
        << status.message;
    EXPECT_NE(status.message.find(c.what), std::string::npos) << status.message;
    EXPECT_TRUE(list.empty());
  }
}

TEST(UserReadingsFile, EveryChoiceIsOnDiskAtOnceInAFolderMadeForIt) {
  TempFolder dir;
  const std::string path = dir / "data/orvi/user-readings.tsv";
  UserReadings list;
  EXPECT_EQ(list.Open(path).kind, UserReadingsStatus::Kind::Missing);
  EXPECT_TRUE(list.bound());
  EXPECT_TRUE(list.Record(u"運命", u"さだめ", "2026-03-04"));
  UserReadings other;
  ASSERT_EQ(other.Open(path).kind, UserReadingsStatus::Kind::Ok);
  ASSERT_NE(other.Preferred(u"運命"), nullptr);
  EXPECT_EQ(other.Preferred(u"運命")->reading, u"さだめ");
  EXPECT_EQ(other.Preferred(u"運命")->last_used, "2026-03-04");

  // Edits are written too.
  ASSERT_TRUE(list.Record(u"地球", u"ほし", "2026-03-04"));
  UserReading changed = list.entry(1);
  changed.reading = u"ちきゅう";
  EXPECT_TRUE(list.Replace(1, changed));
  EXPECT_FALSE(list.Replace(1, {u"運命", u"さだめ", 1, ""}));  // already entry 0
  EXPECT_FALSE(list.Replace(1, {u"地球", u"ほし", 0, ""}));
  EXPECT_FALSE(list.Replace(1, {u"地球", u"ほし", 1, "yesterday"}));
  EXPECT_TRUE(list.Remove(0));
  ASSERT_TRUE(other.Open(path).ok());
  ASSERT_EQ(other.size(), 1u);
  EXPECT_EQ(other.entry(0).reading, u"ちきゅう");
}

// Two programs learn into one file: neither loses the other's choices, deletions or edits.
TEST(UserReadingsFile, TwoProgramsLearnIntoOneFile) {
  TempFolder dir;
  const std::string path = dir / "user-readings.tsv";
  UserReadings a;
  UserReadings b;
  a.Open(path);
  b.Open(path);
  ASSERT_TRUE(a.Record(u"運命", u"さだめ", "2026-05-01"));
  ASSERT_TRUE(b.Record(u"地球", u"ほし", "2026-05-02"));  // takes in a's choice first
  ASSERT_TRUE(a.Record(u"本気", u"まじ", "2026-05-03"));
  EXPECT_EQ(a.size(), 3u);
  ASSERT_TRUE(b.Remove(0));  // 運命, as b last saw the list: b takes in 本気 first
  ASSERT_TRUE(a.Record(u"運命", u"うんめい", "2026-05-04"));
  UserReadings check;
  ASSERT_TRUE(check.Open(path).ok());
  std::vector<std::u16string> got;
  for (std::size_t k = 0; k < check.size(); ++k) {
    got.push_back(check.entry(k).base + u"=" + check.entry(k).reading);
  }
  EXPECT_EQ(got, (std::vector<std::u16string>{u"地球=ほし", u"本気=まじ", u"運命=うんめい"}));
  EXPECT_GT(a.generation(), 0u);

  // Another program's edit of the file to something that does not parse stops the writing.
  const std::string broken = "地球\tほし\n本気 まじ\n";
  Spit(path, broken);
  EXPECT_FALSE(a.Record(u"星", u"ほし", "2026-05-05"));
  EXPECT_EQ(a.status().kind, UserReadingsStatus::Kind::Malformed);
  EXPECT_FALSE(a.learning());
  EXPECT_EQ(Slurp(path), broken);
}

TEST(UserReadingsFile, AMalformedFileIsReportedAndKeptByteForByte) {
  TempFolder dir;
  const std::string path = dir / "user-readings.tsv";
  const std::string bytes = "運命\tさだめ\n地球 ほし\n";
  Spit(path, bytes);
  UserReadings list;
  const UserReadingsStatus status = list.Open(path);
  EXPECT_EQ(status.kind, UserReadingsStatus::Kind::Malformed);
  EXPECT_EQ(status.line, 2);
  EXPECT_NE(status.message.find(path + ": line 2"), std::string::npos) << status.message;
  EXPECT_FALSE(list.learning());
  EXPECT_FALSE(list.bound());
  EXPECT_FALSE(list.Record(u"本気", u"まじ", "2026-01-01"));
  UserReadings other;
  other.Record(u"星", u"ほし", "2026-01-01");
  list.Merge(other);  // an import into the broken list stays in memory
  list.set_learning(true);
  EXPECT_FALSE(list.Record(u"本気", u"まじ", "2026-01-01"));
  EXPECT_EQ(Slurp(path), bytes);
  EXPECT_EQ(dir.FileCount(), 1u);

  // An unreadable one (a folder here) likewise.
  const std::string folder = dir / "folder.tsv";
  ::mkdir(folder.c_str(), 0700);
  EXPECT_EQ(list.Open(folder).kind, UserReadingsStatus::Kind::Unreadable);
  EXPECT_FALSE(list.Record(u"本気", u"まじ", "2026-01-01"));
  EXPECT_TRUE(std::filesystem::is_directory(folder));
}

std::u16string NumberedBase(std::size_t k) {
  std::u16string base = u"星";
  for (char c : std::to_string(k)) base += static_cast<char16_t>(c);
  return base;
}

// The program is killed (SIGKILL) a moment after it set out to record one more choice, most
// likely while it writes the list: the file reads and holds every choice recorded before whole,
// and the new one whole or not at all. Killed after a few different delays, since where a kill
// lands is up to the scheduler.
TEST(UserReadingsFile, SurvivesAKillBetweenTwoChoices) {
  constexpr int kRecorded = 30;
  for (int delay_us : {0, 200, 500, 1000, 2000, 4000}) {
    SCOPED_TRACE(delay_us);
    TempFolder dir;
    const std::string path = dir / "user-readings.tsv";
    int go[2];
    int acks[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(acks), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      UserReadings list;
      list.Open(path);
      char c;
      for (std::size_t k = 0; ::read(go[0], &c, 1) == 1; ++k) {
        const char ok = list.Record(NumberedBase(k), u"ほしぼし", "2026-04-01") ? 'y' : 'n';
        if (::write(acks[1], &ok, 1) != 1) ::_exit(3);
      }
      ::_exit(0);
    }
    ::close(go[0]);
    ::close(acks[1]);
    int recorded = 0;
    char c = 'y';
    while (recorded < kRecorded && c == 'y' && ::write(go[1], &c, 1) == 1 &&
           ::read(acks[0], &c, 1) == 1 && c == 'y') {
      ++recorded;
    }
    ASSERT_EQ(recorded, kRecorded);
    ASSERT_EQ(::write(go[1], &c, 1), 1);
    ::usleep(static_cast<useconds_t>(delay_us));
    ::kill(child, SIGKILL);
    ::close(go[1]);
    ::close(acks[0]);
    int status = 0;
    ::waitpid(child, &status, 0);

    UserReadings list;
    const UserReadingsStatus read = list.Open(path);
    ASSERT_EQ(read.kind, UserReadingsStatus::Kind::Ok) << read.message;
    ASSERT_GE(list.size(), static_cast<std::size_t>(kRecorded));
    ASSERT_LE(list.size(), static_cast<std::size_t>(kRecorded) + 1);
    for (std::size_t k = 0; k < list.size(); ++k) {
      EXPECT_EQ(list.entry(k).base, NumberedBase(k));
      EXPECT_EQ(list.entry(k).reading, u"ほしぼし");
    }
    // Learning goes on beside a temporary file the kill may have left behind.
    EXPECT_TRUE(list.Record(u"本気", u"まじ", "2026-04-03"));
  }
}

TEST(UserReadingsFile, ImportMergesAndExportReadsBack) {
  TempFolder dir;
  UserReadings list;
  list.Record(u"運命", u"さだめ", "2026-01-01");
  list.Record(u"地球", u"ほし", "2026-01-05");
  ASSERT_TRUE(list.WriteFile(dir / "out.tsv").ok());

  UserReadings mine;
  mine.Record(u"運命", u"さだめ", "2026-01-03");
  mine.Record(u"本気", u"まじ", "2026-01-02");
  UserReadings imported;
  ASSERT_TRUE(imported.ReadFile(dir / "out.tsv").ok());
  mine.Merge(imported);
  ASSERT_EQ(mine.size(), 3u);
  EXPECT_EQ(mine.Preferred(u"運命")->times_used, 2);
  EXPECT_EQ(mine.Preferred(u"運命")->last_used, "2026-01-03");
  EXPECT_EQ(mine.entry(2).base, u"地球");

  EXPECT_EQ(imported.ReadFile(dir / "none.tsv").kind, UserReadingsStatus::Kind::Missing);
  EXPECT_EQ(list.WriteFile(dir / "no/such/folder.tsv").kind,
            UserReadingsStatus::Kind::CannotWrite);
}

TEST(UserReadingsFile, DefaultPathFollowsXdgDataHome) {
  const char* saved_xdg = std::getenv("XDG_DATA_HOME");
  const char* saved_home = std::getenv("HOME");
  const std::string xdg = saved_xdg ? saved_xdg : "";
  const std::string home = saved_home ? saved_home : "";
  ::setenv("HOME", "/home/someone", 1);
  ::setenv("XDG_DATA_HOME", "/data", 1);
  EXPECT_EQ(DefaultUserReadingsPath(), "/data/orvi/user-readings.tsv");
  ::setenv("XDG_DATA_HOME", "relative", 1);  // not absolute: ignored
  EXPECT_EQ(DefaultUserReadingsPath(), "/home/someone/.local/share/orvi/user-readings.tsv");
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(DefaultUserReadingsPath(), "/home/someone/.local/share/orvi/user-readings.tsv");
  ::unsetenv("HOME");
  EXPECT_EQ(DefaultUserReadingsPath(), "");
  if (saved_xdg) ::setenv("XDG_DATA_HOME", xdg.c_str(), 1);
  if (saved_home) ::setenv("HOME", home.c_str(), 1);
}

// --- the list in notation and in the candidates ---

const std::vector<std::pair<std::u16string, std::u16string>> kSmall = {
    {u"運命", u"_うんめい_"}, {u"運", u"_うん_"}, {u"命", u"_めい_"},
    {u"地球", u"_ちきゅう_"}, {u"星", u"_せい_"}, {u"人", u"_じん_"},
};

class NotationWithUserReadings : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto status = LoadReadingDictionary(orvi_test::PackTable(kSmall), orvi_test::PackTable({}),
                                              orvi_test::ConjugationBytes(), dict_);
    ASSERT_TRUE(status.ok) << status.message;
  }

  // The annotations as "base=reading", in text order.
  std::vector<std::u16string> Notated(std::u16string_view text, const UserReadings* user,
                                      NotationMode mode = NotationMode::Auto) {
    RubyList list;
    NotationRequest request;
    request.mode = mode;
    request.user_readings = user;
    Notate(dict_, text, list, request, view_);
    std::vector<std::u16string> out;
    for (const RubyEntry* e : list.Entries()) out.push_back(e->base + u"=" + e->reading);
    return out;
  }

  // Answers every question with the best candidate offered, and keeps what was offered.
  class FirstCandidate : public SilentNotationView {
   public:
    PronunceAnswer AskPronunce(std::u16string_view run, CandidateSet& set) override {
      std::u16string offered(run);
      offered += u":";
      for (std::int32_t k = 0; k < set.count(); ++k) offered += set.candidate(k).reading + u",";
      asked.push_back(offered);
      const std::u16string* best = set.TakeBest();
      return {PronunceAnswer::Kind::Accepted, best ? *best : u""};
    }
    std::vector<std::u16string> asked;
  };

  ReadingDictionary dict_;
  FirstCandidate view_;
};

using Strings = std::vector<std::u16string>;

// A choice made in one document is the reading of the next.
TEST_F(NotationWithUserReadings, AChoiceRecordedOnceIsTheReadingOfTheNextNotation) {
  TempFolder dir;
  const std::string path = dir / "user-readings.tsv";
  EXPECT_EQ(Notated(u"運命の星", nullptr), (Strings{u"運命=うんめい", u"星=せい"}));
  {
    UserReadings first;
    first.Open(path);
    first.Record(u"運命", u"さだめ", "2026-06-01");
  }
  UserReadings fresh;
  ASSERT_EQ(fresh.Open(path).kind, UserReadingsStatus::Kind::Ok);
  EXPECT_EQ(Notated(u"運命の星", &fresh), (Strings{u"運命=さだめ", u"星=せい"}));
  // Auto Hint's list has it first, then the tables' readings.
  auto set = LookupCandidates(dict_, u'_', u"運命", u'_', &fresh);
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->count(), 2);
  EXPECT_EQ(set->candidate(0).reading, u"さだめ");
  EXPECT_EQ(*set->TakeBest(), u"さだめ");
  EXPECT_EQ(set->candidate(1).reading, u"うんめい");
  // A base the tables cannot hold gets the user's readings alone; an unknown one nothing.
  fresh.Record(u"運命ちゃん", u"さだめちゃん", "2026-06-01");
  set = LookupCandidates(dict_, u'_', u"運命ちゃん", u'_', &fresh);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(*set->TakeBest(), u"さだめちゃん");
  EXPECT_EQ(LookupCandidates(dict_, u'_', u"火星", u'_', &fresh), nullptr);
}

TEST_F(NotationWithUserReadings, BasesAreCutOutOfLongerRunsLongestFirst) {
  UserReadings user;
  user.Record(u"地球", u"ほし", "2026-01-01");
  user.Record(u"運", u"さだ", "2026-01-01");
  user.Record(u"運命人", u"さだめびと", "2026-01-01");
  // The base stands inside a run: the kanji before it are read alone; the longest base wins.
  EXPECT_EQ(Notated(u"星地球、運命人", &user),
            (Strings{u"星=せい", u"地球=ほし", u"運命人=さだめびと"}));
  // A base of one kanji is left to the dictionary, which weighs the neighbours, except in
  // Manual, which offers it first.
  EXPECT_EQ(Notated(u"運命", &user), (Strings{u"運命=うんめい"}));
  EXPECT_EQ(Notated(u"運命", &user, NotationMode::SemiAuto), (Strings{u"運命=うんめい"}));
  EXPECT_EQ(Notated(u"運命", &user, NotationMode::Manual), (Strings{u"運=さだ", u"命=めい"}));
  EXPECT_EQ(view_.asked, (Strings{u"運:さだ,うん,", u"命:めい,"}));
  // A base may reach past the kanji into kana.
  user.Record(u"運命ちゃん", u"さだめちゃん", "2026-01-02");
  EXPECT_EQ(Notated(u"運命ちゃんと星", &user), (Strings{u"運命ちゃん=さだめちゃん", u"星=せい"}));
  // The most recent choice of several.
  user.Record(u"地球", u"ちきゅう", "2026-01-03");
  EXPECT_EQ(Notated(u"地球", &user), (Strings{u"地球=ちきゅう"}));
  // An empty list changes nothing.
  UserReadings empty;
  EXPECT_EQ(Notated(u"運命人地球", &empty), Notated(u"運命人地球", nullptr));
}

TEST_F(NotationWithUserReadings, ManualOffersTheUserReadingFirstAndSemiAutoTakesIt) {
  UserReadings user;
  user.Record(u"運命", u"うんめい", "2026-01-01");
  user.Record(u"運命", u"さだめ", "2026-01-02");
  EXPECT_EQ(Notated(u"運命", &user, NotationMode::Manual), (Strings{u"運命=さだめ"}));
  EXPECT_EQ(view_.asked, (Strings{u"運命:さだめ,うんめい,"}));
  view_.asked.clear();
  user.Record(u"火星", u"かせい", "2026-01-02");  // no table knows it: Semi-auto would ask
  EXPECT_EQ(Notated(u"運命と火星", &user, NotationMode::SemiAuto),
            (Strings{u"運命=さだめ", u"火星=かせい"}));
  EXPECT_TRUE(view_.asked.empty());
}

}  // namespace
