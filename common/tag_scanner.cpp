#include "common/tag_scanner.h"

#include <algorithm>
#include <array>

namespace common {
namespace {

// Character classes, in the column order of the transition tables.
enum CharClass { kOpen, kClose, kSlash, kB, kR, kT, kU, kY, kOther, kClassCount };

constexpr int kAccept = -1;

struct Row {
  int next[kClassCount];
  TokenCode token;
};

// The editor's table: states 0 to 17. State 17 is "inside another tag"; it runs until a
// closing character. An opening character inside a tag shows that what came before was no
// tag: it stays text and a new tag may begin there.
constexpr std::array<Row, 18> kEditorTable{{
    /*  0 none   */ {{1, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
    /*  1 <      */ {{1, -1, 10, 2, 4, 17, 17, 17, 17}, TokOtherTag},
    /*  2 <b     */ {{1, -1, 17, 17, 3, 17, 17, 17, 17}, TokOtherTag},
    /*  3 <br    */ {{1, -1, 17, 17, 17, 17, 17, 17, 17}, TokBreak},
    /*  4 <r     */ {{1, -1, 17, 5, 17, 6, 7, 17, 17}, TokOtherTag},
    /*  5 <rb    */ {{1, -1, 17, 17, 17, 17, 17, 17, 17}, TokBaseOpen},
    /*  6 <rt    */ {{1, -1, 17, 17, 17, 17, 17, 17, 17}, TokReadingOpen},
    /*  7 <ru    */ {{1, -1, 17, 8, 17, 17, 17, 17, 17}, TokOtherTag},
    /*  8 <rub   */ {{1, -1, 17, 17, 17, 17, 17, 9, 17}, TokOtherTag},
    /*  9 <ruby  */ {{1, -1, 17, 17, 17, 17, 17, 17, 17}, TokGroupOpen},
    /* 10 </     */ {{1, -1, 17, 17, 11, 17, 17, 17, 17}, TokOtherTag},
    /* 11 </r    */ {{1, -1, 17, 12, 17, 13, 14, 17, 17}, TokOtherTag},
    /* 12 </rb   */ {{1, -1, 17, 17, 17, 17, 17, 17, 17}, TokBaseClose},
    /* 13 </rt   */ {{1, -1, 17, 17, 17, 17, 17, 17, 17}, TokReadingClose},
    /* 14 </ru   */ {{1, -1, 17, 15, 17, 17, 17, 17, 17}, TokOtherTag},
    /* 15 </rub  */ {{1, -1, 17, 17, 17, 17, 17, 16, 17}, TokOtherTag},
    /* 16 </ruby */ {{1, -1, 17, 17, 17, 17, 17, 17, 17}, TokGroupClose},
    /* 17 other  */ {{1, -1, 17, 17, 17, 17, 17, 17, 17}, TokOtherTag},
}};

// The converter's table is the editor's rows 0 to 16 with "inside another tag" replaced by
// "no tag", and the states that name no complete tag neither accepting nor yielding a token.
constexpr std::array<Row, 17> MakeConverterTable() {
  std::array<Row, 17> table{};
  for (int s = 0; s < 17; ++s) {
    Row row = kEditorTable[s];
    for (int& n : row.next) {
      if (n == 17) n = 0;
    }
    const bool names_a_tag = s == 0 || s == 3 || s == 5 || s == 6 || s == 9 || s == 12 ||
                             s == 13 || s == 16;
    if (!names_a_tag) {
      row.next[kClose] = 0;
      row.token = 0;
    }
    table[s] = row;
  }
  return table;
}
constexpr std::array<Row, 17> kConverterTable = MakeConverterTable();

CharClass Classify(char16_t c, int bracket_setting) {
  switch (c) {
    case u'<': return bracket_setting == kAngleBrackets ? kOpen : kOther;
    case u'>': return bracket_setting == kAngleBrackets ? kClose : kOther;
    case u'[': return bracket_setting == kSquareBrackets ? kOpen : kOther;
    case u']': return bracket_setting == kSquareBrackets ? kClose : kOther;
    case u'/': return kSlash;
    case u'b': case u'B': return kB;
    case u'r': case u'R': return kR;
    case u't': case u'T': return kT;
    case u'u': case u'U': return kU;
    case u'y': case u'Y': return kY;
    default: return kOther;
  }
}

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// The editor reads any tag, so it must tell text that merely contains a bracket from a tag;
// otherwise a "<" in a lyric ("I <3 you") would take everything up to some later ">" with it.
// A tag never runs over a line end, and with angle brackets its name begins with a letter, as
// in HTML: "<" may be followed by a letter, "/" then a letter, "!" (comments, doctype) or "?".
// Answers the state that follows `state` on `c` in place of the table's `next`; state 0 makes
// the characters read so far text.
int EditorGuard(int state, char16_t c, int next, int bracket_setting) {
  if (state == 0 || next == 1) return next;
  if (c == u'\r' || c == u'\n') return 0;
  if (bracket_setting != kAngleBrackets) return next;
  if (state == 1) {
    return IsAsciiLetter(c) || c == u'/' || c == u'!' || c == u'?' ? next : 0;
  }
  if (state == 10) return IsAsciiLetter(c) ? next : 0;  // after "</"
  return next;
}

// The states that have read the whole name of a ruby tag, opening or closing.
bool NamesRubyTag(TokenCode token) {
  return token == TokGroupOpen || token == TokBaseOpen || token == TokReadingOpen ||
         token == TokGroupClose || token == TokBaseClose || token == TokReadingClose;
}

}  // namespace

bool IsAttributeBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f';
}

std::size_t AttributesEnd(std::u16string_view text, std::size_t from) {
  const std::size_t limit = std::min(text.size(), from + kMaxAttributeLength);
  char16_t quote = 0;
  for (std::size_t j = from; j < limit; ++j) {
    const char16_t c = text[j];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == u'"' || c == u'\'') {
      quote = c;
    } else if (c == u'>') {
      return j;
    } else if (c == u'<') {
      return std::u16string_view::npos;
    }
  }
  return std::u16string_view::npos;
}

bool TagScanner::Start(std::u16string_view text) {
  text_ = text;
  position_ = 0;
  pending_begin_ = pending_end_ = 0;
  pending_token_ = 0;
  token_begin_ = token_end_ = 0;
  value_ = 0;
  is_tag_ = false;
  item_begin_ = item_end_ = 0;
  return config_ == ScannerConfig::Converter || !text.empty();
}

bool TagScanner::DeliverPending() {
  if (pending_begin_ < pending_end_) {
    item_begin_ = pending_begin_;
    item_end_ = pending_begin_ + 1;
    value_ = text_[pending_begin_++];
    is_tag_ = false;
    return true;
  }
  if (pending_token_ != 0) {
    item_begin_ = token_begin_;
    item_end_ = token_end_;
    value_ = pending_token_;
    is_tag_ = true;
    pending_token_ = 0;
    return true;
  }
  return false;
}

void TagScanner::HoldTag(std::size_t run_begin, std::size_t tag_begin, TokenCode token) {
  pending_begin_ = run_begin;
  pending_end_ = tag_begin;
  pending_token_ = token;
  token_begin_ = tag_begin;
  token_end_ = position_;
}

bool TagScanner::Next() {
  if (DeliverPending()) return is_tag_;
  if (position_ >= text_.size()) {
    item_begin_ = item_end_ = text_.size();
    value_ = TokEnd;
    is_tag_ = true;
    return true;
  }

  const Row* table = config_ == ScannerConfig::Editor ? kEditorTable.data() : kConverterTable.data();
  // Every read starts in state 0: it only happens once all earlier items are delivered.
  const std::size_t run_begin = position_;
  std::size_t last_tag_start = run_begin;  // index of the character that entered state 1
  int state = 0;
  while (true) {
    const std::size_t index = position_++;
    if (bracket_setting_ == kAngleBrackets && state != 0 && IsAttributeBlank(text_[index]) &&
        NamesRubyTag(table[state].token)) {
      const std::size_t close = AttributesEnd(text_, position_);
      if (close != std::u16string_view::npos) {
        position_ = close + 1;
        HoldTag(run_begin, last_tag_start, table[state].token);
        break;
      }
    }
    int next = table[state].next[Classify(text_[index], bracket_setting_)];
    if (config_ == ScannerConfig::Editor) {
      next = EditorGuard(state, text_[index], next, bracket_setting_);
    }
    if (next == kAccept) {
      // The tag runs from the opening character that began it to this closing character;
      // the characters read before that opening character stay text.
      HoldTag(run_begin, last_tag_start, table[state].token);
      break;
    }
    if (next == 1) last_tag_start = index;
    state = next;
    if (next == 0 || position_ >= text_.size()) {
      pending_begin_ = run_begin;
      pending_end_ = position_;
      pending_token_ = 0;
      break;
    }
  }
  DeliverPending();
  return is_tag_;
}

}  // namespace common
