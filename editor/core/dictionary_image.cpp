/*
 * Writes and reads the one-file image of the compiled tables. BuildDictionaryImage hands every
 * array of the four reading tables, the conjugation table and the word lattice to a Writer, which
 * places them after the header and section list at 64-byte boundaries and then seals the header
 * with a checksum. MapDictionaryImage opens the bytes with a Reader, which checks the header
 * before anything else. MapTable and MapLattice then fetch each section by id as a typed span and
 * check the sizes the lookups depend on. The spans point into the image, which MapImageFile can
 * supply as a read-only file mapping.
 */
#include "editor/core/dictionary_image.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <type_traits>

namespace orvi {

namespace {

// Sections are the raw bytes of in-memory structures, so a big-endian build would write and read
// another layout; the build is refused there instead.
static_assert(std::endian::native == std::endian::little, "the image is written little endian");

constexpr char kMagic[8] = {'O', 'R', 'V', 'I', 'T', 'B', 'L', '1'};
// The header, one section-list entry, and the boundary every section starts on.
constexpr std::size_t kHeaderSize = 64;
constexpr std::size_t kSectionSize = 24;
constexpr std::size_t kAlign = 64;
// More sections than any image holds: a header asking for more is damaged.
constexpr std::uint32_t kMaxSections = 256;

// Section ids. The four reading tables take four ids each from 16 * table.
enum : std::uint32_t {
  // Table t uses ids 16 * t plus these; for example, the large table (t = 1) keeps its index at 17
  // and its filter at 19.
  kText = 0, kIndex = 1, kSlots = 2, kFilter = 3,
  kConjugation = 64,
  kPool = 80, kWords = 81, kMatrix = 82, kFirstOf = 83, kShape = 85,
  kTrie = 86, kTrieRoot = 87, kTrieEdges = 88, kTokens = 89,
  kUnknown = 96,  // + class
};
// The order matches the table arrays in BuildDictionaryImage and MapDictionaryImage, and fixes
// each table's base id at 16 * t.
constexpr int kTables = 4;  // small, large, kanji, suffix

// 8 + 4 + 4 + 8 + 8 + 32 = 64 bytes with no padding, which the assertion below checks.
struct Header {
  char magic[8];
  std::uint32_t version;
  std::uint32_t section_count;
  std::uint64_t image_size;
  std::uint64_t checksum;  // of the header with this field 0, and of the section list
  unsigned char reserved[32];
};
static_assert(sizeof(Header) == kHeaderSize);

// 4 + 4 + 8 + 8 = 24 bytes; the eight-byte fields are already aligned.
struct Section {
  std::uint32_t id;
  std::uint32_t element_size;
  std::uint64_t offset;
  std::uint64_t count;
};
static_assert(sizeof(Section) == kSectionSize);

// 64-bit FNV-1a.
std::uint64_t Checksum(const unsigned char* p, std::size_t n, std::uint64_t h = 0xCBF29CE484222325ull) {
  // The seed parameter lets one hash carry on over a second buffer, as HeaderChecksum does.
  for (std::size_t k = 0; k < n; ++k) h = (h ^ p[k]) * 0x100000001B3ull;
  return h;
}

// Works on a copy, so the checksum field can be zeroed without writing to the image. It then
// carries the hash on over the section list, so one value covers both. The caller must make sure
// the image holds `sections` list entries.
std::uint64_t HeaderChecksum(const unsigned char* image, std::uint32_t sections) {
  Header h;
  std::memcpy(&h, image, sizeof h);
  h.checksum = 0;
  const std::uint64_t c = Checksum(reinterpret_cast<const unsigned char*>(&h), sizeof h);
  return Checksum(image + kHeaderSize, std::size_t{sections} * kSectionSize, c);
}

// Holds only views of the arrays it is given, so they must outlive the call to Finish.
class Writer {
 public:
  template <typename T>
  void Add(std::uint32_t id, std::span<const T> items) {
    static_assert(std::is_trivially_copyable_v<T>);
    // Offset 0 is a placeholder that Finish replaces.
    pending_.push_back({id, static_cast<std::uint32_t>(sizeof(T)), 0, items.size()});
    data_.emplace_back(reinterpret_cast<const unsigned char*>(items.data()),
                       items.size() * sizeof(T));
  }

