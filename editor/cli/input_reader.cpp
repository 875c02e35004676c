#include "editor/cli/input_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/charset_detect.h"

namespace orvi::cli {
namespace {

// Code pages that can hold U+FFFD themselves; for every other one a U+FFFD in the decoded text
// stands for bytes the code page could not decode.
bool CanHoldReplacementCharacter(common::CodePage cp) {
  return cp == common::kCodePageUtf8 || cp == 54936 || cp == 65000 || cp == 12000 ||
         cp == 12001;
}

// The code page guess looks at this many bytes at the start of the input.
constexpr std::size_t kDetectionBytes = 64 * 1024;

}  // namespace

InputReader::InputReader(const ConvertOptions& options, std::size_t block_bytes)
    : options_(options),
      block_bytes_(std::max<std::size_t>(block_bytes, 4)),
      name_(options.input_path.empty() ? std::string("standard input") : options.input_path) {}

InputReader::~InputReader() {
  if (file_ != nullptr && file_ != stdin) std::fclose(file_);
}

bool InputReader::Open(std::string& error) {
  file_ = options_.input_path.empty() ? stdin : std::fopen(options_.input_path.c_str(), "rb");
  if (file_ == nullptr) {
    error = "cannot open " + name_ + ": " + std::strerror(errno);
    return false;
  }
  // A regular file (also as standard input) is read from where it stands to its end, and can
  // be read again from there.
  struct stat st {};
  if (::fstat(::fileno(file_), &st) == 0 && S_ISREG(st.st_mode)) {
    start_ = ::ftello(file_);
    if (start_ >= 0 && st.st_size >= start_) size_ = st.st_size - start_;
  }
  return true;
}

bool InputReader::Rewind(std::string& error) {
  if (!seekable() || ::fseeko(file_, start_, SEEK_SET) != 0) {
    error = "cannot read " + name_ + " again: " + std::strerror(errno);
    return false;
  }
  std::clearerr(file_);
  started_ = eof_ = finished_ = utf16_ = false;
  cp_ = common::kCodePageUtf8;
  decoder_.reset();
  chunk_.clear();
  pending_.clear();
  searched_ = 0;
  bytes_ = units_ = substitute_bytes_ = substitutes_ = 0;
  fault_.clear();
  return true;
}

bool InputReader::Fill(std::size_t want, std::string& error) {
  while (!eof_ && chunk_.size() < want) {
    const std::size_t old = chunk_.size();
    chunk_.resize(want);
    const std::size_t n = std::fread(chunk_.data() + old, 1, want - old, file_);
    chunk_.resize(old + n);
    if (n < want - old) {
      if (std::ferror(file_)) {
        error = "cannot read " + name_ + ": " + std::strerror(errno);
        return false;
      }
      eof_ = true;
    }
  }
  return true;
}

bool InputReader::Start(std::string& error) {
  // Enough of the input to see its signature and, when asked, to guess its code page.
  if (!Fill(std::max(block_bytes_, options_.detect_code_page ? kDetectionBytes : 0), error)) {
    return false;
  }
  const std::string_view head(chunk_);
  const bool le_signature = head.starts_with("\xFF\xFE");
  const bool be_signature = head.starts_with("\xFE\xFF");
  common::CodePage cp = options_.code_page;
  if (options_.detect_code_page && !le_signature && !be_signature && !head.empty()) {
    const auto detected = common::DetectCodePage(head);
    if (!detected) {
      error = "cannot tell the code page of " + name_ + "; give it with --encoding CP";
      return false;
    }
    cp = detected->code_page;
  }
  std::size_t skip = 0;
  if (le_signature || be_signature || cp == common::kCodePageUtf16Le ||
      cp == common::kCodePageUtf16Be) {
    utf16_ = true;
    const bool big_endian = be_signature || (!le_signature && cp == common::kCodePageUtf16Be);
    cp = big_endian ? common::kCodePageUtf16Be : common::kCodePageUtf16Le;
    if (le_signature || be_signature) skip = 2;
    // The length of a file is known at once: an odd one is no UTF-16, whatever it holds.
    if (seekable() && (size_ - static_cast<long long>(skip)) % 2 != 0) {
      error = name_ + " is not UTF-16: it has an odd number of bytes";
      return false;
    }
  } else if (cp == common::kCodePageUtf8 && head.starts_with("\xEF\xBB\xBF")) {
    skip = 3;
  }
  cp_ = cp;
  chunk_.erase(0, skip);
  decoder_ = std::make_unique<common::TextDecoder>(cp);
  return true;
}

bool InputReader::DecodeChunk(std::string& error) {
  const bool last = eof_;
  const std::size_t from = pending_.size();
  if (!utf16_ && chunk_.find('\0') != std::string::npos) {
    error = name_ + " holds a NUL byte: not a text in code page " + std::to_string(cp_);
    return false;
  }
  substitute_bytes_ += static_cast<std::uint64_t>(std::count(chunk_.begin(), chunk_.end(), '\x1A'));
  bytes_ += chunk_.size();
  decoder_->Decode(chunk_, last, pending_);
  chunk_.clear();
  const std::u16string_view added = std::u16string_view(pending_).substr(from);
  units_ += added.size();
  if (utf16_) {
    if (last && bytes_ % 2 != 0) {
      error = name_ + " is not UTF-16: it has an odd number of bytes";
      return false;
    }
    if (decoder_->ended()) {
      fault_ = name_ + " holds a NUL character: not a text";
      return Fault(error);
    }
  } else {
    // Undecodable bytes come out as U+FFFD, or as the substitute control character U+001A in
    // code pages that have no U+FFFD; either means the input is not in this code page. A
    // U+001A stands for a byte 1A only as often as the input has that byte.
    substitutes_ += static_cast<std::uint64_t>(std::count(added.begin(), added.end(), u'\u001A'));
    const bool bad =
        (cp_ == common::kCodePageUtf8 && decoder_->replaced() > 0) ||
        (!CanHoldReplacementCharacter(cp_) &&
         (added.find(u'\uFFFD') != std::u16string_view::npos || substitutes_ > substitute_bytes_)) ||
        (last && bytes_ > 0 && units_ == 0);  // bytes that make no text at all
    if (bad) {
      fault_ = "cannot decode " + name_ + " in code page " + std::to_string(cp_);
      return Fault(error);
    }
  }
  if (last) finished_ = true;
  return true;
}

bool InputReader::Fault(std::string& error) {
  // The rest of the input may hold a fault that the whole input reports first.
  pending_.clear();
  searched_ = 0;
  while (!eof_) {
    chunk_.clear();
    if (!Fill(block_bytes_, error)) return false;
    bytes_ += chunk_.size();
    if (!utf16_ && chunk_.find('\0') != std::string::npos) {
      error = name_ + " holds a NUL byte: not a text in code page " + std::to_string(cp_);
      return false;
    }
  }
  chunk_.clear();
  if (utf16_ && bytes_ % 2 != 0) {
    error = name_ + " is not UTF-16: it has an odd number of bytes";
    return false;
  }
  error = fault_;
  return false;
}

bool InputReader::CutBlock(std::u16string& block) {
  if (pending_.empty()) return false;
  std::size_t cut = pending_.size();
  if (!finished_) {
    // After the last line end; a CR at the very end may be the first half of a CR LF pair.
    // Only the text added since the last search can hold a line end, so a line of any length
    // is searched once.
    const std::u16string_view fresh = std::u16string_view(pending_).substr(searched_);
    std::size_t k = fresh.find_last_of(u"\r\n");
    if (k != std::u16string_view::npos && k + 1 == fresh.size() && fresh[k] == u'\r') {
      k = k == 0 ? std::u16string_view::npos : fresh.find_last_of(u"\r\n", k - 1);
    }
    if (k == std::u16string_view::npos) {
      // A CR at the end is looked at again once the text after it has come.
      searched_ = pending_.size() - (pending_.back() == u'\r' ? 1 : 0);
      return false;
    }
    cut = searched_ + k + 1;
  }
  block = NormaliseLineEnds(std::u16string_view(pending_).substr(0, cut));
  pending_.erase(0, cut);
  searched_ = 0;
  return true;
}

bool InputReader::Next(std::u16string& block, std::string& error) {
  error.clear();
  if (!fault_.empty()) {
    error = fault_;
    return false;
  }
  if (!started_) {
    started_ = true;
    if (!Start(error)) return Stop(error);
  }
  for (;;) {
    if (CutBlock(block)) return true;
    if (finished_) return false;
    if (chunk_.empty() && !Fill(block_bytes_, error)) return Stop(error);
    if (!DecodeChunk(error)) return Stop(error);
  }
}

bool InputReader::Stop(const std::string& error) {
  // Every later call answers the same.
  fault_ = error;
  pending_.clear();
  searched_ = 0;
  return false;
}

}  // namespace orvi::cli
