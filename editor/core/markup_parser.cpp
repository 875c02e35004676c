#include "editor/core/markup_parser.h"

#include <iterator>

#include "common/kanji.h"
#include "common/tag_scanner.h"

namespace orvi {
namespace {

using common::TokenCode;

// The named character references that HTML text is written with; others stay as written.
struct NamedReference {
  std::u16string_view name;
  char16_t character;
};
constexpr NamedReference kNamedReferences[] = {
    {u"amp", u'&'},  {u"lt", u'<'},    {u"gt", u'>'},
    {u"quot", u'"'}, {u"apos", u'\''}, {u"nbsp", u'\u00A0'},
};

// The character a numeric reference names, when it is one that text may hold: no control
// character (a line end in the text is a real one, never a reference), no surrogate.
bool IsReferableCharacter(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
  if (c >= 0xD800 && c <= 0xDFFF) return false;
  return c <= 0x10FFFF;
}

// Reads the character reference that begins at run[0] ("&"). Answers its length, or 0 when
// no reference we decode begins there; `c` is the character.
std::size_t ReadReference(std::u16string_view run, char32_t& c) {
  const std::size_t semicolon = run.find(u';', 1);
  if (semicolon == std::u16string_view::npos) return 0;
  const std::u16string_view body = run.substr(1, semicolon - 1);
  if (body.empty()) return 0;
  if (body[0] != u'#') {
    for (const NamedReference& r : kNamedReferences) {
      if (body == r.name) {
        c = r.character;
        return semicolon + 1;
      }
    }
    return 0;
  }
  const bool hex = body.size() > 1 && (body[1] == u'x' || body[1] == u'X');
  const std::u16string_view digits = body.substr(hex ? 2 : 1);
  if (digits.empty()) return 0;
  char32_t value = 0;
  for (char16_t d : digits) {
    unsigned digit = 0;
    if (d >= u'0' && d <= u'9') {
      digit = d - u'0';
    } else if (hex && d >= u'a' && d <= u'f') {
      digit = d - u'a' + 10;
    } else if (hex && d >= u'A' && d <= u'F') {
      digit = d - u'A' + 10;
    } else {
      return 0;
    }
    value = value * (hex ? 16 : 10) + digit;
    if (value > 0x10FFFF) return 0;
  }
  if (!IsReferableCharacter(value)) return 0;
  c = value;
  return semicolon + 1;
}

// Appends a run of HTML text with its character references replaced by the characters they
// stand for. An "&" that begins no reference we know stays as written.
void AppendDecoded(std::u16string& out, std::u16string_view run) {
  while (!run.empty()) {
    const std::size_t amp = run.find(u'&');
    out.append(run.substr(0, amp));
    if (amp == std::u16string_view::npos) return;
    run.remove_prefix(amp);
    // The longest reference decoded, "&#x10FFFF;", has ten characters (leading zeros
    // aside): looking no further keeps the decoding linear.
    char32_t c = 0;
    const std::size_t length = ReadReference(run.substr(0, 16), c);
    if (length == 0) {
      out.push_back(u'&');
      run.remove_prefix(1);
    } else if (c > 0xFFFF) {
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
      run.remove_prefix(length);
    } else {
      out.push_back(static_cast<char16_t>(c));
      run.remove_prefix(length);
    }
  }
}

// Reads one text in the HTML or BBS dialect with the editor's scanner configuration.
//
// The scanner tells where each item stands in the input, so a piece that does not parse can
// be copied back exactly as it was written.
class TagParser {
 public:
  TagParser(std::u16string_view text, int bracket_setting, AnnotationTarget& list)
      : scanner_(common::ScannerConfig::Editor),
        text_(text),
        bracket_setting_(bracket_setting),
        list_(list) {
    scanner_.set_bracket_setting(bracket_setting);
  }

