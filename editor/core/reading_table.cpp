#include "editor/core/reading_table.h"

#include <lzma.h>

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvi {

namespace {

constexpr std::size_t kHeaderSize = 13;
// Header field meaning "size unknown, the stream ends with an end marker".
constexpr std::uint64_t kUnknownSize = ~std::uint64_t{0};
// A table larger than this is certainly not one of ours; refusing it keeps a corrupt header from
// asking for gigabytes.
constexpr std::uint64_t kMaxUnpackedSize = 256u << 20;

std::uint64_t ReadLe(const unsigned char* p, int bytes) {
  std::uint64_t v = 0;
  for (int k = bytes - 1; k >= 0; --k) v = (v << 8) | p[k];
  return v;
}

char16_t ReadUnit(const unsigned char* p) {
  return static_cast<char16_t>(p[0] | (p[1] << 8));
}

void Reset(ReadingTable& table) {
  table.count = 0;
  table.buffer.reset();
  table.text = nullptr;
  table.text_size = 0;
  table.index = {};
  table.hash_slots = {};
  table.filter = {};
  table.owned = {};
}

// The first position from pos on that holds an LF or a U+0000, or size when there is none.
// Readings strings are long enough that comparing eight code units at a time pays.
std::size_t LineEnd(const char16_t* text, std::size_t pos, std::size_t size) {
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi16(u'\n');
  const __m128i zero = _mm_setzero_si128();
  while (size - pos >= 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + pos));
    const unsigned m = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(v, lf), _mm_cmpeq_epi16(v, zero))));
    if (m != 0) return pos + std::countr_zero(m) / 2;
    pos += 8;
  }
#endif
  while (pos < size && text[pos] != u'\n' && text[pos] != 0) ++pos;
  return pos;
}

}  // namespace

std::uint64_t HashWord(std::u16string_view word) {
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ word.size();
  for (const char16_t c : word) h = (h ^ c) * 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return h;
}

const char16_t* ReadingTable::ReadingsAt(std::int32_t k) const {
  const char16_t* p = WordAt(k);
  while (*p) ++p;
  return p + 1;
}

