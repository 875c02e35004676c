#pragma once

// Reading a command's input (a file or standard input) block by block, decoded, for the
// commands that work on texts larger than memory would comfortably hold whole.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "common/text_decoder.h"
#include "editor/cli/convert_command.h"

namespace orvi::cli {

// Reads the input of a command (its file or standard input) as a text in blocks, so that only
// one block is held at a time. The input is UTF-16 when it starts with a signature (FF FE or
// FE FF, which is dropped), otherwise in the options' code page (--encoding auto guesses it
// from the first bytes; a UTF-8 signature is dropped). Blocks come decoded and with CR LF line
// ends; every block but the last ends at a line end, so that neither a CR LF pair nor the bytes
// of one character are ever cut in two, and a line longer than a block makes a longer block.
//
// Input that cannot be read or decoded, or that holds a NUL, ends the reading with the message
// the whole input gives: the input is read on to its end to find out which fault comes first
// (a NUL byte anywhere before bytes the code page cannot decode, an odd length of UTF-16
// before a NUL character).
class InputReader {
 public:
  // About this many bytes are read, and decoded into a block, at a time: small enough that a
  // block's annotations and its output (HTML makes several times as much text) stay small
  // beside the reading tables, large enough that a block costs nothing of its own.
  static constexpr std::size_t kBlockBytes = std::size_t{1} << 17;

  explicit InputReader(const ConvertOptions& options, std::size_t block_bytes = kBlockBytes);
  ~InputReader();
  InputReader(const InputReader&) = delete;
  InputReader& operator=(const InputReader&) = delete;

  // Opens the input; false with a message when it cannot be opened.
  bool Open(std::string& error);
  // The next block into `block`; false at the end of the input, or on a fault, which `error`
  // then describes (it stays empty at the end).
  bool Next(std::u16string& block, std::string& error);
  // A regular file can be read once more from its start, with Rewind.
  bool seekable() const { return size_ >= 0; }
  bool Rewind(std::string& error);
  // The size of a regular file, or 0.
  std::uint64_t file_size() const { return size_ > 0 ? static_cast<std::uint64_t>(size_) : 0; }

 private:
  bool Stop(const std::string& error);
  bool Fill(std::size_t want, std::string& error);
  bool Start(std::string& error);
  bool DecodeChunk(std::string& error);
  bool Fault(std::string& error);
  bool CutBlock(std::u16string& block);

  const ConvertOptions& options_;
  const std::size_t block_bytes_;
  std::string name_;
  std::FILE* file_ = nullptr;
  long long start_ = 0;  // where a regular file was opened
  long long size_ = -1;  // of a regular file, from start_ on

  bool started_ = false;
  bool eof_ = false;       // the whole input is read
  bool finished_ = false;  // ... and decoded
  bool utf16_ = false;
  common::CodePage cp_ = common::kCodePageUtf8;
  std::unique_ptr<common::TextDecoder> decoder_;
  std::string chunk_;          // bytes read and not yet decoded
  std::u16string pending_;     // decoded text not yet handed out
  std::size_t searched_ = 0;   // pending_ holds no line end to cut at before this index
  std::uint64_t bytes_ = 0;    // bytes decoded so far (after a signature)
  std::uint64_t units_ = 0;    // units decoded so far
  std::uint64_t substitute_bytes_ = 0;  // bytes 1A so far
  std::uint64_t substitutes_ = 0;       // U+001A decoded so far
  std::string fault_;          // the first fault found, while the rest is read for an earlier one
};

}  // namespace orvi::cli
