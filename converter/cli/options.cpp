/*
 * Turns quenlite-cli's argument list into the batch's Settings and Selection. ParseCommandLine
 * reads the arguments once: plain switches come from a table, value options read "--name=value" or
 * the next argument, and word options are matched by PickWord against small constexpr tables.
 * Checks that involve several options run only after the whole line is read, so their order on the
 * line does not matter. Last, the sources decide between directory and file mode, and the folders
 * and names of the Selection are filled in.
 */
#include "converter/cli/options.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

namespace quenlite::cli {

namespace {

// Returned as it is by UsageText and parsed by nothing, so a change to the options below has to be
// made here by hand as well.
constexpr const char kUsage[] =
    "Usage: quenlite-cli [OPTION]... SOURCE...      (files, or exactly one folder)\n"
    "\n"
    "Converts lyric files: reads each file whole, decodes it from the source code page (or by\n"
    "its UTF-16 signature), optionally maps its characters, converts its ruby tags or its lyric\n"
    "format, encodes it in the destination code page and writes it under a generated name.\n"
    "Several source files must lie in one folder. A single folder converts every file in it\n"
    "(and in its subfolders) whatever its extension; names beginning with \".\" are skipped.\n"
    "Files are taken in name order.\n"
    "\n"
    "  -d, --dest PATH          destination folder; with one source file, a path that is not an\n"
    "                           existing folder and does not end in \"/\" names the destination\n"
    "                           file. Default in file mode: the source file's folder. Required in\n"
    "                           directory mode, where the subfolders are mirrored below PATH.\n"
    "  --no-recursive           directory mode: ignore subfolders\n"
    "  --from-cp CP, --to-cp CP\n"
    "                           code pages (default 932 and 936): a number of the list, or\n"
    "                           utf-8, utf-16le, utf-16be, shift_jis, gbk, big5\n"
    "  --no-content-conversion  both code pages become the ANSI code page (that of the user's\n"
    "                           locale); --from-cp and --to-cp may then be given only together\n"
    "                           with --convert-file-names, and apply to the content as well\n"
    "  --convert-file-names     re-encode destination names (out through the destination code\n"
    "                           page, back in through the source code page)\n"
    "  --format-from auto|kra|lrc, --format-to plain|kra|lrc   (--format-to turns format\n"
    "                           conversion on; destination names ending in .txt, .kra or .lrc\n"
    "                           take the extension of the destination format)\n"
    "  --tags-from auto|html|bbs|brackets, --tags-to none|html|bbs|brackets   (--tags-to turns\n"
    "                           tag conversion on; --format-to and --tags-to exclude each other)\n"
    "  --no-br                  no \"<br>\" at line ends for HTML\n"
    "  --split-album            a name beginning with a parenthesised album name, as in\n"
    "                           \"(Album) 01 Title.txt\", is written into the folder \"Album\"\n"
    "  --no-rename              no \"_quenlite_\" in front of destination names\n"
    "  --no-unicode-check       do not recognise UTF-16 by its signature\n"
    "  --upper | --lower, --traditional | --simplified, --katakana | --hiragana\n"
    "                           map letter case, Chinese characters or kana (in this order)\n"
    "  --exists ask|overwrite|skip|rename   when a destination exists (default: ask on a\n"
    "                           terminal, else skip); rename picks the first free\n"
    "                           \"NAME (2).EXT\", \"NAME (3).EXT\", ...; ask takes o (overwrite),\n"
    "                           s (skip), r (rename, then the new path), O or S (overwrite or\n"
    "                           skip this and every later one), from standard input also when\n"
    "                           that is not a terminal\n"
    "  -q, --quiet              no status log\n"
    "  --list-code-pages        print the code page list, one display name per line\n"
    "  --help                   display this help and exit\n"
    "  --version                output version information and exit\n"
    "\n"
    "Without -q the status log is printed on standard output, one line per step (control\n"
    "characters of names shown as \\n, \\x1b, ...); on a terminal a progress bar is drawn on\n"
    "standard error. Every file is written through a temporary file in its destination\n"
    "folder: a failed write leaves an existing file as it was, a new file never replaces one\n"
    "that appeared meanwhile, and neither a file this run wrote (also through a link) nor a\n"
    "source it has not read yet is replaced by it (the file takes \"NAME (2).EXT\").\n"
    "\n"
    "Exit status: 0 when every file was written or skipped by choice, 1 when any file failed,\n"
    "a source folder could not be read or the status log could not be written, 2 for a usage\n"
    "error.\n";

// stat follows links, so a link to a folder counts as a folder. Any failure, such as a path that
// does not exist, gives false, which makes such a source count as a file.
bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Works byte by byte; the unsigned char parameter keeps bytes above 0x7F from reaching
// std::tolower as negative values.
std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Names are matched without regard to case and returned without an availability check; anything
// else must be a decimal number of an available code page. For example "UTF-8" gives 65001, and
// "00932" gives 932 when 932 is available.
std::optional<common::CodePage> ParseCodePage(std::string_view value) {
  const std::string key = Lower(value);
  struct Named {
    const char* name;
    common::CodePage cp;
  };
  static constexpr Named kNames[] = {
      {"utf-8", 65001}, {"utf-16le", 1200}, {"utf-16be", 1201},
      {"shift_jis", 932}, {"gbk", 936},      {"big5", 950},
  };
  for (const Named& n : kNames) {
    if (key == n.name) return n.cp;
  }
  // Nine digits at most keep the number below 999999999, so strtoul cannot overflow and the cast
  // to CodePage loses nothing; "1e3", "-1" and ten-digit numbers are rejected here.
  if (key.empty() || key.size() > 9 ||
      !std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isdigit(c); })) {
    return std::nullopt;
  }
  const auto cp = static_cast<common::CodePage>(std::strtoul(key.c_str(), nullptr, 10));
  if (!common::IsCodePageAvailable(cp)) return std::nullopt;
  return cp;
}

