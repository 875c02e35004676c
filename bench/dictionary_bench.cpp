// Loading the tables: the compiled image as the programs load it (found, mapped and checked,
// the first time in the process, then again), against decoding and indexing the packed sources
// of the same tables (resources/dict, the four reading tables and the word lattice) and against
// `xz --format=lzma -d` on the four reading tables' streams, measured in the same run; then
// BestReading lookups per second. First the sizes of the tables as the repository holds them,
// of the compiled image, and of the Debian package, when one has been built.
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "editor/core/dictionary_data.h"
#include "editor/core/dictionary_image.h"
#include "editor/core/lattice_reading.h"
#include "editor/core/reading_lookup.h"
#include "editor/core/reading_table.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

bool WriteBlob(const std::string& path, orvi::EmbeddedBlob blob) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(blob.data, 1, blob.size, f) == blob.size;
  return std::fclose(f) == 0 && ok;
}

// Best of several rounds, in milliseconds; each round loads every table.
double LoadMs(int rounds) {
  double best = 1e9;
  for (int r = 0; r < rounds; ++r) {
    orvi::ReadingDictionary d;
    const auto t0 = Clock::now();
    const orvi::TableStatus status = orvi::LoadReadingTables(d);
    const double ms = Seconds(t0) * 1000;
    if (!status) {
      std::fprintf(stderr, "dictionary_bench: %s\n", status.message.c_str());
      std::exit(1);
    }
    best = std::min(best, ms);
  }
  return best;
}

std::span<const unsigned char> Bytes(orvi::EmbeddedBlob blob) { return {blob.data, blob.size}; }

// Best of several rounds of decoding and indexing the packed sources, in milliseconds.
double DecodeSourcesMs(int rounds) {
  double best = 1e9;
  for (int r = 0; r < rounds; ++r) {
    orvi::ReadingDictionary d;
    orvi::WordLattice lattice;
    const auto t0 = Clock::now();
    bool ok = orvi::LoadReadingDictionary(Bytes(orvi::SmallReadingTableBlob()),
                                          Bytes(orvi::LargeReadingTableBlob()),
                                          Bytes(orvi::ConjugationTableBlob()), d)
                  .ok;
    ok = ok && orvi::LoadReadingTable(Bytes(orvi::KanjiReadingTableBlob()), d.kanji).ok;
    ok = ok && orvi::LoadReadingTable(Bytes(orvi::SuffixReadingTableBlob()), d.suffix).ok;
    ok = ok && orvi::LoadWordLattice(Bytes(orvi::LatticeWordsBlob()),
                                     Bytes(orvi::LatticeMatrixBlob()), lattice)
                   .ok;
    if (!ok) {
      std::fprintf(stderr, "dictionary_bench: the packed sources do not load\n");
      std::exit(1);
    }
    best = std::min(best, Seconds(t0) * 1000);
  }
  return best;
}

// Best of several rounds of one xz process decompressing the streams to /dev/null.
double XzMs(int rounds, const std::vector<std::string>& streams) {
  std::string command = "xz --format=lzma -dc";
  for (const std::string& s : streams) command += " '" + s + "'";
  command += " > /dev/null";
  double best = 1e9;
  for (int r = 0; r < rounds; ++r) {
    const auto t0 = Clock::now();
    if (std::system(command.c_str()) != 0) return -1;
    best = std::min(best, Seconds(t0) * 1000);
  }
  return best;
}

// The table files in resources/dict/ (the licences and notes left out) and their total, and the
// .deb in build-release/ if `make package` has made one.
void PrintSizes(const std::filesystem::path& source) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<std::pair<std::string, std::uintmax_t>> tables;
  for (const fs::directory_entry& e : fs::directory_iterator(source / "resources" / "dict", ec)) {
    const std::string name = e.path().filename().string();
    if (!e.is_regular_file() || name.starts_with("COPYING") || e.path().extension() == ".md") {
      continue;
    }
    tables.emplace_back(name, e.file_size());
  }
  std::sort(tables.begin(), tables.end());
  std::uintmax_t total = 0;
  std::string list;
  for (const auto& [name, bytes] : tables) {
    total += bytes;
    list += (list.empty() ? "" : ", ") + name + " " + std::to_string(bytes);
  }
  if (tables.empty()) {
    std::printf("tables in resources/dict:  none found in %s\n", source.c_str());
  } else {
    std::printf("tables in resources/dict:  %8ju bytes (%s)\n", total, list.c_str());
  }
  for (const char* build : {"build", "build-rel", "build-release"}) {
    const fs::path image = source / build / "share" / "orvi" / orvi::kDictionaryImageName;
    if (fs::is_regular_file(image, ec)) {
      std::printf("compiled image in %s:    %8ju bytes\n", build, fs::file_size(image, ec));
    }
  }
  for (const fs::directory_entry& e : fs::directory_iterator(source / "build-release", ec)) {
    if (e.is_regular_file() && e.path().extension() == ".deb") {
      std::printf("package %s: %ju bytes\n", e.path().filename().c_str(), e.file_size());
    }
  }
}

}  // namespace

