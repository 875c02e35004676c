// How often the charset detector names the right code page for legacy-encoded sample texts.
// Usage: charset_detect_bench [SAMPLES_DIR]; the folder holds one subfolder per encoding
// (SHIFT_JIS, CP932, EUC-JP, GB2312, Big5, UTF-16, UTF-16LE, UTF-16BE, utf-8-sig). Without it
// the samples are taken from peers/encodings/chardet under EVAL_DIR, which the other benches
// read too (by default ../shared/eval beside the checkout).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "common/charset_detect.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  const char* eval_dir = std::getenv("EVAL_DIR");
  const fs::path eval = eval_dir != nullptr && *eval_dir != '\0'
                            ? fs::path(eval_dir)
                            : fs::path(OQ_SOURCE_DIR) / ".." / "shared" / "eval";
  const fs::path root = argc > 1 ? fs::path(argv[1]) : eval / "peers" / "encodings" / "chardet";
  if (!fs::is_directory(root)) {
    std::printf("no samples at %s\n", root.c_str());
    return 0;
  }
  // The code pages that count as right for each folder (EUC-JP decodes alike as 20932 and
  // 51932; GB2312 text is also GB18030 text).
  const std::map<std::string, std::vector<common::CodePage>> truth = {
      {"SHIFT_JIS", {932}}, {"CP932", {932}},       {"EUC-JP", {20932, 51932}},
      {"GB2312", {936, 54936}}, {"Big5", {950}},    {"UTF-16LE", {1200}},
      {"UTF-16BE", {1201}}, {"UTF-16", {1200, 1201}}, {"utf-8-sig", {65001}}};
  int all = 0, all_right = 0;
  double seconds = 0;
  std::size_t bytes_seen = 0;
  for (const auto& [folder, right] : truth) {
    if (!fs::is_directory(root / folder)) continue;
    int n = 0, ok = 0;
    std::map<common::CodePage, int> wrong;
    for (const auto& e : fs::directory_iterator(root / folder)) {
      std::ifstream in(e.path(), std::ios::binary);
      std::stringstream s;
      s << in.rdbuf();
      const std::string bytes = s.str();
      const auto t0 = std::chrono::steady_clock::now();
      const auto d = common::DetectCodePage(bytes);
      seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      bytes_seen += std::min<std::size_t>(bytes.size(), 64 * 1024);
      ++n;
      const common::CodePage cp = d ? d->code_page : 0;
      if (std::find(right.begin(), right.end(), cp) != right.end()) {
        ++ok;
      } else {
        ++wrong[cp];
      }
    }
    std::printf("%-10s %2d/%2d right", folder.c_str(), ok, n);
    for (const auto& [cp, k] : wrong) std::printf("  (%u: %d)", cp, k);
    std::printf("\n");
    all += n;
    all_right += ok;
  }
  std::printf("all        %d/%d right; %.1f MB/s over the bytes looked at\n", all_right, all,
              seconds > 0 ? bytes_seen / seconds / 1e6 : 0.0);
  return 0;
}
