#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "editor/core/reading_table.h"

namespace orvi {

// The compiled tables: every table of a ReadingDictionary and its word lattice, indexed, in one
// image that the program reads in place (mapped from disk), so that nothing is unpacked or
// indexed at start and only the pages a lookup needs are ever read.
//
// Layout, little endian: a 64-byte header (magic "ORVITBL1", format version, section count,
// image size, checksum of the header and the section list), the section list (id, element
// size, offset, element count; 24 bytes each), then the sections, each at an offset that is a
// multiple of 64. The element sizes are those of this build's structures, so an image written
// by a build that lays them out otherwise is refused rather than misread.
inline constexpr std::uint32_t kDictionaryImageVersion = 1;

// The file name of the image, installed in share/orvi.
inline constexpr const char* kDictionaryImageName = "orvi-tables.img";

// Writes the image of the tables of `dictionary` (small, large, kanji, suffix, conjugation)
// and of `lattice`.
std::vector<unsigned char> BuildDictionaryImage(const ReadingDictionary& dictionary,
                                                const WordLattice& lattice);

// Points the tables of `dictionary` at the image's sections; the lattice is noted in
// `lattice_image` for EnsureLattice. Checks the header (magic, version, checksum, size) and
// that every section lies inside the image with the size its table needs, touching none of
// the sections' pages. The image must outlive the dictionary. On failure the dictionary is left
// without tables and the status says what is wrong.
TableStatus MapDictionaryImage(std::span<const unsigned char> image, ReadingDictionary& dictionary);

// Maps the file at `path` read-only into `image`; the mapping is never undone, so the views of
// dictionaries pointed at it stay valid for the life of the process.
TableStatus MapImageFile(const std::string& path, std::span<const unsigned char>& image);

}  // namespace orvi