TableStatus IndexReadingTable(std::unique_ptr<char16_t[]> buffer, std::size_t size,
                              ReadingTable& table) {
  Reset(table);
  char16_t* s = buffer.get();
  // Code unit 0 is the byte-order mark; the count line follows it.
  std::size_t lf = 1;
  while (lf < size && s[lf] != u'\n') ++lf;
  if (lf >= size) return TableStatus::Error("the count line has no end");
  std::uint64_t count = 0;
  for (std::size_t k = 1; k < lf && s[k] >= u'0' && s[k] <= u'9'; ++k) {
    count = count * 10 + (s[k] - u'0');
    if (count > size) return TableStatus::Error("the entry count exceeds the table");
  }

  char16_t* text = s + lf + 1;
  const std::size_t text_size = size - (lf + 1);
  std::vector<ReadingTable::IndexEntry> index;
  index.reserve(count);
  std::size_t pos = 0;
  for (std::uint64_t k = 0; k < count; ++k) {
    const std::size_t start = pos;
    // Every counted line is word ':' readings LF. A line without ':' or a table that ends early
    // would make the entries run into each other, so both are refused.
    // A U+0000 would end the word or the readings early, so it is refused like a missing ':'.
    while (pos < text_size && text[pos] != u':' && text[pos] != u'\n' && text[pos] != 0) ++pos;
    if (pos >= text_size) return TableStatus::Error("the table ends inside entry " + std::to_string(k + 1));
    if (text[pos] != u':' || pos == start) {
      return TableStatus::Error("entry " + std::to_string(k + 1) + " is not word:readings");
    }
    text[pos++] = 0;
    const std::size_t readings = pos;
    pos = LineEnd(text, pos, text_size);
    if (pos >= text_size) return TableStatus::Error("the table ends inside entry " + std::to_string(k + 1));
    if (text[pos] == 0) return TableStatus::Error("entry " + std::to_string(k + 1) + " holds a U+0000");
    if (pos == readings) return TableStatus::Error("entry " + std::to_string(k + 1) + " has no readings");
    text[pos++] = 0;
    index.push_back({static_cast<std::uint32_t>(start)});
  }

  // The tables are sorted by code units with no word twice, each word strictly above the one
  // before it; a table out of that order is damaged and refused.
  for (std::size_t j = 1; j < index.size(); ++j) {
    const char16_t* a = text + index[j - 1].offset;
    const char16_t* b = text + index[j].offset;
    while (*a != 0 && *a == *b) {
      ++a;
      ++b;
    }
    // Equal words, or a word that sorts below its predecessor (a prefix ends in the U+0000).
    if (*a >= *b) return TableStatus::Error("the entries are not sorted by word");
  }

  // At most two thirds of the slots are taken, so that probes stay short.
  std::size_t slot_count = 16;
  while (2 * slot_count < 3 * index.size()) slot_count *= 2;
  std::vector<ReadingTable::HashSlot> hash_slots(slot_count);
  const std::size_t mask = slot_count - 1;
  std::size_t filter_bits = 64;
  while (filter_bits < 8 * index.size()) filter_bits *= 2;
  std::vector<std::uint64_t> filter(filter_bits / 64);
  // The slots are written in table order, at places scattered over the whole array: each
  // word is hashed and its slot fetched some entries ahead, so that the writes do not wait on
  // memory one by one.
  constexpr std::size_t kAhead = 16;
  struct Word {
    std::uint64_t hash = 0;
    std::size_t length = 0;
  };
  Word ahead[kAhead];
  const auto look = [&](std::size_t k) {
    const char16_t* word = text + index[k].offset;
    Word w;
    while (word[w.length] != 0) ++w.length;
    w.hash = HashWord(std::u16string_view(word, w.length));
    __builtin_prefetch(&hash_slots[w.hash & mask], 1);
    return w;
  };
  for (std::size_t k = 0; k < kAhead && k < index.size(); ++k) ahead[k] = look(k);
  for (std::size_t k = 0; k < index.size(); ++k) {
    const Word w = ahead[k % kAhead];
    if (k + kAhead < index.size()) ahead[k % kAhead] = look(k + kAhead);
    const std::size_t bit = (w.hash >> 32) & (filter_bits - 1);
    filter[bit / 64] |= std::uint64_t{1} << (bit % 64);
    std::size_t i = w.hash & mask;
    while (hash_slots[i].entry_plus_one != 0) i = (i + 1) & mask;
    ReadingTable::HashSlot& slot = hash_slots[i];
    slot.entry_plus_one = static_cast<std::uint32_t>(k + 1);
    slot.offset = index[k].offset;
    slot.length = static_cast<std::uint16_t>(
        w.length < ReadingTable::kLongWord ? w.length : ReadingTable::kLongWord);
    const char16_t* word = text + index[k].offset;
    for (std::size_t u = 0; u < ReadingTable::kHeadUnits && u < w.length; ++u) slot.head[u] = word[u];
  }

  table.count = static_cast<std::int32_t>(count);
  table.owned.hash_slots = std::move(hash_slots);
  table.owned.filter = std::move(filter);
  table.owned.index = std::move(index);
  table.hash_slots = table.owned.hash_slots;
  table.filter = table.owned.filter;
  table.index = table.owned.index;
  table.buffer = std::move(buffer);
  table.text = text;
  table.text_size = text_size;
  return TableStatus::Ok();
}

