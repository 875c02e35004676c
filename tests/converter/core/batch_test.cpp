#include "converter/core/batch.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/file_limits.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "tests/support/file_limits.h"
#include "tests/support/no_rename_or_link.h"

using oq::testing::g_link_error;
using oq::testing::g_rename_noreplace_error;

// While on, the files written to (as the system names them), so that a check can see that no
// byte goes straight to a destination's final name.
static bool g_record_writes = false;
static std::set<std::string> g_written_files;

extern "C" ssize_t write(int fd, const void* data, size_t size) {
  if (g_record_writes) {
    char target[4096];
    const ssize_t n =
        ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target);
    if (n > 0) g_written_files.insert(std::string(target, static_cast<std::size_t>(n)));
  }
  using Real = ssize_t (*)(int, const void*, size_t);
  static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "write"));
  return real(fd, data, size);
}

namespace fs = std::filesystem;
using quenlite::Batch;
using quenlite::BatchSummary;
using quenlite::SaveAnswer;
using quenlite::SaveChoice;
using quenlite::SaveOutcome;
using quenlite::Selection;
using quenlite::Settings;
using quenlite::SourceMode;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// "日本語" in Shift-JIS and in GBK.
const std::string kSjisNihongo = "\x93\xfa\x96\x7b\x8c\xea";
const std::string kGbkNihongo = "\xc8\xd5\xb1\xbe\xd5\x5a";

std::string U8(std::u16string_view s) { return quenlite::ToFileSystemName(s); }
std::u16string U16(const std::string& s) { return quenlite::FromFileSystemName(s); }

class RecordingLog : public quenlite::StatusLog {
 public:
  void LogStatus(std::u16string_view line) override { lines.push_back(U8(line)); }
  std::vector<std::string> lines;
};

// Answers from a script and records every path it was asked about.
class ScriptedQuestion : public quenlite::SaveQuestion {
 public:
  SaveAnswer AskExisting(std::u16string_view pending_path) override {
    asked.push_back(U8(pending_path));
    if (on_ask) on_ask();
    if (answers.empty()) {
      ADD_FAILURE() << "unexpected question about " << U8(pending_path);
      return SaveAnswer{};
    }
    SaveAnswer a = answers.front();
    answers.pop_front();
    return a;
  }
  std::deque<SaveAnswer> answers;
  std::vector<std::string> asked;
  std::function<void()> on_ask;  // runs before each answer, as another program might
};

class RecordingProgress : public quenlite::BatchProgress {
 public:
  void OnCounted(int total) override {
    events.push_back("total " + std::to_string(total));
    if (on_counted) on_counted();
  }
  void OnFileStarted(int processed) override {
    events.push_back("file " + std::to_string(processed));
    if (on_started) on_started(processed);
  }
  std::vector<std::string> events;
  std::function<void()> on_counted;
  std::function<void(int)> on_started;
};

SaveAnswer Answer(SaveChoice choice, bool to_all = false, std::string new_path = "") {
  SaveAnswer a;
  a.choice = choice;
  a.to_all = to_all;
  a.new_path = U16(new_path);
  return a;
}

std::string Processing(const std::string& path) { return "prcoessing \"" + path + "\"."; }
std::string Generated(const std::string& path) {
  return "  generate dest. filename: \"" + path + "\", succeeded.";
}

// The lines of one file converted without any optional step.
std::vector<std::string> PlainLines(const std::string& source, const std::string& dest,
                                    const std::string& save_line) {
  return {Processing(source),
          "  load file: succeeded.",
          "  check unicode signature: not found.",
          "  translate into unicode: succeeded.",
          "  encode from unicode: succeeded.",
          Generated(dest),
          save_line};
}

const char kCreated[] = "  save dest. file: succeeded. (create new)";
const char kOverwritten[] = "  save dest. file: succeeded. (overwrite exist)";
const char kSkipped[] = "  save dest. file: skipped.";
const char kRenamed[] = "  save dest. file: succeeded. (renamed)";
const char kUnknown[] = "  save dest. file: failed. (unknown)";
const char kWriteFailed[] = "  save dest. file: failed. (write)";

class PipelineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "pipeline-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    root_ = templ + "/";
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root_, ec);
  }

  std::string Path(const std::string& relative) const { return root_ + relative; }

  void Write(const std::string& relative, const std::string& bytes) {
    const fs::path p = Path(relative);
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& relative) const {
    std::ifstream in(Path(relative), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  bool Exists(const std::string& relative) const {
    struct stat st {};
    return ::lstat(Path(relative).c_str(), &st) == 0;
  }
  // Every name in a folder, hidden ones included, so that a leftover temporary file shows.
  std::vector<std::string> Names(const std::string& relative) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(Path(relative))) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // File mode over names in src/, written to dst/.
  Selection Files(std::vector<std::string> names, const std::string& dest = "dst/") {
    Selection s;
    s.source_folder = U16(Path("src/"));
    for (const std::string& n : names) s.source_names.push_back(U16(n));
    s.destination_folder = U16(Path(dest));
    if (names.size() == 1) s.destination_file_name = quenlite::MakeDestName(settings_, s.source_names[0]);
    return s;
  }
  Selection Tree(const std::string& dest = "dst/") {
    settings_.source_mode = SourceMode::Directory;
    Selection s;
    s.source_folder = U16(Path("src/"));
    s.destination_folder = U16(Path(dest));
    return s;
  }

  BatchSummary Run(const Selection& selection) {
    return quenlite::RunBatch(settings_, selection, log_, question_, &progress_);
  }

  std::string root_;
  Settings settings_;
  RecordingLog log_;
  ScriptedQuestion question_;
  RecordingProgress progress_;
};

