// The text steps when memory runs out. Allocations from a set size on fail while a test asks
// for it, so that the steps meet a failure they cannot avoid; this stands in front of the C
// library's allocator and therefore lives in its own test program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "converter/core/batch.h"

namespace {
std::size_t g_fail_from = 0;  // 0: every allocation is served
}

extern "C" void* __libc_malloc(std::size_t size);

extern "C" void* malloc(std::size_t size) {
  if (g_fail_from != 0 && size >= g_fail_from) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_malloc(size);
}

namespace {

namespace fs = std::filesystem;

class RecordingLog : public quenlite::StatusLog {
 public:
  void LogStatus(std::u16string_view line) override {
    lines.push_back(quenlite::ToFileSystemName(line));
  }
  std::vector<std::string> lines;
};

class NoQuestion : public quenlite::SaveQuestion {
 public:
  quenlite::SaveAnswer AskExisting(std::u16string_view) override {
    ADD_FAILURE() << "no destination exists";
    return {};
  }
};

// A text of 290,000 units is read, decoded and handed on within 1 MB a buffer; the tag and
// the format step each want twice its size for their output.
TEST(StepMemory, TagAndFormatStepsSayThatMemoryRanOut) {
  const fs::path root = fs::temp_directory_path() / ("step-memory-" + std::to_string(::getpid()));
  fs::create_directories(root / "src");
  {
    std::ofstream out(root / "src" / "a.lrc", std::ios::binary);
    for (int i = 0; i < 10000; ++i) out << "[00:01.00]abcdefghijklmnopq\r\n";
  }
  struct Step {
    const char* failure;
    void (*set)(quenlite::Settings&);
  } steps[] = {
      {"  convert tags: failed.",
       [](quenlite::Settings& s) {
         s.SetTagTypeConversion(true);
         s.destination_tag_type = common::MarkupDialect::Html;
       }},
      {"  convert format: failed.",
       [](quenlite::Settings& s) {
         s.SetFormatConversion(true);
         s.destination_format = quenlite::FormatDestination::Kra;
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.failure);
    quenlite::Settings settings;
    step.set(settings);
    quenlite::Selection selection;
    selection.source_folder = quenlite::FromFileSystemName((root / "src").string() + "/");
    selection.source_names = {u"a.lrc"};
    selection.destination_folder = quenlite::FromFileSystemName((root / "dst").string() + "/");
    RecordingLog log;
    NoQuestion question;
    g_fail_from = 1000 * 1000;
    const quenlite::BatchSummary summary = quenlite::RunBatch(settings, selection, log, question);
    g_fail_from = 0;
    EXPECT_EQ(summary.failed, 1);
    EXPECT_THAT(log.lines, ::testing::ElementsAre(::testing::_, "  load file: succeeded.",
                                                  "  check unicode signature: not found.",
                                                  "  translate into unicode: succeeded.",
                                                  ::testing::StartsWith("  detect "),
                                                  step.failure, "    Not enough memory"));
  }
  EXPECT_FALSE(fs::exists(root / "dst"));
  fs::remove_all(root);
}

}  // namespace