  std::optional<std::u16string> Run() {
    if (!scanner_.Start(text_)) return std::nullopt;
    out_.reserve(text_.size());
    Advance();
    while (true) {
      if (!scanner_.is_tag()) {
        AppendText(ReadRun());
        continue;
      }
      const TokenCode token = scanner_.value();
      if (token == common::TokEnd) break;
      if (token == common::TokOtherTag && html() && SkipPageElement()) continue;
      if (token == common::TokOtherTag && NamesRubyTag()) {
        // A ruby tag in a form that cannot be read (a value, a slash...) stays as written.
        AppendCounted(CurrentItem());
        Advance();
      } else if (token == common::TokBreak || token == common::TokOtherTag) {
        Advance();
      } else if (token == common::TokGroupOpen) {
        ParseGroup();
      } else {
        // A base, reading or group-close tag outside a group is not markup we can read: it
        // stays in the text as written.
        AppendCounted(CurrentItem());
        Advance();
      }
    }
    return std::move(out_);
  }

 private:
  bool AtTag(TokenCode token) const { return scanner_.is_tag() && scanner_.value() == token; }

  void Advance() { scanner_.Next(); }

  std::size_t ItemBegin() const { return scanner_.item_begin(); }
  std::u16string_view CurrentItem() const {
    return text_.substr(scanner_.item_begin(), scanner_.item_end() - scanner_.item_begin());
  }

  // The name of the current tag, after its opening character and an optional "/", compared
  // without regard to letter case with a lower-case name.
  bool CurrentTagNameIs(std::u16string_view name) const {
    std::u16string_view tag = CurrentItem();
    tag.remove_prefix(1);
    if (!tag.empty() && tag.front() == u'/') tag.remove_prefix(1);
    if (tag.size() <= name.size()) return false;
    for (std::size_t k = 0; k < name.size(); ++k) {
      const char16_t c = tag[k];
      const char16_t lower = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
      if (lower != name[k]) return false;
    }
    const char16_t after = tag[name.size()];
    return !((after >= u'a' && after <= u'z') || (after >= u'A' && after <= u'Z') ||
             (after >= u'0' && after <= u'9'));
  }

  // An other tag that names ruby, rb or rt.
  bool NamesRubyTag() const {
    return CurrentTagNameIs(u"ruby") || CurrentTagNameIs(u"rb") || CurrentTagNameIs(u"rt");
  }

  bool html() const { return bracket_setting_ == common::kAngleBrackets; }

  bool AtClosingTag() const {
    const std::u16string_view tag = CurrentItem();
    return tag.size() > 1 && tag[1] == u'/';
  }

  // Handles the tags of a whole page around the lyric; answers false for any other tag.
  //
  // The content of a head, style, script or title element is not text of the page (a page
  // with a CSS head holds its style rules there), so such an element is dropped whole when
  // its closing tag follows; without one only the tag is dropped, since the text after it may
  // be the lyric. The line end right after such an element and after the body's opening tag,
  // and the one right before the body's closing tag, lay out the page's markup, not the
  // lyric, and are dropped too: an exported page reads back to exactly the exported text.
  bool SkipPageElement() {
    static constexpr std::u16string_view kContentless[] = {u"head", u"style", u"script",
                                                           u"title"};
    if (AtClosingTag()) {
      if (!CurrentTagNameIs(u"body")) return false;
      if (out_.ends_with(u"\n")) {
        out_.pop_back();
        --position_;
        if (out_.ends_with(u"\r")) out_.pop_back();
      }
      Advance();
      return true;
    }
    if (CurrentTagNameIs(u"body")) {
      Advance();
      SkipLineEnd();
      return true;
    }
    for (std::size_t k = 0; k < std::size(kContentless); ++k) {
      const std::u16string_view name = kContentless[k];
      if (!CurrentTagNameIs(name)) continue;
      // Once a search for the closing tag has failed, every later one would fail too: not
      // searching again keeps the parse linear.
      if (unclosed_[k]) return false;
      const common::TagScanner saved = scanner_;
      bool closed = false;
      while (!closed) {
        Advance();
        if (AtTag(common::TokEnd)) break;
        closed = AtTag(common::TokOtherTag) && AtClosingTag() && CurrentTagNameIs(name);
      }
      if (!closed) {
        unclosed_[k] = true;
        scanner_ = saved;
        return false;
      }
      Advance();
      SkipLineEnd();
      return true;
    }
    return false;
  }

  // Passes over a line end (CR LF or LF) that comes next.
  void SkipLineEnd() {
    if (!scanner_.is_tag() && text_[ItemBegin()] == u'\r' && ItemBegin() + 1 < text_.size() &&
        text_[ItemBegin() + 1] == u'\n') {
      Advance();
    }
    if (!scanner_.is_tag() && text_[ItemBegin()] == u'\n') Advance();
  }