  std::vector<unsigned char> Finish() const {
    std::vector<Section> sections = pending_;
    // For example, 40 sections give 64 + 40 * 24 = 1024 bytes, already a multiple of 64; a first
    // section of 100 bytes then starts the next one at Round(1124) = 1152.
    std::size_t at = Round(kHeaderSize + sections.size() * kSectionSize);
    for (std::size_t k = 0; k < sections.size(); ++k) {
      sections[k].offset = at;
      at = Round(at + data_[k].size());
    }
    // Zero-filled, so the padding and the reserved bytes come out the same on every build of the
    // same tables.
    std::vector<unsigned char> image(at, 0);
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.version = kDictionaryImageVersion;
    h.section_count = static_cast<std::uint32_t>(sections.size());
    h.image_size = image.size();
    // The header and the list must be in the image before HeaderChecksum reads them; the header is
    // copied again at the end with the checksum set.
    std::memcpy(image.data(), &h, sizeof h);
    std::memcpy(image.data() + kHeaderSize, sections.data(), sections.size() * kSectionSize);
    for (std::size_t k = 0; k < sections.size(); ++k) {
      // An empty span may hold a null pointer, and memcpy from null is undefined even for zero
      // bytes.
      if (!data_[k].empty()) {
        std::memcpy(image.data() + sections[k].offset, data_[k].data(), data_[k].size());
      }
    }
    h.checksum = HeaderChecksum(image.data(), h.section_count);
    std::memcpy(image.data(), &h, sizeof h);
    return image;
  }

 private:
  // Rounds up to a multiple of 64: Round(0) = 0, Round(64) = 64, Round(65) = 128.
  static std::size_t Round(std::size_t n) { return (n + kAlign - 1) / kAlign * kAlign; }
  std::vector<Section> pending_;
  std::vector<std::span<const unsigned char>> data_;
};

class Reader {
 public:
  // Keeps a view only: the image must outlive the Reader and every span it hands out.
  explicit Reader(std::span<const unsigned char> image) : image_(image) {}

  // The count is checked against the image length before HeaderChecksum runs, and `||` stops at
  // the first failure, so the checksum never reads past the image.
  TableStatus Open() {
    if (image_.size() < kHeaderSize || std::memcmp(image_.data(), kMagic, sizeof kMagic) != 0) {
      return TableStatus::Error("not a table image");
    }
    Header h;
    std::memcpy(&h, image_.data(), sizeof h);
    if (h.version != kDictionaryImageVersion) {
      return TableStatus::Error("format version " + std::to_string(h.version) +
                                ", this program reads version " +
                                std::to_string(kDictionaryImageVersion));
    }
    if (h.section_count > kMaxSections ||
        image_.size() < kHeaderSize + std::size_t{h.section_count} * kSectionSize ||
        HeaderChecksum(image_.data(), h.section_count) != h.checksum) {
      return TableStatus::Error("the header is damaged (checksum mismatch)");
    }
    // Sizes must match exactly, so both trailing and missing bytes are refused.
    if (h.image_size != image_.size()) {
      return TableStatus::Error("the image is " + std::to_string(image_.size()) +
                                " bytes, its header says " + std::to_string(h.image_size));
    }
    sections_.resize(h.section_count);
    // The list is copied out, so Get reads properly aligned Section values.
    std::memcpy(sections_.data(), image_.data() + kHeaderSize, sections_.size() * kSectionSize);
    return TableStatus::Ok();
  }

  // The section `id` as an array of T; fails when it is missing, out of the image, misaligned
  // or made of elements of another size.
  template <typename T>
  TableStatus Get(std::uint32_t id, std::span<const T>& out) const {
    // Linear search; the first section with the id wins.
    for (const Section& s : sections_) {
      if (s.id != id) continue;
      // The offset is compared before it is subtracted, so the unsigned difference cannot wrap,
      // and dividing instead of multiplying keeps count * sizeof(T) from overflowing. For example,
      // a 1000-byte image with a 4-byte T at offset 960 allows at most 10 elements.
      if (s.element_size != sizeof(T) || s.offset % alignof(T) != 0 ||
          s.offset > image_.size() || s.count > (image_.size() - s.offset) / sizeof(T)) {
        return TableStatus::Error("section " + std::to_string(id) + " is out of place");
      }
      out = {reinterpret_cast<const T*>(image_.data() + s.offset), static_cast<std::size_t>(s.count)};
      return TableStatus::Ok();
    }
    return TableStatus::Error("section " + std::to_string(id) + " is missing");
  }

