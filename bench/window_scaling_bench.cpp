// How the editor's heavy steps grow with the text: open (Shift-JIS), Notate, Go To the last
// line (on the text just opened and after Notate), Verify and Export (HTML with its default
// styles) at 20 KB, 100 KB, 1 MB and 10 MB of
// made-up lyric, timed in orvi-cli (wall time and peak memory of the process, best of three)
// and, once a window half is linked in, in the editor window beside it. Go To has no orvi-cli
// counterpart. Sizes in KB may be given as arguments.
#include "bench/window_scaling_bench.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "bench/lyric_text.h"
#include "common/codepages.h"

extern char** environ;

namespace bench {
namespace {

struct Measured {
  double seconds = 0;
  long peak_kb = 0;
};

// Runs the program with standard output thrown away; nullopt when it fails.
std::optional<Measured> RunOnce(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return std::nullopt;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return std::nullopt;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return Measured{seconds, usage.ru_maxrss};
}

// Best time of three runs (the machine may be shared); the peak is the same each time.
std::optional<Measured> Best(const std::vector<std::string>& args) {
  std::optional<Measured> best;
  for (int round = 0; round < 3; ++round) {
    const std::optional<Measured> m = RunOnce(args);
    if (!m) return std::nullopt;
    if (!best || m->seconds < best->seconds) best = m;
  }
  return best;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool MakeFiles(std::size_t kb, const std::string& folder, ScalingFiles& files) {
  const LyricText lyric = MakeLyric(kb * 1000);
  std::u16string annotated;
  annotated.reserve(lyric.text.size() * 2);
  std::size_t i = 0;  // index into the text
  std::int32_t p = 0;  // text offset: a CR LF counts one
  for (const Annotation& a : lyric.annotations) {
    while (p < a.start) {
      if (lyric.text[i] != u'\r') ++p;
      annotated += lyric.text[i++];
    }
    annotated += a.base + u"(" + a.reading + u")";
    i += a.base.size();
    p += static_cast<std::int32_t>(a.base.size());
  }
  annotated.append(lyric.text, i);
  const std::string stem = folder + "/lyric_" + std::to_string(kb) + "kb";
  files = {stem + "_932.txt", stem + ".txt", stem + "_brackets.txt"};
  std::string sjis, utf8, brackets;
  return common::EncodeText(932, lyric.text, sjis) &&
         common::EncodeText(common::kCodePageUtf8, lyric.text, utf8) &&
         common::EncodeText(common::kCodePageUtf8, annotated, brackets) &&
         WriteFile(files.shift_jis, sjis) && WriteFile(files.plain, utf8) &&
         WriteFile(files.annotated, brackets);
}

std::string Cell(double seconds) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", seconds);
  return buf;
}

std::string Cell(const std::optional<double>& seconds) {
  return seconds.has_value() ? Cell(seconds.value()) : std::string("-");
}

}  // namespace

int RunScalingBench(const std::string& cli, WindowSteps* window, int argc, char** argv) {
  std::vector<std::size_t> sizes_kb = {20, 100, 1000, 10000};
  if (argc > 1) {
    sizes_kb.clear();
    for (int k = 1; k < argc; ++k) sizes_kb.push_back(std::strtoul(argv[k], nullptr, 10));
  }
  const std::string folder =
      (std::filesystem::temp_directory_path() / ("window_scaling_" + std::to_string(getpid())))
          .string();
  std::filesystem::create_directories(folder);
  std::printf("seconds (best of three) and peak MB of orvi-cli; window seconds%s\n",
              window ? "" : " not measured here (no window half linked)");
  std::printf("%9s  %-10s %9s %8s %9s %7s\n", "size", "step", "cli s", "cli MB", "window s",
              "ratio");
  int status = 0;
  for (std::size_t kb : sizes_kb) {
    ScalingFiles files;
    if (!MakeFiles(kb, folder, files)) {
      std::fprintf(stderr, "window_scaling_bench: cannot write the %zu KB texts\n", kb);
      status = 1;
      break;
    }
    struct Step {
      const char* name;
      std::vector<std::string> cli_args;  // empty: no orvi-cli counterpart
      std::optional<double> window;
    };
    // The window steps run in this order: open, Go To, Notate and Go To again on the plain
    // text, then Verify and Export on the annotated one.
    std::vector<Step> steps = {
        {"open", {cli, "convert", "--from", "plain", "--to", "verify", "--encoding", "932",
                  files.shift_jis}, {}},
        {"go to cold", {}, {}},
        {"notate", {cli, "notate", "--to", "brackets", files.plain}, {}},
        {"go to end", {}, {}},
        {"verify", {cli, "convert", "--from", "brackets", "--to", "verify", files.annotated}, {}},
        {"export", {cli, "convert", "--from", "brackets", "--to", "html", files.annotated}, {}},
    };
    if (window) {
      steps[0].window = window->Open(files);
      steps[1].window = window->GoToLastLine();  // on the text just opened, not laid out yet
      steps[2].window = window->Notate();
      steps[3].window = window->GoToLastLine();  // after Notate has shown its last entry
      steps[4].window = window->Verify(files);
      steps[5].window = window->Export();
    }
    for (const Step& step : steps) {
      std::optional<Measured> cli_figure;
      if (!step.cli_args.empty()) {
        cli_figure = Best(step.cli_args);
        if (!cli_figure) {
          std::fprintf(stderr, "window_scaling_bench: orvi-cli failed: %s at %zu KB\n",
                       step.name, kb);
          status = 1;
        }
      }
      const std::string cli_s = cli_figure ? Cell(cli_figure->seconds) : "-";
      const std::string ratio = cli_figure && step.window && cli_figure->seconds > 0
                                    ? Cell(step.window.value() / cli_figure->seconds)
                                    : "-";
      std::printf("%6zu KB  %-10s %9s %8s %9s %7s\n", kb, step.name, cli_s.c_str(),
                  cli_figure ? std::to_string(cli_figure->peak_kb / 1024).c_str() : "-",
                  Cell(step.window).c_str(), ratio.c_str());
    }
    std::fflush(stdout);
    for (const std::string& path : {files.shift_jis, files.plain, files.annotated}) {
      std::filesystem::remove(path);
    }
  }
  std::filesystem::remove_all(folder);
  return status;
}

}  // namespace bench

#ifndef ORVI_WINDOW_HALF
int main(int argc, char** argv) {
  return bench::RunScalingBench(ORVI_CLI_PATH, nullptr, argc, argv);
}
#endif