int main() {
  PrintSizes(OQ_SOURCE_DIR);
  constexpr int kRounds = 15;
  // The first load of the process finds and maps the image; later ones only check its header.
  double first = 0;
  {
    orvi::ReadingDictionary d;
    const auto t0 = Clock::now();
    const orvi::TableStatus status = orvi::LoadReadingTables(d);
    first = Seconds(t0) * 1000;
    if (!status) {
      std::fprintf(stderr, "dictionary_bench: %s\n", status.message.c_str());
      return 1;
    }
  }
  char dir_template[] = "/tmp/dictionary_bench.XXXXXX";
  const char* dir = mkdtemp(dir_template);
  if (!dir) return 1;
  const std::pair<const char*, orvi::EmbeddedBlob> blobs[] = {
      {"small", orvi::SmallReadingTableBlob()},
      {"large", orvi::LargeReadingTableBlob()},
      {"kanji", orvi::KanjiReadingTableBlob()},
      {"suffix", orvi::SuffixReadingTableBlob()},
  };
  std::vector<std::string> streams;
  for (const auto& [name, blob] : blobs) {
    streams.push_back(std::string(dir) + "/" + name + ".lzma");
    if (!WriteBlob(streams.back(), blob)) {
      std::fprintf(stderr, "dictionary_bench: cannot write the streams to %s\n", dir);
      return 1;
    }
  }
  // Interleave the two measurements so that both see the same machine load.
  double load = 1e9, xz = 1e9;
  for (int k = 0; k < 3; ++k) {
    load = std::min(load, LoadMs(kRounds / 3));
    const double x = XzMs(kRounds / 3, streams);
    if (x < 0) {
      std::fprintf(stderr, "dictionary_bench: xz failed\n");
      return 1;
    }
    xz = std::min(xz, x);
  }
  for (const std::string& s : streams) std::remove(s.c_str());
  rmdir(dir);
  const double sources = DecodeSourcesMs(3);
  std::printf("load the compiled tables:  %8.3f ms the first time in the process (goal < 5 ms), "
              "%.3f ms after (best of %d)\n", first, load, kRounds);
  std::printf("decode the packed sources: %8.2f ms (the same tables and the word lattice, best of 3)\n",
              sources);
  std::printf("xz --format=lzma -d:       %8.2f ms (the four reading tables' streams, best of %d, "
              "one process each)\n", xz, kRounds);

  // Lookups: words of both tables (and some unknown ones) between assorted neighbours.
  orvi::ReadingDictionary d;
  if (!orvi::LoadReadingTables(d)) return 1;
  std::mt19937 rng(42);
  const char16_t neighbours[] = {0, u'の', u'は', u'を', u'る', u'く', u'た', u'か', u'ッ', u'、', u'漢'};
  struct Query {
    std::u16string word;
    char16_t left, right;
  };
  std::vector<Query> queries;
  for (int k = 0; k < 65536; ++k) {
    const orvi::ReadingTable& t = (k % 3 == 0) ? d.small : d.large;
    std::u16string word(t.Word(static_cast<std::int32_t>(rng() % t.count)));
    if (k % 10 == 0) word += u'\u9FBF';  // mostly unknown
    queries.push_back({word, neighbours[rng() % std::size(neighbours)],
                       neighbours[rng() % std::size(neighbours)]});
  }
  // Best of five rounds, timed by this thread's processor time as well as by the clock: on a
  // shared machine the clock also counts the time other processes hold the processor.
  constexpr int kLookups = 1000000;
  std::size_t found = 0;
  double best_wall = 1e9, best_cpu = 1e9;
  for (int round = 0; round < 5; ++round) {
    timespec c0, c1;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c0);
    const auto t0 = Clock::now();
    for (int k = 0; k < kLookups; ++k) {
      const Query& q = queries[static_cast<std::size_t>(k) & 65535];
      if (auto r = orvi::BestReading(d, q.left, q.right, q.word)) found += r->size();
    }
    best_wall = std::min(best_wall, Seconds(t0));
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c1);
    best_cpu = std::min(best_cpu, (c1.tv_sec - c0.tv_sec) + (c1.tv_nsec - c0.tv_nsec) * 1e-9);
  }
  std::printf("BestReading:               %8.0f lookups/s by the clock, %.0f by processor time "
              "(goal >= 1,000,000; %zu kana)\n",
              kLookups / best_wall, kLookups / best_cpu, found);
  return 0;
}
