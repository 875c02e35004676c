#pragma once
// The work the editor's scaling benchmark times at each text size, in the editor window and in
// orvi-cli. The orvi-cli half lives in window_scaling_bench.cpp; a window half implements
// WindowSteps (driving the real window offscreen) and is handed to RunScalingBench, which then
// prints its figures beside orvi-cli's.
#include <optional>
#include <string>

namespace bench {

// The texts of one size, as files.
struct ScalingFiles {
  std::string shift_jis;   // the lyric without readings, in code page 932
  std::string plain;       // the same in UTF-8
  std::string annotated;   // the lyric with every kanji word's reading in brackets, UTF-8
};

// Seconds for each step in the window; nullopt where the step could not be timed.
class WindowSteps {
 public:
  virtual ~WindowSteps() = default;
  // Opens files.shift_jis choosing code page 932, until the window responds again.
  virtual std::optional<double> Open(const ScalingFiles& files) = 0;
  // Phonic > Notate (Auto, whole text) on the text opened last.
  virtual std::optional<double> Notate() = 0;
  // Go To the last line of the text opened last (run right after Open, and after Notate).
  virtual std::optional<double> GoToLastLine() = 0;
  // Imports files.annotated, then times opening the Verify pane.
  virtual std::optional<double> Verify(const ScalingFiles& files) = 0;
  // Export with HTML tags and their default styles: Generate of the annotated text.
  virtual std::optional<double> Export() = 0;
};

// Makes the texts of 20 KB, 100 KB, 1 MB and 10 MB (or those named on the command line, in
// KB), times every step in orvi-cli (at `cli`) and, when given, in the window, and prints one
// table. Answers the exit status.
int RunScalingBench(const std::string& cli, WindowSteps* window, int argc, char** argv);

}  // namespace bench