TEST_F(PipelineTest, ConvertsFilesInListOrderAndLogsEveryStep) {
  Write("src/b.txt", kSjisNihongo + "\r\n");
  Write("src/a.txt", "abc");
  const BatchSummary summary = Run(Files({"b.txt", "a.txt"}));

  std::vector<std::string> expected =
      PlainLines(Path("src/b.txt"), Path("dst/_quenlite_b.txt"), kCreated);
  for (const std::string& l : PlainLines(Path("src/a.txt"), Path("dst/_quenlite_a.txt"), kCreated)) {
    expected.push_back(l);
  }
  EXPECT_THAT(log_.lines, ElementsAreArray(expected));
  EXPECT_EQ(Read("dst/_quenlite_b.txt"), kGbkNihongo + "\r\n");
  EXPECT_EQ(Read("dst/_quenlite_a.txt"), "abc");
  EXPECT_THAT(progress_.events, ElementsAre("total 2", "file 1", "file 2"));
  EXPECT_EQ(summary.written, 2);
  EXPECT_EQ(summary.failed, 0);
  EXPECT_THAT(Names("dst"), ElementsAre("_quenlite_a.txt", "_quenlite_b.txt"));

  struct stat st {};
  ASSERT_EQ(::stat(Path("dst/_quenlite_a.txt").c_str(), &st), 0);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);  // an ordinary new file, not a private one
}

TEST_F(PipelineTest, OptionalStepsLogTheirLinesInPipelineOrder) {
  settings_.advanced.upper_case = true;
  settings_.SetTagTypeConversion(true);
  settings_.destination_tag_type = common::MarkupDialect::Brackets;
  settings_.destination_code_page = 65001;
  Write("src/a.txt", "abc");
  Run(Files({"a.txt"}));
  EXPECT_THAT(log_.lines, ElementsAre(Processing(Path("src/a.txt")), "  load file: succeeded.",
                                      "  check unicode signature: not found.",
                                      "  translate into unicode: succeeded.",
                                      "  apply advanced options: succeeded.",
                                      "  detect tag type: brackets", "  convert tags: bypassed.",
                                      "  encode from unicode: succeeded.",
                                      Generated(Path("dst/_quenlite_a.txt")), kCreated));
  EXPECT_EQ(Read("dst/_quenlite_a.txt"), "ABC");

  log_.lines.clear();
  settings_ = Settings{};
  settings_.SetFormatConversion(true);
  settings_.destination_format = quenlite::FormatDestination::Kra;
  Write("src/b.lrc", "[00:01.50]x\r\n");
  Run(Files({"b.lrc"}));
  EXPECT_THAT(log_.lines, ElementsAre(Processing(Path("src/b.lrc")), "  load file: succeeded.",
                                      "  check unicode signature: not found.",
                                      "  translate into unicode: succeeded.",
                                      "  detect format: lrc", "  convert format: succeeded.",
                                      "  encode from unicode: succeeded.",
                                      Generated(Path("dst/_quenlite_b.kra")), kCreated));
  EXPECT_EQ(Read("dst/_quenlite_b.kra"), "[00:01:50]x\r\n");
}

TEST_F(PipelineTest, DecodingFailuresEndTheFileAndTheBatchGoesOn) {
  // A zero byte (or a zero unit in UTF-16) marks a binary file: it fails, and says why,
  // instead of being written cut short. Empty files, with or without a signature, are empty
  // texts and give empty files.
  Write("src/1-binary.txt", std::string("ab\0cd", 5));
  Write("src/2-binary16.txt", std::string("\xff\xfe" "a\0\0\0b\0", 8));
  Write("src/3-empty.txt", "");
  Write("src/4-signature-only.txt", "\xff\xfe");
  const BatchSummary summary =
      Run(Files({"1-binary.txt", "2-binary16.txt", "3-empty.txt", "4-signature-only.txt"}));
  const char kBinary[] = "    the file holds a zero byte and looks binary, not like text";
  std::vector<std::string> expected = {
      Processing(Path("src/1-binary.txt")),
      "  load file: succeeded.",
      "  check unicode signature: not found.",
      "  translate into unicode: failed.",
      kBinary,
      Processing(Path("src/2-binary16.txt")),
      "  load file: succeeded.",
      "  check unicode signature: found.",
      "  translate into unicode: failed.",
      kBinary,
  };
  for (const std::string& l :
       PlainLines(Path("src/3-empty.txt"), Path("dst/_quenlite_3-empty.txt"), kCreated)) {
    expected.push_back(l);
  }
  std::vector<std::string> signature_only = PlainLines(
      Path("src/4-signature-only.txt"), Path("dst/_quenlite_4-signature-only.txt"), kCreated);
  signature_only[2] = "  check unicode signature: found.";
  expected.insert(expected.end(), signature_only.begin(), signature_only.end());
  EXPECT_THAT(log_.lines, ElementsAreArray(expected));
  EXPECT_THAT(Names("dst"), ElementsAre("_quenlite_3-empty.txt", "_quenlite_4-signature-only.txt"));
  EXPECT_EQ(Read("dst/_quenlite_3-empty.txt"), "");
  EXPECT_EQ(Read("dst/_quenlite_4-signature-only.txt"), "");
  EXPECT_EQ(summary.failed, 2);
  EXPECT_EQ(summary.written, 2);
}

// Bytes the source code page cannot read and characters the destination cannot hold are
// counted on a line after their step's line.
TEST_F(PipelineTest, LossyStepsSayHowManyCharactersWereLost) {
  settings_.source_code_page = 65001;
  settings_.destination_code_page = 950;
  // 漢, Thai ก and ข (not in Big5), then a byte that is not UTF-8, after a UTF-8 signature.
  Write("src/a.lrc", "\xef\xbb\xbf[00:01.00]\xe6\xbc\xa2\xe0\xb8\x81\xe0\xb8\x82\xff");
  Run(Files({"a.lrc"}));
  EXPECT_THAT(log_.lines,
              ElementsAre(Processing(Path("src/a.lrc")), "  load file: succeeded.",
                          "  check unicode signature: not found.",
                          "  translate into unicode: succeeded.",
                          "    1 byte sequence has no match in 65001 (UTF-8) and was read as U+FFFD",
                          "  encode from unicode: succeeded.",
                          "    3 characters have no match in 950 (Traditional Chinese Big5) and "
                          "were written as \"?\"",
                          Generated(Path("dst/_quenlite_a.lrc")), kCreated));
  EXPECT_EQ(Read("dst/_quenlite_a.lrc"), "[00:01.00]\xba\x7e???");
}