  bool AtRpTag() const { return AtTag(common::TokOtherTag) && CurrentTagNameIs(u"rp"); }

  // The text characters from the current item up to the next tag (possibly none). Characters
  // delivered one after another are neighbours in the input, so the run is a slice of it.
  std::u16string_view ReadRun() {
    const std::size_t begin = ItemBegin();
    while (!scanner_.is_tag()) Advance();
    return text_.substr(begin, ItemBegin() - begin);
  }

  void SkipOtherTags() {
    while (AtTag(common::TokOtherTag)) Advance();
  }

  bool Expect(TokenCode token) {
    if (!AtTag(token)) return false;
    Advance();
    return true;
  }

  // Appends plain text, counting every character but CR towards the text offset.
  void AppendCounted(std::u16string_view s) {
    out_.append(s);
    for (char16_t c : s) {
      if (c != u'\r') ++position_;
    }
  }

  // Appends a run of text as it reads: in HTML, character references ("&lt;", "&amp;"...)
  // become the characters they stand for. Markup kept as text is appended as written instead.
  void AppendText(std::u16string_view run) {
    if (bracket_setting_ != common::kAngleBrackets || run.find(u'&') == run.npos) {
      return AppendCounted(run);
    }
    decoded_.clear();
    AppendDecoded(decoded_, run);
    AppendCounted(decoded_);
  }

  // One ruby group, starting at its group-open tag. A group that does not parse is put back
  // into the text as written, from its opening tag up to the item that broke it; parsing
  // resumes at that item.
  //
  // The base is either between base tags (text before the base-open tag is dropped) or, in a
  // group without base tags, all text between the group-open tag and the first rp or reading
  // tag, other tags around it dropped.
  void ParseGroup() {
    const std::size_t group_begin = ItemBegin();
    const std::size_t out_mark = out_.size();
    const std::int32_t position_mark = position_;
    auto keep_as_text = [&] {
      out_.resize(out_mark);
      position_ = position_mark;
      AppendCounted(text_.substr(group_begin, ItemBegin() - group_begin));
    };

    Expect(common::TokGroupOpen);
    const std::u16string_view before_base = ReadRun();  // dropped when base tags follow
    std::int32_t start = position_;
    std::size_t base_begin = out_.size();
    if (Expect(common::TokBaseOpen)) {
      SkipOtherTags();
      start = position_;
      base_begin = out_.size();
      AppendText(ReadRun());
      SkipOtherTags();
      if (!Expect(common::TokBaseClose)) return keep_as_text();
    } else {
      AppendText(before_base);
      while (!scanner_.is_tag() || (AtTag(common::TokOtherTag) && !AtRpTag())) {
        if (scanner_.is_tag()) {
          Advance();
        } else {
          AppendText(ReadRun());
        }
      }
      if (out_.size() == base_begin) return keep_as_text();
    }
    const std::u16string base = out_.substr(base_begin);
    SkipOtherTags();
    ReadRun();  // the opening parenthesis of an rp element
    SkipOtherTags();
    if (!Expect(common::TokReadingOpen)) return keep_as_text();
    SkipOtherTags();
    std::u16string_view reading = ReadRun();
    if (bracket_setting_ == common::kAngleBrackets && reading.find(u'&') != reading.npos) {
      reading_.clear();
      AppendDecoded(reading_, reading);
      reading = reading_;
    }
    if (reading.find_first_of(u"\r\n") != reading.npos) {
      // A reading is one line over its run: breaks in it come from a page's source being
      // wrapped, and go (kept, they would split the reading from its run's line).
      std::u16string joined;
      for (const char16_t c : reading) {
        if (c != u'\r' && c != u'\n') joined.push_back(c);
      }
      reading_ = std::move(joined);
      reading = reading_;
    }
    SkipOtherTags();
    if (!Expect(common::TokReadingClose)) return keep_as_text();
    SkipOtherTags();
    ReadRun();  // the closing parenthesis of an rp element
    SkipOtherTags();
    if (!Expect(common::TokGroupClose)) return keep_as_text();

    if (bracket_setting_ == common::kSquareBrackets && base == u" " && reading == u"\u3000") {
      // The filler group written on BBS lines without annotation: not part of the text.
      out_.resize(out_mark);
      position_ = position_mark;
      return;
    }
    // A base or reading longer than the list's buffers cannot be held: keep the group as text.
    if (!list_.FillBase(base) || reading.size() > RubyList::kReadingCapacity) {
      return keep_as_text();
    }
    if (list_.CanAnnotate(start, position_)) list_.Annotate(start, position_, reading);
    // Otherwise the base stays in the text without an annotation.
  }

