#pragma once

// The tokenizer of HTML and BBS ruby markup that the editor's parser and the converter's tag
// step share: token codes, bracket settings and the scanner itself.

#include <cstdint>
#include <optional>
#include <string_view>

#include "common/tag_type.h"

namespace common {

// Token codes delivered by TagScanner. They are 16-bit values compared unsigned.
using TokenCode = std::uint16_t;
inline constexpr TokenCode TokEnd = 1;
inline constexpr TokenCode TokBreak = 10000;
inline constexpr TokenCode TokGroupOpen = 20000;
inline constexpr TokenCode TokBaseOpen = 20001;
inline constexpr TokenCode TokReadingOpen = 20002;
inline constexpr TokenCode TokGroupClose = 30000;
inline constexpr TokenCode TokBaseClose = 30001;
inline constexpr TokenCode TokReadingClose = 30002;
inline constexpr TokenCode TokOtherTag = 40000;

// The two scanner configurations. The editor recognises any tag (unknown ones as TokOtherTag)
// and keeps reading after an opening character until the closing one, within one line and up
// to the next opening character; with angle brackets the name must begin with a letter (or
// "/" and a letter, "!" or "?"), so that "a <3 b" or "x < y" stays text. The converter knows
// only the seven ruby and break tags and delivers everything else as text.
enum class ScannerConfig { Editor, Converter };

// Bracket setting: 0 = angle brackets (HTML), 1 = square brackets (BBS); any other value means
// that no character starts a tag.
inline constexpr int kAngleBrackets = 0;
inline constexpr int kSquareBrackets = 1;
inline constexpr int kNoTagBrackets = -1;

// The bracket setting that reads a dialect's tags; brackets and no dialect have no tags.
constexpr int BracketSettingOf(std::optional<MarkupDialect> dialect) {
  if (dialect == MarkupDialect::Html) return kAngleBrackets;
  if (dialect == MarkupDialect::Bbs) return kSquareBrackets;
  return kNoTagBrackets;
}

// Attributes of an HTML ruby tag begin after the blank that follows its name and run to the
// next ">" outside quotes. Answers the index of that ">" for attributes that begin at
// text[from], or npos when there is none within kMaxAttributeLength code units or a "<"
// outside quotes comes first.
inline constexpr std::size_t kMaxAttributeLength = 1024;
std::size_t AttributesEnd(std::u16string_view text, std::size_t from);
bool IsAttributeBlank(char16_t c);

// Table-driven tokenizer for the HTML and BBS ruby dialects.
//
// Callers call Next once to load the first item and again each time they consume the current
// one; Next returns true for a tag token (TokEnd included) and false for a text character, and
// the item is then available as value(). Characters come out in input order; a character run
// that turns out not to be a tag is delivered as text exactly as read.
//
// The pending items of one read are always a contiguous run of input characters, optionally
// followed by one token, so they are kept as an index range: tags and runs of any length are
// handled without a size limit and without allocation.
//
// With angle brackets, the ruby tags (ruby, rb, rt and their closing tags) may carry
// attributes: after the tag name, a blank begins attributes that run to the next ">" outside
// quotes, and the tag is delivered as the ruby tag it names, as in <ruby class="x"> or
// <rt lang="ja">. Attributes that do not end in a ">" (see AttributesEnd) are no attributes:
// the characters are then read by the tables as usual.
class TagScanner {
 public:
  explicit TagScanner(ScannerConfig config) : config_(config) {}

  void set_bracket_setting(int setting) { bracket_setting_ = setting; }
  int bracket_setting() const { return bracket_setting_; }

  // Starts scanning text, which the caller keeps alive and unchanged until the scan is over.
  // In the editor configuration an empty text is refused (returns false).
  bool Start(std::u16string_view text);

  bool Next();

  std::uint16_t value() const { return value_; }
  bool is_tag() const { return is_tag_; }

  // Where the current item stands in the input: [item_begin, item_end). A text character
  // takes one code unit; a tag runs from its opening to its closing character; TokEnd is
  // empty at the end of the input.
  std::size_t item_begin() const { return item_begin_; }
  std::size_t item_end() const { return item_end_; }

 private:
  bool DeliverPending();
  // Holds the text run_begin..tag_begin, then the tag token from tag_begin up to the position.
  void HoldTag(std::size_t run_begin, std::size_t tag_begin, TokenCode token);

  ScannerConfig config_;
  int bracket_setting_ = kAngleBrackets;
  std::u16string_view text_;
  std::size_t position_ = 0;
  // Pending items: text characters text_[pending_begin_, pending_end_), then the token if
  // pending_token_ is non-zero.
  std::size_t pending_begin_ = 0;
  std::size_t pending_end_ = 0;
  TokenCode pending_token_ = 0;
  std::size_t token_begin_ = 0;
  std::size_t token_end_ = 0;
  std::uint16_t value_ = 0;
  std::size_t item_begin_ = 0;
  std::size_t item_end_ = 0;
  bool is_tag_ = false;
};

}  // namespace common
