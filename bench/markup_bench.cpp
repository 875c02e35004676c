// Time to generate and to parse a 10 MB text (5,000,000 UTF-16 code units) holding 500,000
// annotations, in each markup dialect, with the Export dialog's default styles.
// Goal: each figure under one second.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <ctime>

#include "editor/core/export_generator.h"
#include "editor/core/markup_parser.h"

namespace {

constexpr int kAnnotations = 500000;

double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

struct Timing {
  double wall = 1e9;  // elapsed time
  double cpu = 1e9;   // processor time of this thread, not inflated by other busy programs
};

// The best of three runs.
template <typename F>
Timing Best(F&& run) {
  Timing best;
  for (int round = 0; round < 3; ++round) {
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = ThreadCpuSeconds();
    run();
    best.cpu = std::min(best.cpu, ThreadCpuSeconds() - c0);
    best.wall = std::min(
        best.wall, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

}  // namespace

int main() {
  // One line of ten code units with one annotated run, 500,000 times.
  const std::u16string line = u"これは漢字です、\r\n";
  std::u16string text;
  text.reserve(line.size() * kAnnotations);
  orvi::RubyList list;
  for (int n = 0; n < kAnnotations; ++n) {
    text += line;
    const std::int32_t start = n * 9 + 3;  // a line counts nine text offsets
    list.FillBase(u"漢字");
    list.FillReading(u"かんじ");
    list.Insert(start, start + 2);
  }
  std::printf("text: %zu code units (%.1f MB as UTF-16), %d annotations\n", text.size(),
              static_cast<double>(text.size() * 2) / 1e6, list.total_count());

  const struct {
    const char* name;
    common::MarkupDialect type;
  } dialects[] = {{"html", common::MarkupDialect::Html},
                  {"bbs", common::MarkupDialect::Bbs},
                  {"brackets", common::MarkupDialect::Brackets}};
  bool all_fast = true;
  for (const auto& d : dialects) {
    const orvi::ExportSettings settings = orvi::DefaultExportSettings(d.type);
    std::u16string markup;
    const Timing generate = Best([&] { markup = orvi::GenerateExport(settings, text, list); });
    std::size_t entries = 0;
    bool same_text = false;
    const Timing parse = Best([&] {
      orvi::RubyList parsed;
      const std::u16string plain =
          d.type == common::MarkupDialect::Brackets
              ? orvi::ParseBrackets(markup, parsed)
              : orvi::ParseTags(markup, d.type, parsed).value_or(u"");
      entries = static_cast<std::size_t>(parsed.total_count());
      same_text = plain == text;
    });
    std::printf(
        "%-8s markup %9zu code units  generate %.3f s (cpu %.3f s)  parse %.3f s (cpu %.3f s)"
        "  %zu entries%s\n",
        d.name, markup.size(), generate.wall, generate.cpu, parse.wall, parse.cpu, entries,
        same_text ? ", text restored" : ", TEXT DIFFERS");
    all_fast = all_fast && generate.cpu < 1.0 && parse.cpu < 1.0 && same_text &&
               entries == static_cast<std::size_t>(kAnnotations);
  }
  std::printf("goal (each under 1 s of cpu time, everything restored): %s\n", all_fast ? "met" : "MISSED");
  return 0;
}
