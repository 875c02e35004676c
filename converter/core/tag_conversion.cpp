#include "converter/core/tag_conversion.h"

#include <new>
#include <string_view>

#include "common/kanji.h"
#include "common/tag_scanner.h"

namespace quenlite {
namespace {

using common::MarkupDialect;
using TagSetting = std::optional<MarkupDialect>;
using common::TagScanner;

constexpr std::u16string_view kHtmlOpen = u"<ruby><rb>";
constexpr std::u16string_view kHtmlMiddle = u"</rb><rp>(</rp><rt>";
constexpr std::u16string_view kHtmlClose = u"</rt><rp>)</rp></ruby>";
constexpr std::u16string_view kBbsOpen = u"[ruby][rb]";
constexpr std::u16string_view kBbsMiddle = u"[/rb][rp]([/rp][rt]";
constexpr std::u16string_view kBbsClose = u"[/rt][rp])[/rp][/ruby]";

bool IsOpeningBracket(char16_t c) { return c == u'(' || c == u'\uFF08'; }
bool IsClosingBracket(char16_t c) { return c == u')' || c == u'\uFF09'; }

// Whether a setting is one its list offers: none ("Automatically Detect" or "None") or a
// dialect.
bool IsInList(TagSetting t) {
  return !t || *t == MarkupDialect::Html || *t == MarkupDialect::Bbs ||
         *t == MarkupDialect::Brackets;
}

class Writer {
 public:
  Writer(TagSetting destination, bool add_br, std::size_t input_length)
      : destination_(destination), br_(add_br && destination == MarkupDialect::Html) {
    out_.reserve(input_length * 2);
  }

  // Text outside annotations; with the break option each CR gets a "<br>" before it.
  void Plain(std::u16string_view piece) {
    if (!br_) {
      out_.append(piece);
      return;
    }
    std::size_t from = 0;
    for (std::size_t i = 0; i < piece.size(); ++i) {
      if (piece[i] == u'\r') {
        out_.append(piece.substr(from, i - from));
        out_.append(u"<br>");
        from = i;
      }
    }
    out_.append(piece.substr(from));
  }

  // An annotation; without a reading the base is plain text.
  void Annotation(std::u16string_view base, const std::u16string_view* reading) {
    if (reading == nullptr) {
      Plain(base);
      return;
    }
    if (destination_ == MarkupDialect::Html) {
      Wrap(kHtmlOpen, base, kHtmlMiddle, *reading, kHtmlClose);
    } else if (destination_ == MarkupDialect::Bbs) {
      Wrap(kBbsOpen, base, kBbsMiddle, *reading, kBbsClose);
    } else if (destination_ == MarkupDialect::Brackets) {
      Wrap({}, base, u"(", *reading, u")");
    } else {  // None: the base stays, the reading goes
      Plain(base);
    }
  }

  std::u16string Take() { return std::move(out_); }

 private:
  void Wrap(std::u16string_view a, std::u16string_view base, std::u16string_view b,
            std::u16string_view reading, std::u16string_view c) {
    out_.append(a).append(base).append(b).append(reading).append(c);
  }

  TagSetting destination_;
  bool br_;
  std::u16string out_;
};

// Reads HTML or BBS markup with the converter's scanner. Markup that does not form a complete
// group is copied to the output exactly as it stands in the input, and reading goes on after
// it, so that no character of the input is lost.
class TagReader {
 public:
  TagReader(std::u16string_view input, int bracket_setting, Writer& writer)
      : input_(input),
        bracket_setting_(bracket_setting),
        scanner_(common::ScannerConfig::Converter),
        writer_(writer) {
    scanner_.set_bracket_setting(bracket_setting);
    scanner_.Start(input_);
    Advance();
  }

  void Run() {
    while (true) {
      if (!scanner_.is_tag()) {
        writer_.Plain(ReadRun());
      } else if (scanner_.value() == common::TokBreak) {
        Advance();  // break tags of the source go; the line end characters stay
      } else if (scanner_.value() == common::TokEnd) {
        return;
      } else if (scanner_.value() != common::TokGroupOpen) {
        // A structural tag outside a group stays as it was written.
        writer_.Plain(input_.substr(begin_, end_ - begin_));
        Advance();
      } else {
        const std::size_t group_begin = begin_;
        if (!Group()) {
          // The group broke off at the current item: keep what was read of it unchanged and
          // go on with that item, which may itself begin a group.
          writer_.Plain(input_.substr(group_begin, begin_ - group_begin));
        }
      }
    }
  }

 private:
  // Loads the next item; begin_ and end_ delimit the input code units it stands for.
  void Advance() {
    scanner_.Next();
    begin_ = scanner_.item_begin();
    end_ = scanner_.item_end();
  }

  bool At(common::TokenCode token) const {
    return scanner_.is_tag() && scanner_.value() == token;
  }

  bool Expect(common::TokenCode token) {
    if (!At(token)) return false;
    Advance();
    return true;
  }

  // All characters up to the next tag (possibly none).
  std::u16string_view ReadRun() {
    const std::size_t from = begin_;
    while (!scanner_.is_tag()) Advance();
    return input_.substr(from, begin_ - from);
  }

