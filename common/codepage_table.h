#pragma once

// The code pages the programs offer: each one's number, display name and converter, in the one
// list that every other part of the code-page support looks them up in. codepage_table.cpp
// also defines the listing and naming functions of codepages.h.

#include "common/codepages.h"

namespace common::detail {

struct CodePageEntry {
  CodePage number;
  const char* icu_name;      // nullptr: converted by our own code
  const char16_t* display;  // begins with the number
};

// The entry of a code page the programs offer; null for any other number.
const CodePageEntry* FindEntry(CodePage cp);

}  // namespace common::detail