// UTF-16 with an odd number of bytes keeps its whole units and says so; unpaired surrogates
// written as UTF-8 are counted like any character without a match.
TEST_F(PipelineTest, OddUtf16AndUnpairedSurrogatesAreKeptAndCounted) {
  settings_.destination_code_page = 65001;
  Write("src/le.txt", std::string("\xff\xfe" "a\0b\0c", 7));
  Write("src/be.txt", std::string("\xfe\xff\0a\0", 5));
  Write("src/lone.txt", std::string("\xff\xfe" "a\0\x00\xd8", 6));
  const BatchSummary summary = Run(Files({"le.txt", "be.txt", "lone.txt"}));
  const std::string kOdd =
      "    the file has an odd number of bytes: its last byte is no UTF-16 unit and was read as "
      "U+FFFD";
  std::vector<std::string> expected;
  for (const char* name : {"le.txt", "be.txt"}) {
    std::vector<std::string> lines = PlainLines(Path(std::string("src/") + name),
                                                Path(std::string("dst/_quenlite_") + name), kCreated);
    lines[2] = "  check unicode signature: " + std::string(name[0] == 'l' ? "found." : "reverse signature found.");
    lines.insert(lines.begin() + 4, kOdd);
    expected.insert(expected.end(), lines.begin(), lines.end());
  }
  std::vector<std::string> lone =
      PlainLines(Path("src/lone.txt"), Path("dst/_quenlite_lone.txt"), kCreated);
  lone[2] = "  check unicode signature: found.";
  lone.insert(lone.begin() + 5,
              "    1 character has no match in 65001 (UTF-8) and was written as U+FFFD");
  expected.insert(expected.end(), lone.begin(), lone.end());
  EXPECT_THAT(log_.lines, ElementsAreArray(expected));
  EXPECT_EQ(Read("dst/_quenlite_le.txt"), "ab\xef\xbf\xbd");
  EXPECT_EQ(Read("dst/_quenlite_be.txt"), "a\xef\xbf\xbd");
  EXPECT_EQ(Read("dst/_quenlite_lone.txt"), "a\xef\xbf\xbd");
  EXPECT_EQ(summary.written, 3);
}

TEST_F(PipelineTest, UnreadableAndVanishedSourcesFailAtLoading) {
  Write("src/keep.txt", "x");
  ASSERT_EQ(::mkfifo(Path("src/fifo.txt").c_str(), 0644), 0);  // would block a plain read
  fs::create_directories(Path("src/folder.txt"));
  const BatchSummary summary = Run(Files({"fifo.txt", "folder.txt", "missing.txt"}));
  EXPECT_THAT(log_.lines,
              ElementsAre(Processing(Path("src/fifo.txt")), "  load file: failed.",
                          "    Not a regular file", Processing(Path("src/folder.txt")),
                          "  load file: failed.", "    Is a directory",
                          Processing(Path("src/missing.txt")), "  load file: failed.",
                          "    No such file or directory"));
  EXPECT_EQ(summary.failed, 3);
  EXPECT_FALSE(Exists("dst"));
}

TEST_F(PipelineTest, FilesVanishingOrAppearingDuringTheBatch) {
  // File mode: a name whose file is gone by the processing pass.
  Write("src/a.txt", "a");
  Write("src/b.txt", "b");
  progress_.on_counted = [this] { fs::remove(Path("src/a.txt")); };
  BatchSummary summary = Run(Files({"a.txt", "b.txt"}));
  EXPECT_THAT(progress_.events, ElementsAre("total 2", "file 1", "file 2"));
  ASSERT_EQ(log_.lines.size(), 10u);
  EXPECT_EQ(log_.lines[0], Processing(Path("src/a.txt")));
  EXPECT_EQ(log_.lines[1], "  load file: failed.");
  EXPECT_EQ(log_.lines[9], kCreated);
  EXPECT_EQ(summary.failed, 1);
  EXPECT_EQ(summary.written, 1);

  // Directory mode: a file listed but removed before its turn fails at loading; a file that
  // appeared after the counting pass is processed without having been counted.
  log_.lines.clear();
  progress_.events.clear();
  Write("src/a.txt", "a");
  Write("src/c.txt", "c");
  progress_.on_counted = [this] { Write("src/d.txt", "d"); };
  progress_.on_started = [this](int n) {
    if (n == 1) fs::remove(Path("src/b.txt"));
  };
  summary = Run(Tree());
  EXPECT_THAT(progress_.events, ElementsAre("total 3", "file 1", "file 2", "file 3", "file 4"));
  EXPECT_EQ(log_.lines[7], Processing(Path("src/b.txt")));
  EXPECT_EQ(log_.lines[8], "  load file: failed.");
  EXPECT_EQ(log_.lines[9], "    No such file or directory");
  EXPECT_EQ(log_.lines.back(), kCreated);
  EXPECT_EQ(Read("dst/_quenlite_d.txt"), "d");
  EXPECT_EQ(summary.total, 3);
  EXPECT_EQ(summary.processed, 4);
  EXPECT_EQ(summary.failed, 1);
}

