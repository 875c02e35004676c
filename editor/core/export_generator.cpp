#include "editor/core/export_generator.h"

#include <algorithm>
#include <vector>

namespace orvi {
namespace {

using common::MarkupDialect;

struct Pieces {
  std::u16string_view start;
  std::u16string_view between;
  std::u16string_view end;
};

constexpr Pieces kHtmlPieces{u"<ruby><rb>", u"</rb><rp>(</rp><rt>", u"</rt><rp>)</rp></ruby>"};
constexpr Pieces kBbsPieces{u"[ruby][rb]", u"[/rb][rp]([/rp][rt]", u"[/rt][rp])[/rp][/ruby]"};
constexpr Pieces kBracketPieces{u"", u"(", u")"};

constexpr std::u16string_view kFillerGroup = u"[ruby][rb] [/rb][rt]\u3000[/rt][/ruby]";

// Which attributes the kana need not repeat because the kanji tags around them set them.
struct Shared {
  bool font = false;
  bool size = false;
  bool colour = false;
  bool bold = false;
  bool italic = false;
};

bool SameValue(const std::optional<std::u16string>& a, const std::optional<std::u16string>& b) {
  return a && b && *a == *b;
}

Shared SharedAttributes(const StyleRecord& kanji, const StyleRecord& kana) {
  return Shared{SameValue(kanji.font, kana.font), SameValue(kanji.size, kana.size),
                SameValue(kanji.colour, kana.colour), kanji.bold && kana.bold,
                kanji.italic && kana.italic};
}

// A style with the shared attributes taken out (for the kana), or the style itself.
StyleRecord Without(const StyleRecord& style, const Shared& shared) {
  StyleRecord s = style;
  if (shared.font) s.font.reset();
  if (shared.size) s.size.reset();
  if (shared.colour) s.colour.reset();
  if (shared.bold) s.bold = false;
  if (shared.italic) s.italic = false;
  return s;
}

void AppendOpeningTags(std::u16string& out, MarkupDialect dialect, const StyleRecord& s) {
  const bool font_element = s.font || s.size || s.colour;
  if (dialect == MarkupDialect::Html) {
    if (font_element) out += u"<font";
    if (s.font) out.append(u" face=\"").append(*s.font).append(u"\"");
    if (s.size) out.append(u" size=\"").append(*s.size).append(u"\"");
    if (s.colour) out.append(u" color=\"").append(*s.colour).append(u"\"");
    if (font_element) out += u">";
    if (s.bold) out += u"<b>";
    if (s.italic) out += u"<i>";
  } else {
    if (s.font) out.append(u"[font=").append(*s.font).append(u"]");
    if (s.size) out.append(u"[size=").append(*s.size).append(u"]");
    if (s.colour) out.append(u"[color=").append(*s.colour).append(u"]");
    if (s.bold) out += u"[b]";
    if (s.italic) out += u"[i]";
  }
}

void AppendClosingTags(std::u16string& out, MarkupDialect dialect, const StyleRecord& s) {
  if (dialect == MarkupDialect::Html) {
    if (s.italic) out += u"</i>";
    if (s.bold) out += u"</b>";
    if (s.font || s.size || s.colour) out += u"</font>";
  } else {
    if (s.italic) out += u"[/i]";
    if (s.bold) out += u"[/b]";
    if (s.colour) out += u"[/color]";
    if (s.size) out += u"[/size]";
    if (s.font) out += u"[/font]";
  }
}

// A size written for the font tag (1 to 7) means nothing to CSS, and a page without a
// doctype even reads it as pixels, which hides the readings: such a size is written as the
// keyword of the same size. Any other size is written as typed.
std::u16string_view CssSize(std::u16string_view size) {
  static constexpr std::u16string_view kKeywords[] = {u"x-small", u"small",    u"medium",
                                                      u"large",   u"x-large",  u"xx-large",
                                                      u"xxx-large"};
  if (size.size() == 1 && size[0] >= u'1' && size[0] <= u'7') return kKeywords[size[0] - u'1'];
  return size;
}

void AppendCssProperties(std::u16string& out, const StyleRecord& s) {
  if (s.font) out.append(u" FONT-FAMILY: ").append(*s.font).append(u"; ");
  if (s.size) out.append(u" FONT-SIZE: ").append(CssSize(*s.size)).append(u"; ");
  if (s.colour) out.append(u" COLOR: ").append(*s.colour).append(u"; ");
  if (s.bold) out += u" FONT-WEIGHT: bold; ";
  if (s.italic) out += u" FONT-STYLE: italic; ";
}

// Appends text to HTML output: the text's own "<", ">" and "&" are written as character
// references, so that a browser shows them and the import reads them back as text.
void AppendHtmlText(std::u16string& out, std::u16string_view text) {
  std::size_t done = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::u16string_view reference;
    switch (text[i]) {
      case u'<': reference = u"&lt;"; break;
      case u'>': reference = u"&gt;"; break;
      case u'&': reference = u"&amp;"; break;
      default: continue;
    }
    out.append(text.substr(done, i - done)).append(reference);
    done = i + 1;
  }
  out.append(text.substr(done));
}



// The entries of a RubyList as the generator reads them.
class ListEntries {
 public:
  explicit ListEntries(const RubyList& list) : entries_(list.Entries()) {}
  std::size_t size() const { return entries_.size(); }
  std::int32_t start(std::size_t k) const { return entries_[k]->start; }
  std::int32_t end(std::size_t k) const { return entries_[k]->end; }
  std::u16string_view base(std::size_t k, std::u16string_view) const { return entries_[k]->base; }
  std::u16string_view reading(std::size_t k) const { return entries_[k]->reading; }

