// Time and peak memory of the export (all three dialects, default styles, and HTML with a CSS
// head) of a made-up lyric of 1, 10 and 30 MB held in a RubyList, as the Export dialog makes
// it. Each size runs in a child process of its own, so that its peak is its own; the peak
// above what the text and its list take is the largest output (a string of UTF-16 units).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "bench/lyric_text.h"
#include "editor/core/export_generator.h"
#include "editor/core/ruby_list.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

long PeakKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void RunSize(std::size_t megabytes) {
  bench::LyricText lyric = bench::MakeLyric(megabytes * 1000 * 1000);
  orvi::RubyList list;
  for (const bench::Annotation& a : lyric.annotations) {
    list.FillBase(a.base);
    list.FillReading(a.reading);
    list.Insert(a.start, a.start + static_cast<std::int32_t>(a.base.size()));
  }
  const std::size_t entries = lyric.annotations.size();
  lyric.annotations = {};
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const long before_kb = usage.ru_maxrss;
  struct Variant {
    const char* name;
    common::MarkupDialect type;
    bool css;
  };
  const Variant variants[] = {{"html", common::MarkupDialect::Html, false},
                              {"html+css", common::MarkupDialect::Html, true},
                              {"bbs", common::MarkupDialect::Bbs, false},
                              {"brackets", common::MarkupDialect::Brackets, false}};
  std::printf("%3zu MB, %zu entries:", megabytes, entries);
  std::size_t output_units = 0;
  for (const Variant& v : variants) {
    orvi::ExportSettings settings = orvi::DefaultExportSettings(v.type);
    settings.options.use_css = v.css;
    double s = 1e9;
    std::size_t units = 0;
    for (int round = 0; round < 3; ++round) {  // best of three: the machine is shared
      const auto t0 = std::chrono::steady_clock::now();
      const std::u16string out = orvi::GenerateExport(settings, lyric.text, list);
      s = std::min(s, Seconds(t0));
      units = out.size();
    }
    output_units += units;
    std::printf("  %s %.2f s", v.name, s);
  }
  std::printf("  | peak %ld MB, of which the largest output %ld MB (%zu output units in all)\n",
              PeakKb() / 1024, (PeakKb() - before_kb) / 1024, output_units);
  std::fflush(stdout);
}

}  // namespace

int main() {
  std::printf("export of a made-up lyric (UTF-8 size), default styles of each dialect,\n"
              "best of three runs each\n");
  std::fflush(stdout);
  for (std::size_t megabytes : {1, 10, 30}) {
    const pid_t child = fork();
    if (child == 0) {
      RunSize(megabytes);
      std::_Exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "export_scaling_bench: the %zu MB run failed\n", megabytes);
      return 1;
    }
  }
  return 0;
}
