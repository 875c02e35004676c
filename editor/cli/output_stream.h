#pragma once

// Where orvi-cli's convert and notate write their result: standard output or the output file.

#include <string>
#include <string_view>

#include "common/file_io.h"

namespace orvi::cli {

struct ConvertOptions;

// Writes the result as it is made: UTF-8 on standard output, or with an output path the file
// that the Export dialog saves (FF FE, then UTF-16LE), through common::ReplacingFile: an
// existing file changes only once the whole output is written, links are followed, a device or
// a named pipe (/dev/null, a FIFO) is written where it is, a folder, a write-protected file, a
// loop of links and a dangling link are refused, and an interrupted run leaves no temporary
// file. A failed write (a full disk, a file size limit) is reported by Finish with the
// system's reason.
class OutputStream {
 public:
  OutputStream() = default;
  ~OutputStream();  // removes the temporary file of an unfinished write
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;

  // False with a message when the output cannot be created.
  bool Open(const ConvertOptions& options, std::string& error);
  // Pieces after a failure are dropped; Finish reports the failure.
  void Write(std::u16string_view piece);
  bool Finish(std::string& error);

 private:
  bool Fail(const common::SafeWriteResult& result, std::string& error);

  bool to_file_ = false;
  std::string name_;  // as the user gave it
  common::ReplacingFile file_;
  int stdout_errno_ = 0;  // of the first failed write to standard output
  bool encode_failed_ = false;
  std::string bytes_;
};

}  // namespace orvi::cli