 private:
  std::vector<const RubyEntry*> entries_;
};

// Compact entries: the base is the text where the entry stands.
class CompactEntries {
 public:
  explicit CompactEntries(const CompactAnnotations& list) : list_(list) {}
  std::size_t size() const { return list_.entries().size(); }
  std::int32_t start(std::size_t k) const { return list_.entries()[k].start; }
  std::int32_t end(std::size_t k) const { return list_.entries()[k].end; }
  std::u16string_view base(std::size_t k, std::u16string_view rest) const {
    return rest.substr(0, static_cast<std::size_t>(end(k) - start(k)));
  }
  std::u16string_view reading(std::size_t k) const {
    return list_.reading(list_.entries()[k]);
  }

 private:
  const CompactAnnotations& list_;
};

constexpr std::size_t kPieceSize = 1 << 16;

// The output buffer of a run. With a writer, the output is handed on in pieces of about
// kPieceSize code units as it grows, so that a large text never stands in memory twice;
// without one it is kept whole.
class Output {
 public:
  explicit Output(const OutputWriter* write) : write_(write) {
    if (write_) out_.reserve(kPieceSize + 1024);
  }
  std::u16string& text() { return out_; }
  bool streaming() const { return write_ != nullptr; }
  void MaybeHandOn() {
    if (!write_ || out_.size() < kPieceSize) return;
    // A surrogate pair is never split between pieces.
    std::size_t cut = out_.size();
    if (out_[cut - 1] >= 0xD800 && out_[cut - 1] <= 0xDBFF) --cut;
    const std::size_t last = out_.find_last_not_of(u" \u3000", cut - 1);
    if (last != std::u16string::npos) last_visible_ = out_[last];
    (*write_)(std::u16string_view(out_).substr(0, cut));
    out_.erase(0, cut);
  }
  // The last character written that is neither a blank nor an ideographic space, or 0.
  char16_t LastVisible() const {
    const std::size_t last = out_.find_last_not_of(u" \u3000");
    return last != std::u16string::npos ? out_[last] : last_visible_;
  }
  void Finish() {
    if (write_ && !out_.empty()) (*write_)(out_);
    if (write_) out_.clear();
  }