  // Where the first rp element begins in a run of text (rp tags are text to the converter's
  // scanner), or the run's end.
  std::size_t FirstRpTag(std::u16string_view run) const {
    const char16_t open = bracket_setting_ == common::kAngleBrackets ? u'<' : u'[';
    const char16_t close = bracket_setting_ == common::kAngleBrackets ? u'>' : u']';
    for (std::size_t i = run.find(open); i != std::u16string_view::npos;
         i = run.find(open, i + 1)) {
      if (run.size() - i < 4 || (run[i + 1] != u'r' && run[i + 1] != u'R') ||
          (run[i + 2] != u'p' && run[i + 2] != u'P')) {
        continue;
      }
      const char16_t after = run[i + 3];
      if (after == close || (bracket_setting_ == common::kAngleBrackets &&
                             common::IsAttributeBlank(after))) {
        return i;
      }
    }
    return run.size();
  }

  // A group has its base between base tags, or, without base tags, in the text between the
  // group-open tag and the first rp element or the reading tag.
  bool Group() {
    if (!Expect(common::TokGroupOpen)) return false;
    const std::u16string_view before_base = ReadRun();
    std::u16string_view base;
    if (Expect(common::TokBaseOpen)) {
      base = ReadRun();
      if (!Expect(common::TokBaseClose)) return false;
      ReadRun();  // "<rp>(</rp>", which is text to the converter's scanner
    } else {
      base = before_base.substr(0, FirstRpTag(before_base));
      // Without base tags there is no base to drop: an empty one leaves the group unread.
      if (base.empty()) return false;
    }
    if (!Expect(common::TokReadingOpen)) return false;
    const std::u16string_view reading = ReadRun();
    if (!Expect(common::TokReadingClose)) return false;
    ReadRun();
    if (!Expect(common::TokGroupClose)) return false;
    if (!base.empty()) writer_.Annotation(base, reading.empty() ? nullptr : &reading);
    return true;
  }

  std::u16string_view input_;
  int bracket_setting_;
  TagScanner scanner_;
  Writer& writer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

// Reads the brackets dialect: a kanji run followed by a reading in brackets, on one line and
// without nested brackets, is an annotation; everything else is text.
class BracketsReader {
 public:
  BracketsReader(std::u16string_view input, Writer& writer) : input_(input), writer_(writer) {}

  void Run() {
    int depth = 0;
    int line_max_depth = 0;
    for (std::size_t i = 0; i < input_.size(); ++i) {
      const char16_t c = input_[i];
      if (c == u'\n') {
        depth = 0;
        line_max_depth = 0;
      } else if (IsOpeningBracket(c)) {
        ++depth;
        if (line_max_depth < depth) line_max_depth = depth;
        open_ = i;
      } else if (IsClosingBracket(c)) {
        --depth;
        if (depth == 0) {
          if (line_max_depth == 1) Group(i);
          line_max_depth = 0;
        }
      }
    }
    writer_.Plain(input_.substr(written_));
  }

 private:
  void KeepAsText(std::size_t close) {
    writer_.Plain(input_.substr(written_, close + 1 - written_));
    written_ = close + 1;
  }

  void Group(std::size_t close) {
    if (open_ <= written_) {
      KeepAsText(close);
      return;
    }
    if (!common::IsKanji(input_[open_ - 1])) {
      KeepAsText(close);
      return;
    }
    std::size_t base_begin = open_ - 1;
    while (base_begin > written_ && common::IsKanji(input_[base_begin - 1])) --base_begin;
    const std::u16string_view reading = input_.substr(open_ + 1, close - open_ - 1);
    writer_.Plain(input_.substr(written_, base_begin - written_));
    writer_.Annotation(input_.substr(base_begin, open_ - base_begin), &reading);
    written_ = close + 1;
  }

  std::u16string_view input_;
  Writer& writer_;
  std::size_t written_ = 0;
  std::size_t open_ = 0;
};

std::u16string_view DetectionLine(MarkupDialect t) {
  switch (t) {
    case MarkupDialect::Html: return u"  detect tag type: html tags";
    case MarkupDialect::Bbs: return u"  detect tag type: vexa bbs tags";
    default: return u"  detect tag type: brackets";
  }
}

}  // namespace

StepResult ConvertTags(std::u16string text, const TagConversionOptions& options, StatusLog& log) {
  if (!IsInList(options.source) || !IsInList(options.destination)) {
    return {StepOutcome::Failed, {}, u"unknown source or destination tag type"};
  }

  std::u16string_view input = text;
  input = input.substr(0, input.find(u'\0'));

  TagSetting source = options.source;
  if (!source) {
    source = common::DetectTagType(input);
    log.LogStatus(DetectionLine(*source));
  }
  if (source == options.destination) return {StepOutcome::Bypassed, std::move(text)};

  try {
    Writer writer(options.destination, options.add_br, input.size());
    if (source == MarkupDialect::Brackets) {
      BracketsReader(input, writer).Run();
    } else {
      TagReader(input, common::BracketSettingOf(source), writer).Run();
    }
    return {StepOutcome::Converted, writer.Take()};
  } catch (const std::bad_alloc&) {
    return {StepOutcome::Failed, {}, u"Not enough memory"};
  }
}

}  // namespace quenlite
