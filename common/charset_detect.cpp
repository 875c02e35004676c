/*
 * Maps ICU's statistical charset guess onto one of the programs' code pages. DetectCodePage gives
 * an ICU detector at most the first 64 KB, walks the matches it returns (ICU orders them by
 * falling confidence) and answers the first one whose name CodePageOfDetectedCharset turns into an
 * installed code page. That mapping is a fixed table checked against IsCodePageAvailable, so a
 * charset whose code page cannot be converted here answers 0, and the walk moves on to the next
 * match.
 */
#include "common/charset_detect.h"

#include <unicode/ucsdet.h>

#include <algorithm>
#include <memory>

namespace common {

CodePage CodePageOfDetectedCharset(std::string_view name) {
  struct Name {
    const char* icu;
    CodePage cp;
  };
  // The detector's names; GB18030 stands for all GB text, whose usual code page is GBK.
  static constexpr Name kNames[] = {
      {"UTF-8", 65001},       {"UTF-16LE", 1200},      {"UTF-16BE", 1201},
      {"Shift_JIS", 932},     {"EUC-JP", 20932},       {"ISO-2022-JP", 50220},
      {"GB18030", 936},       {"Big5", 950},           {"EUC-KR", 949},
      {"KOI8-R", 20866},      {"ISO-8859-1", 28591},   {"ISO-8859-2", 28592},
      {"ISO-8859-5", 28595},  {"ISO-8859-6", 28596},   {"ISO-8859-7", 28597},
      {"ISO-8859-8", 28598},  {"ISO-8859-8-I", 28598}, {"ISO-8859-9", 28599},
      {"windows-1250", 1250}, {"windows-1251", 1251},  {"windows-1252", 1252},
      {"windows-1253", 1253}, {"windows-1254", 1254},  {"windows-1255", 1255},
      {"windows-1256", 1256},
  };
  for (const Name& n : kNames) {
    // The first name that matches decides. An unavailable code page answers 0 rather than
    // searching on. Two names may share a number: "ISO-8859-8" and "ISO-8859-8-I" both give 28598.
    if (name == n.icu) return IsCodePageAvailable(n.cp) ? n.cp : 0;
  }
  return 0;
}

std::optional<DetectedCodePage> DetectCodePage(std::string_view bytes) {
  if (bytes.empty()) return std::nullopt;
  constexpr std::size_t kLookedAt = 64 * 1024;
  // The cap bounds detection time and keeps the length that is cast to int32_t below well within
  // range.
  bytes = bytes.substr(0, std::min(bytes.size(), kLookedAt));
  UErrorCode err = U_ZERO_ERROR;
  // The detector is closed on every return path, including the early failures.
  std::unique_ptr<UCharsetDetector, decltype(&ucsdet_close)> detector(ucsdet_open(&err),
                                                                       &ucsdet_close);
  if (U_FAILURE(err)) return std::nullopt;
  ucsdet_setText(detector.get(), bytes.data(), static_cast<int32_t>(bytes.size()), &err);
  int32_t count = 0;
  // A failure in ucsdet_setText leaves err set, and the ICU call that follows then does nothing,
  // so this one check covers both calls.
  const UCharsetMatch** matches = ucsdet_detectAll(detector.get(), &count, &err);
  if (U_FAILURE(err) || matches == nullptr) return std::nullopt;
  for (int32_t i = 0; i < count; ++i) {
    // Each match gets its own error code, so one unreadable match is skipped rather than ending
    // the walk.
    UErrorCode e = U_ZERO_ERROR;
    const char* name = ucsdet_getName(matches[i], &e);
    const int32_t confidence = ucsdet_getConfidence(matches[i], &e);
    if (U_FAILURE(e) || name == nullptr || confidence <= 0) continue;
    const CodePage cp = CodePageOfDetectedCharset(name);
    if (cp != 0) return DetectedCodePage{cp, confidence};
  }
  return std::nullopt;
}

}  // namespace common
