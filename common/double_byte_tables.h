#pragma once

// The double-byte code pages (932, 936, 949, 950) by table: every byte and byte pair, and every
// character of the Basic Multilingual Plane, looked up once from ICU and kept for the run, so
// that well-formed text converts in a tight loop with results identical to ICU's.

#include <cstddef>
#include <string>
#include <string_view>

#include "common/codepage_table.h"

namespace common::detail {

class DoubleByteTable;
class DoubleByteEncoder;

// The decoding table of a double-byte code page, built on first use; null for any other code
// page and where ICU cannot give the table.
const DoubleByteTable* DoubleByteTableFor(const CodePageEntry& e);

// Decodes what the table covers at the start of bytes, appending it to out, and answers how
// many bytes that took: all of them, or up to the first zero byte (*nul is then set), or up to
// the first bytes the table does not cover.
std::size_t DecodePrefix(const DoubleByteTable& table, std::string_view bytes,
                         std::u16string& out, bool* nul);
// Decodes the text of bytes (up to the first zero byte) into out; false, with out in any
// state, when the table does not cover it.
bool DecodeAll(const DoubleByteTable& table, std::string_view bytes, std::u16string& out);

// The encoding table of a double-byte code page, built on first use; null for any other code
// page and where ICU gives an output the table cannot hold.
const DoubleByteEncoder* DoubleByteEncoderFor(const CodePageEntry& e);

// Encodes text, which holds no U+0000, and adds the number of "?" substitutions to
// substituted. False, with out in any state, at the first surrogate.
bool EncodeAll(const DoubleByteEncoder& table, std::u16string_view text, std::string& out,
               std::size_t& substituted);

}  // namespace common::detail
