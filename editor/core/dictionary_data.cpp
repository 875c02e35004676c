/*
 * Places each packed table source into its own read-only section at assembly time, bracketed by a
 * begin and an end label, and turns every label pair into a pointer and a byte length. The bytes
 * are the files exactly as they are: nothing is unpacked or checked here. The labels are declared
 * to C++ as unmangled arrays, so each accessor only subtracts the two addresses. The data lasts
 * for the whole run of the program, so a blob never needs freeing.
 */
#include "editor/core/dictionary_data.h"

// The packed table sources are assembled into read-only data straight from the files under
// resources/dict (ORVI_DICT_DIR), without copying their bytes through generated sources. Only
// the tests and benchmarks that read the sources link them; the programs map the compiled
// tables (dictionary_image.h).

#define ORVI_EMBED(name, file)                                   \
  ".pushsection .rodata." #name ",\"a\",@progbits\n"             \
  ".balign 16\n"                                                 \
  ".globl " #name "_begin\n"                                     \
  ".hidden " #name "_begin\n"                                    \
  #name "_begin:\n"                                              \
  ".incbin \"" ORVI_DICT_DIR "/" file "\"\n"                     \
  ".globl " #name "_end\n"                                       \
  ".hidden " #name "_end\n"                                      \
  #name "_end:\n"                                                \
  ".popsection\n"

// Each entry opens its own section, aligns its start to 16 bytes, and puts the begin label just
// before the included file and the end label just after it, so no padding falls between them.
// `.hidden` keeps the labels out of any exported symbol table, and `.popsection` returns to the
// section that was current before. The path is ORVI_DICT_DIR joined to the file name by
// string-literal concatenation.
__asm__(ORVI_EMBED(orvi_small_table, "small_table.lzma")
        ORVI_EMBED(orvi_large_table, "large_table.lzma")
        ORVI_EMBED(orvi_kanji_table, "kanji_table.lzma")
        ORVI_EMBED(orvi_suffix_table, "suffix_table.lzma")
        ORVI_EMBED(orvi_conjugation_table, "conjugation_table.txt")
        ORVI_EMBED(orvi_lattice_words, "lattice_words.lzma")
        ORVI_EMBED(orvi_lattice_matrix, "lattice_matrix.lzma"));

extern "C" {
// extern "C" keeps these names unmangled, so they match the labels in the assembly above; they
// have no bound, because only their addresses matter.
extern const unsigned char orvi_small_table_begin[];
extern const unsigned char orvi_small_table_end[];
extern const unsigned char orvi_large_table_begin[];
extern const unsigned char orvi_large_table_end[];
extern const unsigned char orvi_kanji_table_begin[];
extern const unsigned char orvi_kanji_table_end[];
extern const unsigned char orvi_suffix_table_begin[];
extern const unsigned char orvi_suffix_table_end[];
extern const unsigned char orvi_conjugation_table_begin[];
extern const unsigned char orvi_conjugation_table_end[];
extern const unsigned char orvi_lattice_words_begin[];
extern const unsigned char orvi_lattice_words_end[];
extern const unsigned char orvi_lattice_matrix_begin[];
extern const unsigned char orvi_lattice_matrix_end[];
}

namespace orvi {

namespace {

// The end label comes right after the included file, so the difference is the file's length in
// bytes.
EmbeddedBlob Blob(const unsigned char* begin, const unsigned char* end) {
  return {begin, static_cast<std::size_t>(end - begin)};
}

}  // namespace

EmbeddedBlob SmallReadingTableBlob() {
  return Blob(orvi_small_table_begin, orvi_small_table_end);
}

EmbeddedBlob LargeReadingTableBlob() {
  return Blob(orvi_large_table_begin, orvi_large_table_end);
}

EmbeddedBlob KanjiReadingTableBlob() {
  return Blob(orvi_kanji_table_begin, orvi_kanji_table_end);
}

EmbeddedBlob SuffixReadingTableBlob() {
  return Blob(orvi_suffix_table_begin, orvi_suffix_table_end);
}

EmbeddedBlob ConjugationTableBlob() {
  return Blob(orvi_conjugation_table_begin, orvi_conjugation_table_end);
}

EmbeddedBlob LatticeWordsBlob() { return Blob(orvi_lattice_words_begin, orvi_lattice_words_end); }

EmbeddedBlob LatticeMatrixBlob() {
  return Blob(orvi_lattice_matrix_begin, orvi_lattice_matrix_end);
}

}  // namespace orvi