 private:
  std::span<const unsigned char> image_;
  std::vector<Section> sections_;
};

// n & (n - 1) clears the lowest set bit, so only a single bit leaves 0: 8 & 7 = 0, but 12 & 11 =
// 8. Zero is excluded.
bool PowerOfTwo(std::size_t n) { return n != 0 && (n & (n - 1)) == 0; }

// Fills the table's spans as it goes, so after a failure the table is partly set;
// MapDictionaryImage discards it then.
TableStatus MapTable(const Reader& r, std::uint32_t base, ReadingTable& table) {
  std::span<const char16_t> text;
  if (auto s = r.Get(base + kText, text); !s) return s;
  if (auto s = r.Get(base + kIndex, table.index); !s) return s;
  if (auto s = r.Get(base + kSlots, table.hash_slots); !s) return s;
  if (auto s = r.Get(base + kFilter, table.filter); !s) return s;
  // Every word and readings string ends in a U+0000, the last one at the text's end; the
  // slots must outnumber the entries, or a search for a missing word would never end.
  if (text.empty() || text.back() != 0 || table.index.size() > 0x7FFFFFFF ||
      !PowerOfTwo(table.hash_slots.size()) || table.hash_slots.size() <= table.index.size() ||
      !PowerOfTwo(table.filter.size())) {
    // base / 16 gives the table's number, 0 to 3.
    return TableStatus::Error("table " + std::to_string(base / 16) + " is damaged");
  }
  table.text = text.data();
  table.text_size = text.size();
  // The cap on index size above is what makes this narrowing exact.
  table.count = static_cast<std::int32_t>(table.index.size());
  return TableStatus::Ok();
}

TableStatus MapLattice(const Reader& r, WordLattice& lattice) {
  std::span<const char16_t> pool;
  std::span<const std::uint16_t> shape;
  if (auto s = r.Get(kPool, pool); !s) return s;
  if (auto s = r.Get(kWords, lattice.words); !s) return s;
  if (auto s = r.Get(kMatrix, lattice.matrix); !s) return s;
  if (auto s = r.Get(kFirstOf, lattice.first_of); !s) return s;
  if (auto s = r.Get(kShape, shape); !s) return s;
  if (auto s = r.Get(kTrie, lattice.trie); !s) return s;
  if (auto s = r.Get(kTrieRoot, lattice.trie_root); !s) return s;
  if (auto s = r.Get(kTrieEdges, lattice.trie_edges); !s) return s;
  if (auto s = r.Get(kTokens, lattice.tokens); !s) return s;
  // One section per class, at ids kUnknown + c.
  for (std::uint32_t c = 0; c < WordLattice::kClassCount; ++c) {
    if (auto s = r.Get(kUnknown + c, lattice.unknown[c]); !s) return s;
  }
  // Views into the image, like the spans fetched above.
  lattice.pool = std::u16string_view(pool.data(), pool.size());
  if (shape.size() != 2 || lattice.words.empty() || lattice.tokens.size() != lattice.words.size() ||
      lattice.first_of.size() != 0x10001 ||
      lattice.matrix.size() != std::size_t{shape[0]} * shape[1] ||
      lattice.unknown[WordLattice::kDefault].empty() || lattice.trie.empty() ||
      lattice.trie_root.size() != 0x10000 || lattice.tokens.size() != lattice.words.size() || !PowerOfTwo(lattice.trie_edges.size())) {
    return TableStatus::Error("the word lattice is damaged");
  }
  // Set only once every check has passed.
  lattice.rows = shape[0];
  lattice.columns = shape[1];
  return TableStatus::Ok();
}

}  // namespace

std::vector<unsigned char> BuildDictionaryImage(const ReadingDictionary& dictionary,
                                                const WordLattice& lattice) {
  Writer w;
  const ReadingTable* tables[kTables] = {&dictionary.small, &dictionary.large, &dictionary.kanji,
                                         &dictionary.suffix};
  for (int t = 0; t < kTables; ++t) {
    const ReadingTable& table = *tables[t];
    const auto base = static_cast<std::uint32_t>(16 * t);
    w.Add(base + kText, std::span<const char16_t>(table.text, table.text_size));
    w.Add(base + kIndex, table.index);
    w.Add(base + kSlots, table.hash_slots);
    w.Add(base + kFilter, table.filter);
  }
  // The conjugation table goes in as the raw bytes of one structure, which the trivially-copyable
  // assertion in Add allows.
  w.Add(kConjugation, std::span<const ConjugationTable>(&dictionary.conjugation, 1));
  w.Add(kPool, std::span<const char16_t>(lattice.pool.data(), lattice.pool.size()));
  w.Add(kWords, lattice.words);
  w.Add(kMatrix, lattice.matrix);
  w.Add(kFirstOf, lattice.first_of);
  // The local array outlives its span because Finish runs before this function returns.
  const std::uint16_t shape[2] = {lattice.rows, lattice.columns};
  w.Add(kShape, std::span<const std::uint16_t>(shape));
  w.Add(kTrie, lattice.trie);
  w.Add(kTrieRoot, lattice.trie_root);
  w.Add(kTrieEdges, lattice.trie_edges);
  w.Add(kTokens, lattice.tokens);
  for (std::uint32_t c = 0; c < WordLattice::kClassCount; ++c) w.Add(kUnknown + c, lattice.unknown[c]);
  return w.Finish();
}

TableStatus MapDictionaryImage(std::span<const unsigned char> image, ReadingDictionary& dictionary) {
  // Mapping into a temporary leaves `dictionary` untouched until every check passes: either all of
  // its tables are replaced or all are cleared.
  ReadingDictionary mapped;
  Reader r(image);
  TableStatus status = r.Open();
  ReadingTable* tables[kTables] = {&mapped.small, &mapped.large, &mapped.kanji, &mapped.suffix};
  // Each later step runs only while `status` holds, so the first failure is the one reported.
  for (int t = 0; t < kTables && status; ++t) {
    status = MapTable(r, static_cast<std::uint32_t>(16 * t), *tables[t]);
  }
  std::span<const ConjugationTable> conjugation;
  if (status) status = r.Get(kConjugation, conjugation);
  if (status && conjugation.size() != 1) status = TableStatus::Error("the conjugation table is damaged");
  if (status) status = MapLattice(r, mapped.lattice_image);
  if (!status) {
    dictionary.small = {};
    dictionary.large = {};
    dictionary.kanji = {};
    dictionary.suffix = {};
    dictionary.conjugation = {};
    dictionary.lattice_image = {};
    return TableStatus::Error("compiled tables: " + status.message);
  }
  dictionary.small = std::move(mapped.small);
  dictionary.large = std::move(mapped.large);
  dictionary.kanji = std::move(mapped.kanji);
  dictionary.suffix = std::move(mapped.suffix);
  // The conjugation table is assigned from the image, while the other tables keep pointing into
  // it.
  dictionary.conjugation = conjugation[0];
  dictionary.lattice_image = mapped.lattice_image;
  return TableStatus::Ok();
}

// `image` is emptied first, so every failure leaves it empty. A zero size is refused because mmap
// cannot map zero bytes.
TableStatus MapImageFile(const std::string& path, std::span<const unsigned char>& image) {
  image = {};
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return TableStatus::Error("cannot open " + path + ": " + std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_size <= 0) {
    ::close(fd);
    return TableStatus::Error(path + " is empty or unreadable");
  }
  const auto size = static_cast<std::size_t>(st.st_size);
  // Closing the descriptor after mmap leaves the mapping in place.
  void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  if (p == MAP_FAILED) return TableStatus::Error("cannot map " + path + ": " + std::strerror(errno));
  image = {static_cast<const unsigned char*>(p), size};
  return TableStatus::Ok();
}

}  // namespace orvi