  common::TagScanner scanner_;
  std::u16string_view text_;
  int bracket_setting_;
  AnnotationTarget& list_;
  std::u16string out_;
  std::u16string decoded_;  // AppendText's buffer, kept to save allocations
  std::u16string reading_;  // a reading with character references decoded
  std::int32_t position_ = 0;
  bool unclosed_[4] = {};  // per element of SkipPageElement: no closing tag follows
};

bool IsOpeningBracket(char16_t c) { return c == u'(' || c == u'\uFF08'; }
bool IsClosingBracket(char16_t c) { return c == u')' || c == u'\uFF09'; }

constexpr std::size_t kMaxBracketGroup = 40;

// The document's list as a target of the parsers.
class RubyListTarget : public AnnotationTarget {
 public:
  explicit RubyListTarget(RubyList& list) : list_(list) {}
  bool FillBase(std::u16string_view base) override { return list_.FillBase(base); }
  bool CanAnnotate(std::int32_t start, std::int32_t end) const override {
    return list_.CanAnnotate(start, end);
  }
  void Annotate(std::int32_t start, std::int32_t end, std::u16string_view reading) override {
    list_.FillReading(reading);
    list_.Insert(start, end);
  }

 private:
  RubyList& list_;
};

}  // namespace

std::optional<std::u16string> ParseTags(std::u16string_view text,
                                        std::optional<common::MarkupDialect> dialect,
                                        AnnotationTarget& target) {
  return TagParser(text, common::BracketSettingOf(dialect), target).Run();
}

std::optional<std::u16string> ParseTags(std::u16string_view text,
                                        std::optional<common::MarkupDialect> dialect,
                                        RubyList& list) {
  RubyListTarget target(list);
  return ParseTags(text, dialect, target);
}

std::u16string ParseBrackets(std::u16string_view text, RubyList& list) {
  RubyListTarget target(list);
  return ParseBrackets(text, target);
}

std::u16string ParseBrackets(std::u16string_view text, AnnotationTarget& list) {
  std::u16string out;
  out.reserve(text.size());
  bool in_group = false;
  std::size_t group_open = 0;  // input index of the open group's bracket
  std::size_t last_close = 0;  // output length where the last group closed
  std::int32_t carriage_returns = 0;

  // An open group that cannot become an entry goes back into the text as it was written.
  auto write_back = [&](std::size_t end) {
    out.append(text.substr(group_open, end - group_open));
    in_group = false;
  };

  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (IsOpeningBracket(c)) {
      if (in_group) write_back(i);
      in_group = true;
      group_open = i;
    } else if (IsClosingBracket(c)) {
      if (!in_group) {
        out.push_back(c);
        continue;
      }
      const std::u16string_view reading = text.substr(group_open + 1, i - group_open - 1);
      // The base is the kanji run before the bracket, but never reaches back into the
      // previous group's base: the walk stops there, so a line of many groups stays linear.
      std::size_t base_start = out.size();
      while (base_start > last_close && common::IsKanji(out[base_start - 1])) --base_start;
      const auto start = static_cast<std::int32_t>(base_start) - carriage_returns;
      const auto end = static_cast<std::int32_t>(out.size()) - carriage_returns;
      const bool made = reading.size() <= kMaxBracketGroup && base_start < out.size() &&
                        list.FillBase(std::u16string_view(out).substr(base_start)) &&
                        list.CanAnnotate(start, end);
      if (made) {
        list.Annotate(start, end, reading);
      } else {
        write_back(i + 1);
      }
      in_group = false;
      last_close = out.size();
    } else if (c == u'\r' || c == u'\n') {
      if (c == u'\r') ++carriage_returns;
      if (in_group) write_back(i);
      out.push_back(c);
    } else if (!in_group) {
      out.push_back(c);
    }
  }
  if (in_group) write_back(text.size());
  return out;
}

}  // namespace orvi
