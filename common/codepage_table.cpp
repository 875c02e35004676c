/*
 * Holds the single table of offered code pages and derives from it what this machine can actually
 * convert. InstalledCodePages filters the table once, by trying to open each ICU converter, and
 * caches the result for the rest of the run. IsCodePageAvailable and CodePageDisplayName search
 * that cached list, so both leave out any code page whose converter fails to open.
 * CodePageOfCharset matches a C library charset name after reducing it to upper-case letters and
 * digits. AnsiCodePage applies it to the locale's LC_CTYPE codeset once and keeps the answer.
 */
#include "common/codepage_table.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "common/icu_codecs.h"

namespace common {

using detail::CodePageEntry;

namespace {

// Every code page the programs offer, in ascending order. 28603 is deliberately absent.
constexpr CodePageEntry kCodePages[] = {
    {437, "ibm-437", u"437  (OEM - United States)"},
    {850, "ibm-850", u"850  (OEM - Multilingual Latin I)"},
    {866, "ibm-866", u"866  (OEM - Russian)"},
    {874, "windows-874", u"874  (ANSI/OEM - Thai)"},
    {932, "windows-932", u"932  (ANSI/OEM - Japanese Shift-JIS)"},
    {936, "windows-936", u"936  (ANSI/OEM - Simplified Chinese GBK)"},
    {949, "windows-949", u"949  (ANSI/OEM - Korean)"},
    {950, "windows-950", u"950  (ANSI/OEM - Traditional Chinese Big5)"},
    {1200, nullptr, u"1200 (Unicode UCS-2 Little-Endian (BMP of ISO 10646))"},
    {1201, nullptr, u"1201 (Unicode UCS-2 Big-Endian)"},
    {1250, "windows-1250", u"1250  (ANSI - Central Europe)"},
    {1251, "windows-1251", u"1251  (ANSI - Cyrillic)"},
    {1252, "windows-1252", u"1252  (ANSI - Latin I)"},
    {1253, "windows-1253", u"1253  (ANSI - Greek)"},
    {1254, "windows-1254", u"1254  (ANSI - Turkish)"},
    {1255, "windows-1255", u"1255  (ANSI - Hebrew)"},
    {1256, "windows-1256", u"1256  (ANSI - Arabic)"},
    {1257, "windows-1257", u"1257  (ANSI - Baltic)"},
    {1258, "windows-1258", u"1258  (ANSI/OEM - Viet Nam)"},
    {20127, "US-ASCII", u"20127  (US-ASCII)"},
    {20866, "KOI8-R", u"20866  (Russian - KOI8-R)"},
    {20932, "EUC-JP", u"20932  (JIS X 0208-1990 & 0212-1990)"},
    {28591, "ISO-8859-1", u"28591  (ISO 8859-1 Latin I)"},
    {28592, "ISO-8859-2", u"28592  (ISO 8859-2 Central Europe)"},
    {28593, "ISO-8859-3", u"28593  (ISO 8859-3 Latin 3)"},
    {28594, "ISO-8859-4", u"28594  (ISO 8859-4 Baltic)"},
    {28595, "ISO-8859-5", u"28595  (ISO 8859-5 Cyrillic)"},
    {28596, "ISO-8859-6", u"28596  (ISO 8859-6 Arabic)"},
    {28597, "ISO-8859-7", u"28597  (ISO 8859-7 Greek)"},
    {28598, "ISO-8859-8", u"28598  (ISO 8859-8 Hebrew: Visual Ordering)"},
    {28599, "ISO-8859-9", u"28599  (ISO 8859-9 Latin 5)"},
    {28605, "ISO-8859-15", u"28605  (ISO 8859-15 Latin 9)"},
    {50220, "ISO-2022-JP", u"50220  (ISO-2022 Japanese with no halfwidth Katakana)"},
    {51932, "EUC-JP", u"51932  (EUC-Japanese)"},
    {51949, "EUC-KR", u"51949  (EUC-Korean)"},
    {54936, "GB18030", u"54936  (GB18030 Simplified Chinese)"},
    {65001, "UTF-8", u"65001  (UTF-8)"},
};

// Entries without an ICU name (1200 and 1201) are converted by the programs' own code, so they
// always count as installed. The others count only when their converter opens; the opened
// converter is only tested, then discarded.
bool CanOpen(const CodePageEntry& e) {
  if (e.icu_name == nullptr) return true;
  return detail::OpenConverter(e) != nullptr;
}

// Keeps only letters and digits, upper-cased, so "Shift_JIS", "shift-jis" and "SJIS" style
// spellings compare equal: "ISO-8859-15" becomes "ISO885915". The unsigned char casts keep isalnum
// and toupper defined for bytes above 0x7F.
std::string UpperAlnum(std::string_view s) {
  std::string r;
  for (char c : s) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      r += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
  }
  return r;
}

}  // namespace