TEST_F(PipelineTest, ExistingDestinationsFollowEachChoice) {
  Write("src/a.txt", "new-a");
  Write("src/b.txt", "new-b");
  Write("src/c.txt", "new-c");
  Write("src/d.txt", "new-d");
  Write("dst/_quenlite_a.txt", "old-a");
  Write("dst/_quenlite_b.txt", "old-b");
  Write("dst/_quenlite_c.txt", "old-c");
  Write("dst/_quenlite_d.txt", "old-d");
  Write("dst/taken.txt", "old-taken");
  ::chmod(Path("dst/_quenlite_a.txt").c_str(), 0640);
  question_.answers = {
      Answer(SaveChoice::Overwrite),
      Answer(SaveChoice::Skip),
      Answer(SaveChoice::Rename, false, Path("dst/renamed.txt")),
      // Renamed onto an existing file, which the user agreed to overwrite.
      Answer(SaveChoice::Overwrite, false, Path("dst/taken.txt")),
  };
  const BatchSummary summary = Run(Files({"a.txt", "b.txt", "c.txt", "d.txt"}));

  EXPECT_THAT(question_.asked,
              ElementsAre(Path("dst/_quenlite_a.txt"), Path("dst/_quenlite_b.txt"),
                          Path("dst/_quenlite_c.txt"), Path("dst/_quenlite_d.txt")));
  // The log names the generated path, then the outcome and the file actually written.
  const std::vector<std::string> saves = {log_.lines[6], log_.lines[13], log_.lines[20],
                                          log_.lines[21], log_.lines[28], log_.lines[29]};
  EXPECT_THAT(saves, ElementsAre(kOverwritten, kSkipped, kRenamed,
                                 "    written as \"" + Path("dst/renamed.txt") + "\".",
                                 kOverwritten,
                                 "    written as \"" + Path("dst/taken.txt") + "\"."));
  EXPECT_EQ(log_.lines.size(), 30u);
  EXPECT_EQ(log_.lines[19], Generated(Path("dst/_quenlite_c.txt")));
  EXPECT_EQ(Read("dst/_quenlite_a.txt"), "new-a");
  EXPECT_EQ(Read("dst/_quenlite_b.txt"), "old-b");
  EXPECT_EQ(Read("dst/_quenlite_c.txt"), "old-c");
  EXPECT_EQ(Read("dst/renamed.txt"), "new-c");
  EXPECT_EQ(Read("dst/_quenlite_d.txt"), "old-d");
  EXPECT_EQ(Read("dst/taken.txt"), "new-d");
  struct stat st {};
  ASSERT_EQ(::stat(Path("dst/_quenlite_a.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // an overwritten file keeps its permissions
  EXPECT_EQ(summary.written, 3);
  EXPECT_EQ(summary.skipped, 1);
  EXPECT_THAT(Names("dst"), ElementsAre("_quenlite_a.txt", "_quenlite_b.txt", "_quenlite_c.txt",
                                        "_quenlite_d.txt", "renamed.txt", "taken.txt"));
}

TEST_F(PipelineTest, ToAllAnswersTheRestOfTheBatchAndIsForgottenAtTheNextStart) {
  for (const char* n : {"a", "b", "c"}) {
    Write(std::string("src/") + n + ".txt", "new");
    Write(std::string("dst/_quenlite_") + n + ".txt", "old");
  }
  question_.answers = {Answer(SaveChoice::Skip, true)};
  Run(Files({"a.txt", "b.txt", "c.txt"}));
  EXPECT_EQ(question_.asked.size(), 1u);
  EXPECT_EQ(std::count(log_.lines.begin(), log_.lines.end(), kSkipped), 3);

  question_.asked.clear();
  question_.answers = {Answer(SaveChoice::Overwrite), Answer(SaveChoice::Overwrite, true)};
  Run(Files({"a.txt", "b.txt", "c.txt"}));
  EXPECT_EQ(question_.asked.size(), 2u);
  EXPECT_EQ(Read("dst/_quenlite_c.txt"), "new");

  // "To All" never applies to a rename: each file would need its own name.
  Write("dst/_quenlite_a.txt", "old");
  Write("dst/_quenlite_b.txt", "old");
  question_.asked.clear();
  question_.answers = {Answer(SaveChoice::Rename, true, Path("dst/r1.txt")),
                       Answer(SaveChoice::Skip)};
  Run(Files({"a.txt", "b.txt"}));
  EXPECT_EQ(question_.asked.size(), 2u);
  EXPECT_EQ(Read("dst/r1.txt"), "new");
}

TEST_F(PipelineTest, DestinationsThatCannotBeWrittenFailAndLeaveNothingBehind) {
  Write("src/a.txt", "new");
  Write("blocker", "a file where a folder should be");
  // A destination folder below a regular file cannot be created, whoever runs the test.
  Run(Files({"a.txt"}, "blocker/sub/"));
  ASSERT_GE(log_.lines.size(), 2u);
  EXPECT_EQ(log_.lines[log_.lines.size() - 2], kUnknown);
  EXPECT_EQ(log_.lines.back(), "    Not a directory");  // the system's reason follows
  EXPECT_EQ(Read("blocker"), "a file where a folder should be");

  // A folder standing where the file would go is not replaced.
  log_.lines.clear();
  fs::create_directories(Path("dst/_quenlite_a.txt"));
  question_.answers = {Answer(SaveChoice::Overwrite)};
  Run(Files({"a.txt"}));
  EXPECT_THAT(std::vector<std::string>(log_.lines.end() - 2, log_.lines.end()),
              ElementsAre(kUnknown, "    Is a directory"));
  EXPECT_TRUE(fs::is_directory(Path("dst/_quenlite_a.txt")));
  EXPECT_THAT(Names("dst"), ElementsAre("_quenlite_a.txt"));

  // A name entered for Rename gets no folders made for it, and an empty one fails.
  log_.lines.clear();
  fs::remove(Path("dst/_quenlite_a.txt"));
  Write("dst/_quenlite_a.txt", "old");
  question_.answers = {Answer(SaveChoice::Rename, false, Path("dst/none/x.txt")),
                       Answer(SaveChoice::Rename, false, "")};
  Run(Files({"a.txt"}));
  Run(Files({"a.txt"}));
  EXPECT_EQ(log_.lines[6], kUnknown);
  EXPECT_EQ(log_.lines[7], "    No such file or directory");
  EXPECT_EQ(log_.lines[14], kUnknown);
  EXPECT_EQ(log_.lines[15], "    No file name was given");
  EXPECT_FALSE(Exists("dst/none"));
  EXPECT_EQ(Read("dst/_quenlite_a.txt"), "old");
}

// A file whose write bits say no is not replaced, even by the super-user; a folder that may not
// be written gets nothing (the super-user is made to obey its permission bits).
TEST_F(PipelineTest, ReadOnlyDestinationsAreNotWritten) {
  Write("src/a.txt", "new");
  Write("dst/_quenlite_a.txt", "old");
  ::chmod(Path("dst/_quenlite_a.txt").c_str(), 0444);
  question_.answers = {Answer(SaveChoice::Overwrite)};
  Run(Files({"a.txt"}));
  EXPECT_EQ(log_.lines[6], kUnknown);
  EXPECT_EQ(log_.lines[7], "    Permission denied");
  EXPECT_EQ(Read("dst/_quenlite_a.txt"), "old");
  EXPECT_THAT(Names("dst"), ElementsAre("_quenlite_a.txt"));

  log_.lines.clear();
  fs::create_directories(Path("ro"));
  ::chmod(Path("ro").c_str(), 0555);
  oq::testing::ObeyPermissions obey;
  Run(Files({"a.txt"}, "ro/"));
  EXPECT_EQ(log_.lines[6], kUnknown);
  EXPECT_EQ(log_.lines[7], "    Permission denied");
  EXPECT_TRUE(Names("ro").empty());
}

// An overwritten file keeps its permissions, and its owner and group where the system allows
// (run as the super-user: a file of another user stays that user's, readable by its owner).
TEST_F(PipelineTest, OverwritingKeepsPermissionsOwnerAndGroup) {
  Write("src/a.txt", "new");
  Write("dst/_quenlite_a.txt", "old");
  const std::string dest = Path("dst/_quenlite_a.txt");
  ASSERT_EQ(::chmod(dest.c_str(), 0604), 0);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(dest.c_str(), 4242, 4343), 0);
  }
  struct stat before {};
  ASSERT_EQ(::stat(dest.c_str(), &before), 0);
  question_.answers = {Answer(SaveChoice::Overwrite)};
  Run(Files({"a.txt"}));
  EXPECT_EQ(log_.lines.back(), kOverwritten);
  EXPECT_EQ(Read("dst/_quenlite_a.txt"), "new");
  struct stat after {};
  ASSERT_EQ(::stat(dest.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & 07777, 0604u);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  if (root) {
    EXPECT_EQ(after.st_uid, 4242u);
  }
}

// A write that stops short (here: the file size limit) leaves the old file as it was and no
// partial file anywhere.
TEST_F(PipelineTest, ShortWriteKeepsTheExistingFileAndLeavesNoPartialFile) {
  const std::string big(64 * 1024, 'x');
  Write("src/a.txt", big);
  Write("src/b.txt", big);
  Write("dst/_quenlite_a.txt", "old");
  question_.answers = {Answer(SaveChoice::Overwrite)};

  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limited = saved;
  limited.rlim_cur = 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  Run(Files({"a.txt", "b.txt"}));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);

  EXPECT_EQ(log_.lines[6], kWriteFailed);
  EXPECT_EQ(log_.lines[7], "    File too large");
  EXPECT_EQ(log_.lines[14], kWriteFailed);
  EXPECT_EQ(Read("dst/_quenlite_a.txt"), "old");
  EXPECT_THAT(Names("dst"), ElementsAre("_quenlite_a.txt"));
}

TEST_F(PipelineTest, OverwritingThroughALinkReplacesItsTarget) {
  Write("src/a.txt", "new");
  Write("elsewhere/real.txt", "old");
  fs::create_directories(Path("dst"));
  fs::create_symlink(Path("elsewhere/real.txt"), Path("dst/_quenlite_a.txt"));
  question_.answers = {Answer(SaveChoice::Overwrite)};
  Run(Files({"a.txt"}));
  EXPECT_EQ(log_.lines.back(), kOverwritten);
  EXPECT_TRUE(fs::is_symlink(Path("dst/_quenlite_a.txt")));
  EXPECT_EQ(Read("elsewhere/real.txt"), "new");
}

// A file too large for the memory at hand fails at loading; the next file is converted.
TEST_F(PipelineTest, FileTooLargeForMemoryFailsAtLoading) {
  Write("src/b.txt", "b");
  {
    std::ofstream(Path("src/a.txt"));
  }
  fs::resize_file(Path("src/a.txt"), std::uintmax_t{4} << 30);  // sparse: no disk used

  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_AS, &saved), 0);
  struct rlimit limited = saved;
  limited.rlim_cur = std::uintmax_t{2} << 30;
  ASSERT_EQ(::setrlimit(RLIMIT_AS, &limited), 0);
  const BatchSummary summary = Run(Files({"a.txt", "b.txt"}));
  ::setrlimit(RLIMIT_AS, &saved);

  ASSERT_GE(log_.lines.size(), 4u);
  EXPECT_EQ(log_.lines[1], "  load file: failed.");
  EXPECT_EQ(log_.lines[2], "    Not enough memory");
  EXPECT_EQ(log_.lines[3], Processing(Path("src/b.txt")));
  EXPECT_EQ(log_.lines.back(), kCreated);
  EXPECT_EQ(summary.failed, 1);
}