namespace {

TableStatus DecodeFailure(lzma_ret ret) {
  if (ret == LZMA_FORMAT_ERROR || ret == LZMA_OPTIONS_ERROR) {
    return TableStatus::Error("the table is not an LZMA-alone stream");
  }
  if (ret == LZMA_MEM_ERROR || ret == LZMA_MEMLIMIT_ERROR) {
    return TableStatus::Error("out of memory decoding the table");
  }
  return TableStatus::Error("the table's stream is damaged or truncated");
}

// Decodes into a buffer of exactly `size` bytes. Filling the buffer ends the decode, even when
// the stream would go on.
TableStatus DecodeKnownSize(std::span<const unsigned char> bytes, std::uint8_t* out,
                            std::size_t size) {
  lzma_stream stream = LZMA_STREAM_INIT;
  lzma_ret ret = lzma_alone_decoder(&stream, UINT64_MAX);
  if (ret != LZMA_OK) return DecodeFailure(ret);
  stream.next_in = bytes.data();
  stream.avail_in = bytes.size();
  stream.next_out = out;
  stream.avail_out = size;
  while (stream.avail_out > 0) {
    ret = lzma_code(&stream, LZMA_FINISH);
    if (ret != LZMA_OK) break;
  }
  const bool full = stream.avail_out == 0;
  lzma_end(&stream);
  return full ? TableStatus::Ok() : DecodeFailure(ret);
}

// A stream whose header leaves the size open ends with an end marker; decode it into a growing
// buffer.
TableStatus DecodeUnknownSize(std::span<const unsigned char> bytes, std::vector<std::uint8_t>& out) {
  lzma_stream stream = LZMA_STREAM_INIT;
  lzma_ret ret = lzma_alone_decoder(&stream, UINT64_MAX);
  if (ret != LZMA_OK) return DecodeFailure(ret);
  stream.next_in = bytes.data();
  stream.avail_in = bytes.size();
  out.resize(std::size_t{1} << 20);
  std::size_t used = 0;
  for (;;) {
    if (used == out.size()) {
      if (out.size() >= kMaxUnpackedSize) {
        lzma_end(&stream);
        return TableStatus::Error("the table unpacks to an implausible size");
      }
      out.resize(out.size() * 2);
    }
    stream.next_out = out.data() + used;
    stream.avail_out = out.size() - used;
    ret = lzma_code(&stream, LZMA_FINISH);
    used = out.size() - stream.avail_out;
    if (ret == LZMA_STREAM_END) break;
    if (ret != LZMA_OK) {
      lzma_end(&stream);
      return DecodeFailure(ret);
    }
  }
  lzma_end(&stream);
  out.resize(used);
  return TableStatus::Ok();
}

}  // namespace

TableStatus UnpackLzmaAlone(std::span<const unsigned char> bytes, std::vector<std::uint8_t>& out) {
  out.clear();
  if (bytes.empty()) return TableStatus::Error("the table is missing");
  if (bytes.size() < kHeaderSize) return TableStatus::Error("the table is shorter than its header");
  const std::uint64_t declared = ReadLe(bytes.data() + 5, 8);
  if (declared == kUnknownSize) return DecodeUnknownSize(bytes, out);
  const std::size_t size = static_cast<std::size_t>(declared & 0xFFFFFFFFu);
  if (size > kMaxUnpackedSize) return TableStatus::Error("the table's recorded size is implausible");
  out.resize(size);
  if (auto s = DecodeKnownSize(bytes, out.data(), size); !s) {
    out.clear();
    return s;
  }
  return TableStatus::Ok();
}

TableStatus UnpackLzmaAlone(std::span<const unsigned char> bytes, std::u16string& out) {
  static_assert(std::endian::native == std::endian::little, "the tables are UTF-16LE");
  out.clear();
  if (bytes.empty()) return TableStatus::Error("the table is missing");
  if (bytes.size() < kHeaderSize) return TableStatus::Error("the table is shorter than its header");
  const std::uint64_t declared = ReadLe(bytes.data() + 5, 8);
  if (declared == kUnknownSize) {
    std::vector<std::uint8_t> unpacked;
    if (auto s = DecodeUnknownSize(bytes, unpacked); !s) return s;
    if (unpacked.size() % 2 != 0) return TableStatus::Error("not UTF-16 text");
    out.resize(unpacked.size() / 2);
    std::memcpy(out.data(), unpacked.data(), unpacked.size());
    return TableStatus::Ok();
  }
  const std::size_t size = static_cast<std::size_t>(declared & 0xFFFFFFFFu);
  if (size > kMaxUnpackedSize) return TableStatus::Error("the table's recorded size is implausible");
  if (size % 2 != 0) return TableStatus::Error("not UTF-16 text");
  out.resize(size / 2);
  if (auto s = DecodeKnownSize(bytes, reinterpret_cast<std::uint8_t*>(out.data()), size); !s) {
    out.clear();
    return s;
  }
  return TableStatus::Ok();
}