// Finds entries whether or not their converter opens, unlike IsCodePageAvailable; callers that
// need an installed code page must check that separately.
const CodePageEntry* detail::FindEntry(CodePage cp) {
  for (const CodePageEntry& e : kCodePages) {
    if (e.number == cp) return &e;
  }
  return nullptr;
}

const std::vector<CodePageInfo>& InstalledCodePages() {
  // A function-local static is initialised once, thread-safely, on first call. The list keeps the
  // ascending order of kCodePages.
  static const std::vector<CodePageInfo> list = [] {
    std::vector<CodePageInfo> v;
    for (const CodePageEntry& e : kCodePages) {
      if (CanOpen(e)) v.push_back({e.number, e.display});
    }
    return v;
  }();
  return list;
}

bool IsCodePageAvailable(CodePage cp) {
  const auto& list = InstalledCodePages();
  return std::any_of(list.begin(), list.end(), [cp](const CodePageInfo& i) { return i.number == cp; });
}

std::u16string CodePageDisplayName(CodePage cp) {
  for (const CodePageInfo& i : InstalledCodePages()) {
    if (i.number == cp) return i.display_name;
  }
  return {};
}

CodePage CodePageOfCharset(std::string_view charset) {
  // For example, "EUC-KR" becomes "EUCKR", which answers 51949 when that converter opened and
  // 65001 otherwise.
  const std::string key = UpperAlnum(charset);
  struct Alias {
    const char* key;
    CodePage cp;
  };
  static constexpr Alias kAliases[] = {
      {"SHIFTJIS", 932},   {"SJIS", 932},         {"CP932", 932},      {"WINDOWS31J", 932},
      {"GBK", 936},        {"GB2312", 936},       {"CP936", 936},      {"EUCCN", 936},
      {"GB18030", 54936},  {"BIG5", 950},         {"CP950", 950},      {"BIG5HKSCS", 950},
      {"EUCKR", 51949},    {"CP949", 949},        {"UHC", 949},        {"EUCJP", 20932},
      {"TIS620", 874},     {"CP874", 874},        {"KOI8R", 20866},    {"CP437", 437},
      {"CP850", 850},      {"CP866", 866},        {"ISO885915", 28605}, {"ISO88591", 28591},
      {"ISO88592", 28592}, {"ISO88593", 28593},   {"ISO88594", 28594}, {"ISO88595", 28595},
      {"ISO88596", 28596}, {"ISO88597", 28597},   {"ISO88598", 28598}, {"ISO88599", 28599},
  };
  for (const Alias& a : kAliases) {
    // A recognised name whose code page is not installed falls back to UTF-8, never to 0.
    if (key == a.key) return IsCodePageAvailable(a.cp) ? a.cp : kCodePageUtf8;
  }
  // Covers the nine Windows code pages 1250 to 1258 under both spellings: "CP1251" and
  // "windows-1251" (normalised to "WINDOWS1251") both answer 1251.
  for (CodePage cp = 1250; cp <= 1258; ++cp) {
    const std::string n = std::to_string(cp);
    if (key == "CP" + n || key == "WINDOWS" + n) return IsCodePageAvailable(cp) ? cp : kCodePageUtf8;
  }
  // UTF-8, plain ASCII (the C locale; UTF-8 reads it alike and loses nothing on output) and
  // every character set without a code page of ours.
  return kCodePageUtf8;
}

CodePage AnsiCodePage() {
  // Computed on first call only, so a later change of the process locale does not alter the
  // answer.
  static const CodePage cp = [] {
    // An empty locale name takes LC_CTYPE from the environment. If that locale cannot be created,
    // the answer is UTF-8.
    locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (loc == static_cast<locale_t>(nullptr)) return kCodePageUtf8;
    const CodePage result = CodePageOfCharset(nl_langinfo_l(CODESET, loc));
    // The locale is freed only after its codeset string has been used, since that string belongs
    // to the locale.
    freelocale(loc);
    return result;
  }();
  return cp;
}

}  // namespace common