TEST_F(PipelineTest, FolderWalkIsInNameOrderSkipsDotNamesAndMirrorsSubfolders) {
  Write("src/c.cue", "c");
  Write("src/a.bin", "a");
  Write("src/.hidden.txt", "h");
  Write("src/.svn/entries", "s");
  Write("src/sub/z.txt", "z");
  Write("src/sub/deeper/y.lrc", "y");
  Write("src/b.txt", "b");
  const BatchSummary summary = Run(Tree());

  std::vector<std::string> processed;
  for (const std::string& l : log_.lines) {
    if (l.rfind("prcoessing", 0) == 0) processed.push_back(l);
  }
  EXPECT_THAT(processed,
              ElementsAre(Processing(Path("src/a.bin")), Processing(Path("src/b.txt")),
                          Processing(Path("src/c.cue")), Processing(Path("src/sub/deeper/y.lrc")),
                          Processing(Path("src/sub/z.txt"))));
  EXPECT_EQ(summary.total, 5);
  EXPECT_EQ(Read("dst/sub/deeper/_quenlite_y.lrc"), "y");
  EXPECT_EQ(Read("dst/sub/_quenlite_z.txt"), "z");
  EXPECT_FALSE(Exists("dst/.svn"));

  settings_.recursive_subdirectories = false;
  log_.lines.clear();
  question_.answers = {Answer(SaveChoice::Skip, true)};
  EXPECT_EQ(Run(Tree()).total, 3);
}