// Splits a path into its folder (ending with "/", "./" when the path has none) and its name.
void SplitPath(const std::string& path, std::string& folder, std::string& name) {
  // For example "a/b.txt" gives "a/" and "b.txt", "/x" gives "/" and "x", and "dir/" gives "dir/"
  // with an empty name, which the file-mode loop rejects.
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    folder = "./";
    name = path;
  } else {
    folder = path.substr(0, slash + 1);
    name = path.substr(slash + 1);
  }
}

// Adds a trailing slash only when none is there: "out" becomes "out/", and "out/" stays as it is.
std::string AsFolder(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

// The words an option takes, each with the value it stands for.
template <typename T>
using Word = std::pair<std::string_view, T>;
// A span, so fixed-size constexpr arrays of any length can be passed where a Words is expected.
template <typename T>
using Words = std::span<const Word<T>>;

// Sets out to the value of the word v names among choices. For any other word, error says
// "OPTION takes A, B or C" and the answer is false.
template <typename T>
bool PickWord(const std::string& option, const std::string& v,
              std::type_identity_t<Words<T>> choices, T& out, std::string& error) {
  // The match is exact and case-sensitive: "Skip" is not "skip". T is deduced from out alone
  // (type_identity_t blocks deduction from choices), which lets a plain array convert to the span.
  for (const auto& [word, choice] : choices) {
    if (v == word) {
      out = choice;
      return true;
    }
  }
  // The list is joined with ", " and a final " or ". For four words, n=1 and n=2 add ", " and n=3
  // adds " or ", giving "--exists takes ask, overwrite, skip or rename". Two words give "A or B".
  error = option + " takes ";
  std::size_t n = 0;
  for (const auto& choice : choices) {
    if (n > 0) error += n + 1 == choices.size() ? " or " : ", ";
    error += choice.first;
    ++n;
  }
  return false;
}

// The words of the options that take one.
constexpr Word<FormatSource> kFormatFromWords[] = {
    {"auto", FormatSource::AutoDetect}, {"kra", FormatSource::Kra}, {"lrc", FormatSource::Lrc}};
constexpr Word<FormatDestination> kFormatToWords[] = {{"plain", FormatDestination::PlainText},
                                                      {"kra", FormatDestination::Kra},
                                                      {"lrc", FormatDestination::Lrc}};
// The tag types; the source's first word detects it, the destination's first writes no tags.
constexpr Word<std::optional<common::MarkupDialect>> kTagsFromWords[] = {
    {"auto", std::nullopt},
    {"html", common::MarkupDialect::Html},
    {"bbs", common::MarkupDialect::Bbs},
    {"brackets", common::MarkupDialect::Brackets}};
// "none" maps to no dialect; the loop still records that --tags-to was given, so tag conversion is
// turned on.
constexpr Word<std::optional<common::MarkupDialect>> kTagsToWords[] = {
    {"none", std::nullopt},
    {"html", common::MarkupDialect::Html},
    {"bbs", common::MarkupDialect::Bbs},
    {"brackets", common::MarkupDialect::Brackets}};
constexpr Word<ExistsPolicy> kExistsWords[] = {{"ask", ExistsPolicy::Ask},
                                               {"overwrite", ExistsPolicy::Overwrite},
                                               {"skip", ExistsPolicy::Skip},
                                               {"rename", ExistsPolicy::Rename}};

}  // namespace

