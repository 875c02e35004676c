#pragma once

// Guesses the code page of a text's bytes for the Select Encoding dialogs and --encoding auto.

#include <optional>
#include <string_view>

#include "common/codepages.h"

namespace common {

// What a text's bytes most likely are.
struct DetectedCodePage {
  CodePage code_page = 0;
  int confidence = 0;  // 1 to 100
};

// Guesses the code page of text bytes by ICU's statistical charset detection (byte patterns
// of the multi-byte encodings, letter frequencies of the single-byte ones). Answers the most
// likely candidate that is one of the installed code pages, or nothing when no candidate fits
// (empty input, binary data, an encoding the list does not offer). Only the first 64 KB are
// looked at.
std::optional<DetectedCodePage> DetectCodePage(std::string_view bytes);

// The installed code page that an ICU charset name stands for; 0 when there is none.
CodePage CodePageOfDetectedCharset(std::string_view name);

}  // namespace common