TEST_F(PipelineTest, DestinationInsideTheSourceIsNotWalked) {
  Write("src/a.txt", "a");
  Write("src/out/old.txt", "converted before");
  const BatchSummary summary = Run(Tree("src/out/"));
  EXPECT_EQ(summary.total, 1);
  EXPECT_EQ(Read("src/out/_quenlite_a.txt"), "a");
  EXPECT_FALSE(Exists("src/out/out"));
}

TEST_F(PipelineTest, AlbumSplitCreatesTheFolderAndNonUtf8NamesKeepTheirBytes) {
  settings_.split_album_name = true;
  Write("src/(Album) 01.txt", "1");
  Write("src/\x93\xfa.txt", "2");  // a name written by a Shift-JIS system
  Run(Tree());
  EXPECT_EQ(Read("dst/Album/_quenlite_ 01.txt"), "1");
  EXPECT_EQ(Read("dst/_quenlite_\x93\xfa.txt"), "2");
}

// Three sources with one destination name: the batch never replaces what it wrote itself,
// even with Overwrite for all, and says where each file went.
TEST_F(PipelineTest, OneBatchNeverOverwritesItsOwnOutput) {
  settings_.SetFormatConversion(true);
  settings_.destination_format = quenlite::FormatDestination::Lrc;
  Write("src/a.txt", "[00:01.00]txt\r\n");
  Write("src/a.lrc", "[00:02.00]lrc\r\n");
  Write("src/a.kra", "[00:03:00]kra\r\n");
  Write("dst/_quenlite_a (2).lrc", "someone else's");
  question_.answers = {Answer(SaveChoice::Overwrite, true)};
  const BatchSummary summary = Run(Files({"a.txt", "a.lrc", "a.kra"}));

  EXPECT_TRUE(question_.asked.empty());
  EXPECT_EQ(Read("dst/_quenlite_a.lrc"), "[00:01.00]txt\r\n");
  EXPECT_EQ(Read("dst/_quenlite_a (2).lrc"), "someone else's");
  EXPECT_EQ(Read("dst/_quenlite_a (3).lrc"), "[00:02.00]lrc\r\n");
  EXPECT_THAT(Read("dst/_quenlite_a (4).lrc"), testing::EndsWith("kra\r\n"));
  const std::string generated = Path("dst/_quenlite_a.lrc");
  EXPECT_THAT(std::vector<std::string>(log_.lines.end() - 2, log_.lines.end()),
              ElementsAre(kRenamed, "    \"" + generated +
                                        "\" was written earlier in this batch; written as \"" +
                                        Path("dst/_quenlite_a (4).lrc") + "\"."));
  EXPECT_EQ(summary.written, 3);

  // The next batch asks about them as about any existing file.
  question_.answers = {Answer(SaveChoice::Skip, true)};
  Run(Files({"a.txt", "a.lrc"}));
  EXPECT_THAT(question_.asked, ElementsAre(generated));
}

// A name that another program takes after it was chosen is not replaced: the question comes
// again for the destination it stood for.
TEST_F(PipelineTest, ANewNameTakenMeanwhileIsAskedAboutAgain) {
  Write("src/a.txt", "new");
  Write("dst/_quenlite_a.txt", "old");
  question_.on_ask = [this] {
    if (question_.asked.size() == 1) Write("dst/r.txt", "another program's");
  };
  question_.answers = {Answer(SaveChoice::Rename, false, Path("dst/r.txt")),
                       Answer(SaveChoice::Rename, false, Path("dst/r2.txt"))};
  Run(Files({"a.txt"}));
  EXPECT_THAT(question_.asked,
              ElementsAre(Path("dst/_quenlite_a.txt"), Path("dst/_quenlite_a.txt")));
  EXPECT_EQ(Read("dst/r.txt"), "another program's");
  EXPECT_EQ(Read("dst/r2.txt"), "new");
  EXPECT_EQ(Read("dst/_quenlite_a.txt"), "old");
  EXPECT_EQ(log_.lines.back(), "    written as \"" + Path("dst/r2.txt") + "\".");
}

// A batch killed while writing leaves nothing under the destination's name, so that the next
// run does not take a cut file for a finished one, also where the file system can neither
// rename without replacing nor link; with the signal handled, the temporary file goes too.
TEST_F(PipelineTest, AKilledWriteLeavesNoFileUnderTheFinalName) {
  Write("src/a.txt", std::string(256 * 1024, 'x'));
  fs::create_directories(Path("dst"));
  for (const int unsupported : {0, ENOSYS}) {
    for (const bool handled : {false, true}) {
      SCOPED_TRACE(testing::Message() << "unsupported " << unsupported << ", handled " << handled);
      for (const std::string& name : Names("dst")) fs::remove(Path("dst/" + name));
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        g_rename_noreplace_error = g_link_error = unsupported;
        struct rlimit limited {};
        limited.rlim_cur = limited.rlim_max = 64 * 1024;
        ::setrlimit(RLIMIT_FSIZE, &limited);
        if (handled) {
          std::signal(SIGXFSZ, [](int) {
            common::RemoveTemporaryFiles();
            ::_exit(3);
          });
        } else {
          std::signal(SIGXFSZ, SIG_DFL);
        }
        Run(Files({"a.txt"}));
        ::_exit(0);  // not reached: the write is stopped by the signal
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      if (handled) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3);
        EXPECT_TRUE(Names("dst").empty());
      } else {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ);
        const std::vector<std::string> left = Names("dst");
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(left[0].rfind("._quenlite_a.txt.", 0), 0u) << left[0];
      }
    }
  }
  // The next run writes the file: nothing stands in its way.
  Run(Files({"a.txt"}));
  EXPECT_EQ(log_.lines.back(), kCreated);
  EXPECT_EQ(Read("dst/_quenlite_a.txt").size(), 256u * 1024);
}