TableStatus LoadReadingTable(std::span<const unsigned char> bytes, ReadingTable& table) {
  Reset(table);
  if (bytes.empty()) return TableStatus::Error("the table is missing");
  if (bytes.size() < kHeaderSize) return TableStatus::Error("the table is shorter than its header");
  const std::uint64_t declared = ReadLe(bytes.data() + 5, 8);

  std::unique_ptr<char16_t[]> buffer;
  std::size_t size = 0;
  if (declared == kUnknownSize) {
    std::vector<std::uint8_t> unpacked;
    if (auto s = DecodeUnknownSize(bytes, unpacked); !s) return s;
    size = unpacked.size();
    if (size < 2 || size % 2 != 0) return TableStatus::Error("the table is not UTF-16 text");
    buffer = std::make_unique_for_overwrite<char16_t[]>(size / 2);
    std::memcpy(buffer.get(), unpacked.data(), size);
  } else {
    // Only the low 32 bits of the recorded size count.
    size = static_cast<std::size_t>(declared & 0xFFFFFFFFu);
    if (size > kMaxUnpackedSize) return TableStatus::Error("the table's recorded size is implausible");
    if (size < 2 || size % 2 != 0) return TableStatus::Error("the table's recorded size is not UTF-16 text");
    buffer = std::make_unique_for_overwrite<char16_t[]>(size / 2);
    if (auto s = DecodeKnownSize(bytes, reinterpret_cast<std::uint8_t*>(buffer.get()), size); !s) {
      return s;
    }
  }
  const std::size_t units = size / 2;
  if constexpr (std::endian::native == std::endian::big) {
    for (std::size_t k = 0; k < units; ++k) {
      buffer[k] = static_cast<char16_t>((buffer[k] >> 8) | (buffer[k] << 8));
    }
  }
  return IndexReadingTable(std::move(buffer), units, table);
}

TableStatus LoadConjugationTable(std::span<const unsigned char> bytes, ConjugationTable& table) {
  table = ConjugationTable{};
  constexpr std::size_t kRowUnits = 10;      // 8 code units and CR LF
  constexpr std::size_t kIrregularUnits = 16;
  constexpr std::size_t kNeeded = 2 * (1 + ConjugationTable::kRows * kRowUnits + kIrregularUnits);
  if (bytes.empty()) return TableStatus::Error("the conjugation table is missing");
  if (bytes.size() < kNeeded) return TableStatus::Error("the conjugation table is too short");
  ConjugationTable loaded;
  const unsigned char* p = bytes.data() + 2;  // past the byte-order mark
  for (auto& row : loaded.rows) {
    row.ending = ReadUnit(p);
    for (int k = 0; k < 6; ++k) row.inflected[k] = ReadUnit(p + 2 * (2 + k));
    p += 2 * kRowUnits;
  }
  for (int r = 0; r < ConjugationTable::kRows; ++r) {
    for (const char16_t c : loaded.rows[r].inflected) {
      if (c >= ConjugationTable::kFirstKana && c <= ConjugationTable::kLastKana) {
        loaded.inflecting_rows[c - ConjugationTable::kFirstKana] |= static_cast<std::uint16_t>(1u << r);
      }
    }
  }
  loaded.irregular_key = ReadUnit(p);
  for (int k = 0; k < ConjugationTable::kPairs; ++k) {
    loaded.pairs[k].reading = ReadUnit(p + 2 * (2 + 2 * k));
    loaded.pairs[k].next = ReadUnit(p + 2 * (3 + 2 * k));
  }
  table = loaded;
  return TableStatus::Ok();
}

TableStatus LoadReadingDictionary(std::span<const unsigned char> small_bytes,
                                  std::span<const unsigned char> large_bytes,
                                  std::span<const unsigned char> conjugation_bytes,
                                  ReadingDictionary& dictionary) {
  if (auto s = LoadReadingTable(small_bytes, dictionary.small); !s) {
    return TableStatus::Error("small reading table: " + s.message);
  }
  if (auto s = LoadReadingTable(large_bytes, dictionary.large); !s) {
    return TableStatus::Error("large reading table: " + s.message);
  }
  if (auto s = LoadConjugationTable(conjugation_bytes, dictionary.conjugation); !s) {
    return TableStatus::Error(s.message);
  }
  return TableStatus::Ok();
}

}  // namespace orvi
