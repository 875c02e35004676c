#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "editor/core/dictionary_image.h"
#include "editor/core/reading_table.h"

// Where the build writes the compiled tables, and where an installation keeps them.
#ifndef ORVI_BUILD_DIR
#error "ORVI_BUILD_DIR must name the build tree"
#endif
#ifndef ORVI_INSTALL_DATADIR
#error "ORVI_INSTALL_DATADIR must name the installed data directory"
#endif

namespace orvi {

namespace {

namespace fs = std::filesystem;

// The places the compiled tables are looked for, in order: share/orvi beside the program's
// bin folder (an installation under any prefix, or a package unpacked anywhere); the build
// tree, for a program that runs from it; the data directory the build installs to.
std::vector<fs::path> Candidates() {
  std::vector<fs::path> places;
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (!error) {
    places.push_back(program.parent_path().parent_path() / "share" / "orvi" / kDictionaryImageName);
    const fs::path build(ORVI_BUILD_DIR);
    const auto [b, p] = std::mismatch(build.begin(), build.end(), program.begin(), program.end());
    if (b == build.end()) places.push_back(build / "share" / "orvi" / kDictionaryImageName);
  }
  places.push_back(fs::path(ORVI_INSTALL_DATADIR) / "orvi" / kDictionaryImageName);
  return places;
}

struct Shipped {
  std::span<const unsigned char> image;
  TableStatus status;
};

// Finds and maps the image once per process; every dictionary loaded after points into it.
const Shipped& ShippedImage() {
  static const Shipped shipped = [] {
    Shipped s;
    std::string looked;
    for (const fs::path& place : Candidates()) {
      std::error_code error;
      if (!fs::exists(place, error)) {
        looked += (looked.empty() ? "" : ", ") + place.string();
        continue;
      }
      s.status = MapImageFile(place.string(), s.image);
      if (s.status) {
        ReadingDictionary check;
        s.status = MapDictionaryImage(s.image, check);
        if (!s.status) s.status.message += " (" + place.string() + ")";
      } else {
        s.status.message = "compiled tables: " + s.status.message;
      }
      return s;
    }
    s.status = TableStatus::Error("compiled tables: " + std::string(kDictionaryImageName) +
                                  " not found (looked in " + looked + ")");
    return s;
  }();
  return shipped;
}

}  // namespace

TableStatus LoadReadingTables(ReadingDictionary& dictionary) {
  const Shipped& shipped = ShippedImage();
  if (!shipped.status) return shipped.status;
  return MapDictionaryImage(shipped.image, dictionary);
}

}  // namespace orvi