// Where the file system can neither rename without replacing nor link (each error by which a
// file system says so), new files are still written through a temporary file (no byte goes
// straight under the final name, where a killed batch would leave it cut), without replacing
// anything.
TEST_F(PipelineTest, FileSystemsWithoutRenameOrLinkStillReplaceNothing) {
  const std::pair<int, int> file_systems[] = {
      {EINVAL, EPERM}, {ENOSYS, ENOSYS}, {EOPNOTSUPP, EOPNOTSUPP}, {EINVAL, EXDEV}};
  for (const auto& [rename_error, link_error] : file_systems) {
    SCOPED_TRACE(testing::Message() << "renameat2 " << rename_error << ", link " << link_error);
    fs::remove_all(Path("dst"));
    Write("src/a.txt", "new-a");
    Write("src/b.txt", "new-b");
    Write("dst/_quenlite_b.txt", "old-b");
    question_.answers = {Answer(SaveChoice::Rename, false, Path("dst/b2.txt"))};
    g_rename_noreplace_error = rename_error;
    g_link_error = link_error;
    g_written_files.clear();
    g_record_writes = true;
    const BatchSummary summary = Run(Files({"a.txt", "b.txt"}));
    g_record_writes = false;
    g_rename_noreplace_error = g_link_error = 0;
    int seen = 0;  // the batch's writes the recording saw
    for (const std::string& written : g_written_files) {
      if (written.rfind(Path("dst/"), 0) != 0) continue;
      ++seen;
      EXPECT_EQ(written.substr(Path("dst/").size(), 1), ".") << written;
    }
    EXPECT_GE(seen, 2);
    EXPECT_EQ(summary.written, 2);
    EXPECT_EQ(Read("dst/_quenlite_a.txt"), "new-a");
    EXPECT_EQ(Read("dst/_quenlite_b.txt"), "old-b");
    EXPECT_EQ(Read("dst/b2.txt"), "new-b");
    EXPECT_THAT(Names("dst"), ElementsAre("_quenlite_a.txt", "_quenlite_b.txt", "b2.txt"));
  }
}

// A batch whose destination is its source folder: a result whose name is that of a source not
// read yet goes to the next free name instead, with Overwrite for all, also through a link.
TEST_F(PipelineTest, ASourceNotReadYetIsNeverWrittenOver) {
  settings_.auto_rename = false;
  settings_.SetFormatConversion(true);
  settings_.destination_format = quenlite::FormatDestination::PlainText;
  Write("src/a.lrc", "[00:01.00]from lrc\r\n");
  Write("src/a.txt", "the original\r\n");
  question_.answers = {Answer(SaveChoice::Overwrite, true)};
  BatchSummary summary = Run(Tree("src/"));
  EXPECT_EQ(Read("src/a (2).txt"), "from lrc\r\n");
  EXPECT_EQ(Read("src/a.txt"), "the original\r\n");  // read, then written over by its own result
  EXPECT_THAT(log_.lines, testing::Contains("    \"" + Path("src/a.txt") +
                                            "\" is a source of this batch not read yet; "
                                            "written as \"" + Path("src/a (2).txt") + "\"."));
  EXPECT_EQ(summary.written, 2);

  // File mode, the destination a link to a later source.
  settings_ = Settings{};
  log_.lines.clear();
  Write("src/x.txt", "x");
  Write("src/y.txt", "y");
  fs::create_directories(Path("dst"));
  fs::create_symlink(Path("src/y.txt"), Path("dst/_quenlite_x.txt"));
  question_.answers = {Answer(SaveChoice::Overwrite, true)};
  summary = Run(Files({"x.txt", "y.txt"}));
  EXPECT_EQ(Read("src/y.txt"), "y");
  EXPECT_EQ(Read("dst/_quenlite_x (2).txt"), "x");
  EXPECT_EQ(Read("dst/_quenlite_y.txt"), "y");
  EXPECT_EQ(summary.written, 2);
}

// A link among the destinations that leads to a file this batch wrote does not replace it.
TEST_F(PipelineTest, OwnOutputIsNotReplacedThroughALink) {
  Write("src/a.txt", "a");
  Write("src/b.txt", "b");
  fs::create_directories(Path("dst/sub"));
  fs::create_symlink("_quenlite_a.txt", Path("dst/_quenlite_b.txt"));
  question_.answers = {};  // nothing that exists before the batch is met
  const BatchSummary summary = Run(Files({"a.txt", "b.txt"}));
  EXPECT_EQ(Read("dst/_quenlite_a.txt"), "a");
  EXPECT_EQ(Read("dst/_quenlite_b (2).txt"), "b");
  EXPECT_TRUE(fs::is_symlink(Path("dst/_quenlite_b.txt")));
  EXPECT_THAT(std::vector<std::string>(log_.lines.end() - 2, log_.lines.end()),
              ElementsAre(kRenamed, "    \"" + Path("dst/_quenlite_b.txt") +
                                        "\" leads to a file written earlier in this batch; "
                                        "written as \"" + Path("dst/_quenlite_b (2).txt") + "\"."));
  EXPECT_EQ(summary.written, 2);
}