 private:
  const OutputWriter* write_;
  std::u16string out_;
  char16_t last_visible_ = 0;
};

template <typename Entries>
void GenerateInto(const ExportOptions& options, const StyleRecord& kanji_style,
                  const StyleRecord& kana_style, std::u16string_view text,
                  const Entries& entries, Output& output) {
  const MarkupDialect dialect = options.tag_type;
  const Pieces& pieces = dialect == MarkupDialect::Html  ? kHtmlPieces
                         : dialect == MarkupDialect::Bbs ? kBbsPieces
                                                         : kBracketPieces;
  StyleRecord kanji = kanji_style;
  StyleRecord kana = kana_style;
  if (options.black_as_default) {
    for (StyleRecord* s : {&kanji, &kana}) {
      if (s->colour && *s->colour == u"#000000") s->colour.reset();
    }
  }
  const bool styles = options.styles_enabled;
  const bool css = styles && dialect == MarkupDialect::Html && options.use_css;
  const bool kanji_tags = styles && dialect != MarkupDialect::Brackets && !css;
  // The text, bases and readings as the output holds them.
  const auto append_text = [dialect, &output](std::u16string_view piece) {
    if (dialect == MarkupDialect::Html) {
      AppendHtmlText(output.text(), piece);
    } else {
      output.text().append(piece);
    }
  };

  // The kana tags are the same around every reading: build them once.
  std::u16string kana_open;
  std::u16string kana_close;
  if (css) {
    kana_open = u"<span class=\"kana\">";
    kana_close = u"</span>";
  } else if (kanji_tags) {
    const StyleRecord own = Without(kana, SharedAttributes(kanji, kana));
    AppendOpeningTags(kana_open, dialect, own);
    AppendClosingTags(kana_close, dialect, own);
  }

  std::u16string& out = output.text();
  if (!output.streaming()) {
    // Reserve what the output can take at most, so that a large text is written in one go.
    std::size_t per_annotation = pieces.start.size() + pieces.between.size() +
                                 kana_open.size() + kana_close.size() + pieces.end.size();
    std::size_t readings = 0;
    for (std::size_t k = 0; k < entries.size(); ++k) readings += entries.reading(k).size();
    const auto line_ends = static_cast<std::size_t>(std::count(text.begin(), text.end(), u'\r'));
    out.reserve(text.size() + entries.size() * per_annotation + readings +
                (line_ends + 1) * kFillerGroup.size() + 1024);
  }
  if (css) {
    out += u"<head>\r\n<style type=\"text/css\">\r\n.kanji {";
    AppendCssProperties(out, kanji);
    out += u"}\r\n.kana {";
    AppendCssProperties(out, kana);
    out += u"}\r\n</style>\r\n</head>\r\n<body>\r\n";
  }
  if (kanji_tags) AppendOpeningTags(out, dialect, kanji);

  // Entries are ordered and never overlap, and the position only grows: the first entry
  // holding the position is always at or after the cursor.
  std::size_t next_entry = 0;
  std::size_t i = 0;
  std::int64_t p = 0;
  bool line_annotated = false;
  bool first_line = true;
  while (i < text.size()) {
    output.MaybeHandOn();
    while (next_entry < entries.size() && entries.end(next_entry) <= p) ++next_entry;
    // A CR takes no text offset: an entry that starts after a lone CR starts after it.
    if (text[i] != u'\r' && next_entry < entries.size() && entries.start(next_entry) <= p) {
      const std::u16string_view base = entries.base(next_entry, text.substr(i));
      out.append(pieces.start);
      append_text(base);
      out.append(pieces.between).append(kana_open);
      append_text(entries.reading(next_entry));
      out.append(kana_close).append(pieces.end);
      p += static_cast<std::int64_t>(base.size());
      i += base.size();
      line_annotated = true;
      continue;
    }
    const char16_t c = text[i];
    if (c == u'\r') {
      if (dialect == MarkupDialect::Bbs && !line_annotated && !first_line) out += kFillerGroup;
      line_annotated = false;
      first_line = false;
      if (dialect == MarkupDialect::Html && options.add_br) out += u"<br>";
    } else {
      ++p;
    }
    if (dialect == MarkupDialect::Html && (c == u'<' || c == u'>' || c == u'&')) {
      append_text(text.substr(i, 1));
    } else {
      out.push_back(c);
    }
    ++i;
  }
  // The last character that is not a blank or an ideographic space is a line end.
  const char16_t last = output.LastVisible();
  const bool ends_with_line_end = last == u'\r' || last == u'\n';
  if (dialect == MarkupDialect::Bbs && !line_annotated && !first_line && !ends_with_line_end) {
    out += kFillerGroup;
  }
  if (kanji_tags) AppendClosingTags(out, dialect, kanji);
  if (css) out += u"\r\n</body>";
  output.Finish();
}

template <typename Entries>
void VerifyInto(std::u16string_view text, const Entries& entries, Output& output) {
  std::u16string& out = output.text();
  if (!output.streaming()) out.reserve(text.size());
  std::size_t next_entry = 0;
  std::size_t i = 0;
  std::int64_t p = 0;
  while (i < text.size()) {
    output.MaybeHandOn();
    while (next_entry < entries.size() && entries.end(next_entry) <= p) ++next_entry;
    if (text[i] != u'\r' && next_entry < entries.size() && entries.start(next_entry) <= p) {
      const std::size_t base_size = entries.base(next_entry, text.substr(i)).size();
      out += entries.reading(next_entry);
      p += static_cast<std::int64_t>(base_size);
      i += base_size;
      continue;
    }
    if (text[i] != u'\r') ++p;
    out.push_back(text[i]);
    ++i;
  }
  output.Finish();
}

}  // namespace

std::u16string Generate(const ExportOptions& options, const StyleRecord& kanji_style,
                        const StyleRecord& kana_style, std::u16string_view text,
                        const RubyList& list) {
  Output output(nullptr);
  GenerateInto(options, kanji_style, kana_style, text, ListEntries(list), output);
  return std::move(output.text());
}

void GenerateExport(const ExportSettings& settings, std::u16string_view text,
                    const CompactAnnotations& annotations, const OutputWriter& write) {
  Output output(&write);
  GenerateInto(settings.options, ReadStyle(settings.kanji), ReadStyle(settings.kana), text,
               CompactEntries(annotations), output);
}

void MakeVerifyText(std::u16string_view text, const CompactAnnotations& annotations,
                    const OutputWriter& write) {
  Output output(&write);
  VerifyInto(text, CompactEntries(annotations), output);
}

std::u16string GenerateExport(const ExportSettings& settings, std::u16string_view text,
                              const RubyList& list) {
  return Generate(settings.options, ReadStyle(settings.kanji), ReadStyle(settings.kana), text,
                  list);
}

std::u16string MakeVerifyText(std::u16string_view text, const RubyList& list) {
  Output output(nullptr);
  VerifyInto(text, ListEntries(list), output);
  return std::move(output.text());
}

}  // namespace orvi
