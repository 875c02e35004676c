// Compiles the reading tables of resources/dict (LZMA-alone streams and the conjugation table)
// into the image the programs map at start: every table decoded and indexed once here, at
// build time, instead of at every start.
//
//   orvi-dictcompile DICT_DIR OUTPUT
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "editor/core/dictionary_image.h"
#include "editor/core/lattice_reading.h"
#include "editor/core/reading_table.h"

namespace {

bool ReadFile(const std::string& path, std::vector<unsigned char>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "orvi-dictcompile: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: orvi-dictcompile DICT_DIR OUTPUT\n");
    return 2;
  }
  const std::string dir = argv[1];
  const std::string output = argv[2];
  const char* names[] = {"small_table.lzma", "large_table.lzma", "conjugation_table.txt",
                         "kanji_table.lzma", "suffix_table.lzma", "lattice_words.lzma",
                         "lattice_matrix.lzma"};
  std::vector<unsigned char> bytes[std::size(names)];
  for (std::size_t k = 0; k < std::size(names); ++k) {
    if (!ReadFile(dir + "/" + names[k], bytes[k])) return Fail("cannot read " + dir + "/" + names[k]);
  }
  orvi::ReadingDictionary dictionary;
  if (auto s = orvi::LoadReadingDictionary(bytes[0], bytes[1], bytes[2], dictionary); !s) {
    return Fail(s.message);
  }
  if (auto s = orvi::LoadReadingTable(bytes[3], dictionary.kanji); !s) {
    return Fail("per-kanji reading table: " + s.message);
  }
  if (auto s = orvi::LoadReadingTable(bytes[4], dictionary.suffix); !s) {
    return Fail("suffix reading table: " + s.message);
  }
  orvi::WordLattice lattice;
  if (auto s = orvi::LoadWordLattice(bytes[5], bytes[6], lattice); !s) {
    return Fail("word lattice: " + s.message);
  }
  const std::vector<unsigned char> image = orvi::BuildDictionaryImage(dictionary, lattice);
  // Written beside the output and renamed over it, so that a failed run leaves no half image.
  const std::string partial = output + ".part";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    out.close();
    if (!out) {
      std::remove(partial.c_str());
      return Fail("cannot write " + partial);
    }
  }
  if (std::rename(partial.c_str(), output.c_str()) != 0) {
    std::remove(partial.c_str());
    return Fail("cannot rename " + partial + " to " + output);
  }
  return 0;
}