// An unreadable source folder or subfolder is logged with the reason and counted; the rest of
// the batch goes on. The permission bits are obeyed even when the tests run as root.
TEST_F(PipelineTest, UnreadableFoldersAreLoggedWithTheReason) {
  Write("src/a.txt", "a");
  Write("src/locked/b.txt", "b");
  Write("src/z.txt", "z");
  ASSERT_EQ(::chmod(Path("src/locked").c_str(), 0), 0);
  BatchSummary summary;
  {
    oq::testing::ObeyPermissions obey;
    summary = Run(Tree());
  }
  std::vector<std::string> folder_lines;
  for (std::size_t i = 0; i < log_.lines.size(); ++i) {
    if (log_.lines[i].rfind("read folder", 0) == 0) {
      folder_lines = {log_.lines[i - 1], log_.lines[i], log_.lines[i + 1]};
    }
  }
  EXPECT_THAT(folder_lines, ElementsAre(kCreated, "read folder \"" + Path("src/locked/") +
                                                      "\": failed.",
                                        "    Permission denied"));
  EXPECT_EQ(summary.unreadable_folders, 1);
  EXPECT_EQ(summary.written, 2);
  EXPECT_EQ(quenlite::SummaryLine(summary), u"2 files: 2 written, 0 failed, 1 folder unreadable");

  ASSERT_EQ(::chmod(Path("src/locked").c_str(), 0755), 0);
  ASSERT_EQ(::chmod(Path("src").c_str(), 0), 0);
  log_.lines.clear();
  {
    oq::testing::ObeyPermissions obey;
    summary = Run(Tree());
  }
  ::chmod(Path("src").c_str(), 0755);
  EXPECT_THAT(log_.lines, ElementsAre("read folder \"" + Path("src/") + "\": failed.",
                                      "    Permission denied"));
  EXPECT_EQ(summary.unreadable_folders, 1);
  EXPECT_EQ(summary.total, 0);
}

TEST_F(PipelineTest, DroppedTimeTagsAreCountedAfterTheFormatStep) {
  settings_.SetFormatConversion(true);
  settings_.destination_format = quenlite::FormatDestination::Lrc;
  Write("src/a.kra", "[00:01:00][100:05:00]hi[00:02:00]\r\n[00:03:00]x[00:04:00]y\r\n");
  Run(Files({"a.kra"}));
  const auto step = std::find(log_.lines.begin(), log_.lines.end(), "  convert format: succeeded.");
  ASSERT_NE(step, log_.lines.end());
  ASSERT_NE(step + 1, log_.lines.end());
  EXPECT_EQ(*(step + 1), "    2 time tags cannot be written in LRC and were dropped");
  EXPECT_EQ(Read("dst/_quenlite_a.lrc"), "[00:01][100:05]hi\r\n[00:03]xy\r\n");
}

// Control characters of a name reach the log escaped; the file keeps its real name.
TEST_F(PipelineTest, NamesWithControlCharactersAreEscapedInTheLog) {
  Write("src/a\x1b[2J\n.txt", "a");
  Run(Tree());
  EXPECT_EQ(log_.lines.front(), Processing(Path("src/a\\x1b[2J\\n.txt")));
  EXPECT_THAT(log_.lines, testing::Contains(Generated(Path("dst/_quenlite_a\\x1b[2J\\n.txt"))));
  EXPECT_EQ(Read("dst/_quenlite_a\x1b[2J\n.txt"), "a");
}

// The free name follows the folder's last "." only within the name; with next, a caller that
// asks again for the same path goes on from the number found before instead of from "(2)".
TEST(FirstFreeName, NamesAndGoingOnFromTheLastNumber) {
  std::set<std::u16string> names = {u"d.x/a (2)"};
  int probes = 0;
  auto taken = [&](std::u16string_view p) {
    ++probes;
    return names.count(std::u16string(p)) != 0;
  };
  EXPECT_EQ(quenlite::FirstFreeName(u"d.x/a", taken), u"d.x/a (3)");
  EXPECT_EQ(quenlite::FirstFreeName(u"d/b.tar.gz", taken), u"d/b.tar (2).gz");

  unsigned next = 0;
  probes = 0;
  for (int i = 0; i < 1000; ++i) names.insert(quenlite::FirstFreeName(u"d/c.txt", taken, &next));
  EXPECT_EQ(next, 1001u);
  EXPECT_TRUE(names.count(u"d/c (2).txt") && names.count(u"d/c (1001).txt"));
  EXPECT_LE(probes, 2000);  // about two probes a name, not one per number below it
}

TEST(EscapeForLog, Cases) {
  const struct {
    std::u16string in;
    std::u16string out;
  } cases[] = {
      {u"plain 日本.txt", u"plain 日本.txt"},
      {u"a\tb\rc\nd", u"a\\tb\\rc\\nd"},
      {std::u16string(u"\0\x1b\x7f\x9b\x9f\xa0", 6), u"\\x00\\x1b\\x7f\\x9b\\x9f\u00a0"},
      {u"\xdc93\xdcff", u"\\x93\\xff"},  // bytes of a name that is not UTF-8
      {u"\\x1b", u"\\x1b"},
  };
  for (const auto& c : cases) EXPECT_EQ(quenlite::EscapeForLog(c.in), c.out);
}

TEST(SummaryLine, CountsWrittenSkippedAndFailedFiles) {
  BatchSummary s;
  s.processed = 5;
  s.written = 4;
  s.failed = 1;
  EXPECT_EQ(quenlite::SummaryLine(s), u"5 files: 4 written, 1 failed");
  s.processed = 1;
  s.written = 0;
  s.skipped = 1;
  s.failed = 0;
  EXPECT_EQ(quenlite::SummaryLine(s), u"1 file: 0 written, 1 skipped, 0 failed");
  s.unreadable_folders = 2;
  EXPECT_EQ(quenlite::SummaryLine(s), u"1 file: 0 written, 1 skipped, 0 failed, 2 folders unreadable");
}

}  // namespace
