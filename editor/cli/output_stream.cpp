/*
 * Carries the result to standard output or to a replacing file. Open must come first and chooses
 * the target; Write encodes and writes each piece, keeping only the first failure; Finish reports
 * that failure or, for a file, commits it.
 */
#include "editor/cli/output_stream.h"

#include <unistd.h>

#include <csignal>
#include <cstring>

#include "common/codepages.h"
#include "editor/cli/convert_command.h"

namespace orvi::cli {

OutputStream::~OutputStream() = default;  // the file layer removes an unfinished write

bool OutputStream::Fail(const common::SafeWriteResult& result, std::string& error) {
  error = "cannot write " + name_ + ": " + common::WriteFailureReason(result);
  return false;
}

bool OutputStream::Open(const ConvertOptions& options, std::string& error) {
  // A write beyond the file size limit fails with EFBIG and is reported like any other
  // failed write, instead of ending the program.
  ::signal(SIGXFSZ, SIG_IGN);
  to_file_ = !options.output_path.empty();
  if (!to_file_) {
    name_ = "standard output";
    return true;
  }
  name_ = options.output_path;
  const common::SafeWriteResult opened = file_.Open(options.output_path);
  if (!opened.ok()) return Fail(opened, error);
  // The UTF-16LE signature goes in ahead of every piece.
  file_.Write("\xFF\xFE");
  return true;
}

void OutputStream::Write(std::u16string_view piece) {
  // Once encoding or a write to standard output has failed, later pieces are dropped so that
  // Finish reports the first fault.
  if (stdout_errno_ != 0 || encode_failed_ || piece.empty()) return;
  // bytes_ is reused for each piece, so its storage is not allocated anew for every block.
  if (!common::EncodeText(to_file_ ? common::kCodePageUtf16Le : common::kCodePageUtf8, piece,
                          bytes_)) {
    encode_failed_ = true;
    return;
  }
  if (to_file_) {
    file_.Write(bytes_);
  } else {
    stdout_errno_ = common::WriteAll(STDOUT_FILENO, bytes_);
  }
}

bool OutputStream::Finish(std::string& error) {
  if (encode_failed_) {
    error = "cannot encode the output as UTF-8";
    return false;
  }
  if (!to_file_) {
    if (stdout_errno_ == 0) return true;
    error = "cannot write " + name_ + ": " + std::strerror(stdout_errno_);
    return false;
  }
  // Only the commit replaces the target file; until then the earlier content stays.
  const common::SafeWriteResult committed = file_.Commit();
  return committed.ok() || Fail(committed, error);
}

}  // namespace orvi::cli