const char* UsageText() { return kUsage; }

bool ParseCommandLine(const std::vector<std::string>& args, common::CodePage ansi_code_page,
                      CliOptions& options, std::string& error) {
  // Options write straight into options.settings, so any field no option sets keeps its value from
  // Settings' defaults.
  Settings& s = options.settings;
  std::vector<std::string> sources;
  // Held back until the loop ends, so that absent and given can be told apart. The value is
  // checked for emptiness only, not for existence.
  std::optional<std::string> dest;
  // Applied after SetContentConversion below, so an explicit code page wins over the ANSI code
  // page that --no-content-conversion selects.
  std::optional<common::CodePage> from_cp;
  std::optional<common::CodePage> to_cp;
  // Recorded rather than acted on, so the checks that involve several options see the whole line
  // whatever the order.
  bool no_content = false;
  bool format_to = false;
  bool tags_to = false;
  // Each pair of mappings allows one of its two flags.
  const char* case_flag = nullptr;
  // Each slot keeps the first flag seen of its pair. Repeating that same flag is accepted, but the
  // other flag of the pair fails.
  const char* chinese_flag = nullptr;
  const char* kana_flag = nullptr;

  // The options that take no value and set one switch.
  struct Switch {
    std::string_view name;
    bool* target;
    bool value;
  };
  // Each entry stores its value on the target, so the "--no-..." entries clear a setting. A
  // repeated switch simply stores the same value again.
  const Switch switches[] = {
      {"--help", &options.help, true},
      {"-h", &options.help, true},
      {"--version", &options.version, true},
      {"--no-recursive", &s.recursive_subdirectories, false},
      {"--no-content-conversion", &no_content, true},
      {"--convert-file-names", &s.encoding_conversion_with_file_name, true},
      {"--no-br", &s.add_break_at_line_ends, false},
      {"--split-album", &s.split_album_name, true},
      {"--no-rename", &s.auto_rename, false},
      {"--no-unicode-check", &s.force_unicode_check, false},
      {"-q", &options.quiet, true},
      {"--quiet", &options.quiet, true},
      {"--list-code-pages", &options.list_code_pages, true},
  };
  // A linear search of the table; it returns a pointer into switches, or null for an argument that
  // is not a switch.
  const auto find_switch = [&switches](std::string_view name) -> const Switch* {
    for (const Switch& sw : switches) {
      if (sw.name == name) return &sw;
    }
    return nullptr;
  };

  // Once "--" is seen, every later argument is a source, even one beginning with "-".
  bool options_end = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    // An empty argument and a lone "-" are sources, not options; the empty one later fails as "not
    // a file".
    if (options_end || arg.empty() || arg[0] != '-' || arg == "-") {
      sources.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_end = true;
      continue;
    }
    // "--name=value" is accepted for every option that takes a value.
    std::optional<std::string> inline_value;
    // Only long options are split, at the first '=': "--dest=a=b" gives "--dest" with "a=b", while
    // "-d=x" stays whole and is an unknown option. A switch written with '=' is refused by flag().
    if (arg.rfind("--", 0) == 0) {
      const std::size_t eq = arg.find('=');
      if (eq != std::string::npos) {
        inline_value = arg.substr(eq + 1);
        arg.resize(eq);
      }
    }
    // An inline value is used even when empty ("--dest=" then fails as an empty destination).
    // Otherwise the next argument is consumed and i advances past it, so "-d --quiet" takes
    // "--quiet" as the destination.
    auto value = [&](std::string& out) {
      if (inline_value) {
        out = *inline_value;
        return true;
      }
      if (i + 1 >= args.size()) {
        error = "option " + arg + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    auto flag = [&]() {
      if (inline_value) {
        error = "option " + arg + " takes no value";
        return false;
      }
      return true;
    };
    // Compares the texts, so the same flag given twice passes; the error names the earlier flag
    // first.
    auto pair = [&](const char*& slot, const char* name) {
      if (slot != nullptr && std::string_view(slot) != name) {
        error = std::string("options ") + slot + " and " + name + " exclude each other";
        return false;
      }
      slot = name;
      return true;
    };
    std::string v;

    // Switches are tried before the named options, so a name in the table never reaches the
    // branches below.
    if (const Switch* sw = find_switch(arg)) {
      if (!flag()) return false;
      *sw->target = sw->value;
    } else if (arg == "-d" || arg == "--dest") {
      if (!value(v)) return false;
      if (v.empty()) {
        error = "empty destination";
        return false;
      }
      dest = v;
    } else if (arg == "--from-cp" || arg == "--to-cp") {
      if (!value(v)) return false;
      const std::optional<common::CodePage> cp = ParseCodePage(v);
      if (!cp) {
        error = "unknown code page \"" + v + "\" (see --list-code-pages)";
        return false;
      }
      (arg == "--from-cp" ? from_cp : to_cp) = cp;
    } else if (arg == "--format-from") {
      // On an unknown word, PickWord leaves the setting unchanged and fills in error.
      if (!value(v) || !PickWord(arg, v, kFormatFromWords, s.source_format, error)) return false;
    } else if (arg == "--format-to") {
      if (!value(v) || !PickWord(arg, v, kFormatToWords, s.destination_format, error)) {
        return false;
      }
      format_to = true;
    } else if (arg == "--tags-from" || arg == "--tags-to") {
      const bool to = arg == "--tags-to";
      std::optional<common::MarkupDialect> type;
      using TagWords = Words<std::optional<common::MarkupDialect>>;
      // Both tables are spans of the same type, so one PickWord call serves both options; only the
      // meaning of the first word differs.
      const TagWords words = to ? TagWords(kTagsToWords) : TagWords(kTagsFromWords);
      if (!value(v) || !PickWord(arg, v, words, type, error)) return false;
      if (to) {
        s.destination_tag_type = type;
        tags_to = true;
      } else {
        s.source_tag_type = type;
      }
    } else if (arg == "--upper" || arg == "--lower") {
      if (!flag() || !pair(case_flag, arg == "--upper" ? "--upper" : "--lower")) return false;
      (arg == "--upper" ? s.advanced.upper_case : s.advanced.lower_case) = true;
    } else if (arg == "--traditional" || arg == "--simplified") {
      if (!flag() ||
          !pair(chinese_flag, arg == "--traditional" ? "--traditional" : "--simplified")) {
        return false;
      }
      (arg == "--traditional" ? s.advanced.to_traditional : s.advanced.to_simplified) = true;
    } else if (arg == "--katakana" || arg == "--hiragana") {
      if (!flag() || !pair(kana_flag, arg == "--katakana" ? "--katakana" : "--hiragana")) {
        return false;
      }
      (arg == "--katakana" ? s.advanced.to_katakana : s.advanced.to_hiragana) = true;
    } else if (arg == "--exists") {
      if (!value(v) || !PickWord(arg, v, kExistsWords, options.exists, error)) return false;
      options.exists_given = true;
    } else {
      error = "unknown option " + arg;
      return false;
    }
  }

  // Help, version and the code page list skip every later check, even a missing source. An error
  // already found in the loop still fails the parse.
  if (options.help || options.version || options.list_code_pages) return true;

  // Checked only here, so the error does not depend on which of the two came first.
  if (format_to && tags_to) {
    error = "--format-to and --tags-to exclude each other";
    return false;
  }
  if (format_to) s.SetFormatConversion(true);
  if (tags_to) s.SetTagTypeConversion(true);

  if (no_content) {
    // With content conversion off, explicit code pages are refused unless file names are
    // converted.
    if ((from_cp || to_cp) && !s.encoding_conversion_with_file_name) {
      error = "--from-cp and --to-cp need --convert-file-names when content conversion is off";
      return false;
    }
    s.SetContentConversion(false, ansi_code_page);
  }
  if (from_cp) s.source_code_page = *from_cp;
  if (to_cp) s.destination_code_page = *to_cp;

  if (sources.empty()) {
    error = "missing source";
    return false;
  }
  Selection& sel = options.selection;
  // A single folder among the sources selects directory mode, and the next check then requires it
  // to be the only source.
  const bool directory = std::any_of(sources.begin(), sources.end(), IsFolder);
  if (directory) {
    if (sources.size() != 1) {
      error = "a source folder must be the only source";
      return false;
    }
    if (!dest) {
      error = "a source folder needs --dest";
      return false;
    }
    s.source_mode = SourceMode::Directory;
    // Both paths gain a trailing slash, so later code can join a folder and a name directly.
    sel.source_folder = FromFileSystemName(AsFolder(sources[0]));
    sel.destination_folder = FromFileSystemName(AsFolder(*dest));
    return true;
  }

  s.source_mode = SourceMode::Files;
  std::string folder;
  for (const std::string& source : sources) {
    std::string source_folder, name;
    SplitPath(source, source_folder, name);
    // Only a path ending in "/" leaves an empty name. A name that does not exist is accepted here,
    // and loading it fails later.
    if (name.empty()) {
      error = "not a file: " + source;
      return false;
    }
    // The folders are compared as text: "x" and "./x" share "./", but "a/x" and "./a/x" differ and
    // are refused.
    if (folder.empty()) {
      folder = source_folder;
    } else if (source_folder != folder) {
      error = "source files must lie in one folder";
      return false;
    }
    sel.source_names.push_back(FromFileSystemName(name));
  }
  sel.source_folder = FromFileSystemName(folder);

  if (!dest) {
    sel.destination_folder = sel.source_folder;
  } else if (sources.size() == 1 && dest->back() != '/' && !IsFolder(*dest)) {
    std::string dest_folder, dest_name;
    SplitPath(*dest, dest_folder, dest_name);
    sel.destination_folder = FromFileSystemName(dest_folder);
    sel.destination_file_name = FromFileSystemName(dest_name);
  } else {
    sel.destination_folder = FromFileSystemName(AsFolder(*dest));
  }
  // A single source without a named destination file gets its generated name now, from the
  // settings as they stand after every option above.
  if (sel.source_names.size() == 1 && sel.destination_file_name.empty()) {
    sel.destination_file_name = MakeDestName(s, sel.source_names[0]);
  }
  return true;
}

}  // namespace quenlite::cli
