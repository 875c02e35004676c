#include "converter/core/lyric_format.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <new>
#include <string>

namespace quenlite {
namespace {

// The five header tags, each with its key in both forms, in the order the KRA header reader
// tries them.
enum Header { kTitle, kLyricsBy, kArtist, kAlbum, kOffset, kHeaderCount };
constexpr std::array<std::u16string_view, kHeaderCount> kKraKeys = {
    u"title", u"lyricsBy", u"artist", u"album", u"offset"};
constexpr std::array<std::u16string_view, kHeaderCount> kLrcKeys = {
    u"ti", u"by", u"ar", u"al", u"offset"};
// Detection tries the LRC keys in this order.
constexpr std::array<Header, kHeaderCount> kLrcDetectionOrder = {kOffset, kAlbum, kArtist,
                                                                  kLyricsBy, kTitle};

std::u16string_view EndAtNul(std::u16string_view text) {
  return text.substr(0, text.find(u'\0'));
}

char16_t Capital(char16_t c) { return c >= u'a' && c <= u'z' ? c - (u'a' - u'A') : c; }

// Whether text from pos onward starts with key; ASCII letters compare without regard to case.
bool KeyAt(std::u16string_view text, std::size_t pos, std::u16string_view key) {
  if (pos > text.size() || text.size() - pos < key.size()) return false;
  for (std::size_t i = 0; i < key.size(); ++i) {
    if (Capital(text[pos + i]) != Capital(key[i])) return false;
  }
  return true;
}

bool AnyKeyAt(std::u16string_view text, std::size_t pos,
              const std::array<std::u16string_view, kHeaderCount>& keys) {
  for (std::u16string_view key : keys) {
    if (KeyAt(text, pos, key)) return true;
  }
  return false;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Decimal value of the digits from pos on; stops at the first non-digit. Saturates far above
// every accepted value, so that a long digit run cannot overflow.
long DigitsValue(std::u16string_view text, std::size_t pos) {
  long value = 0;
  for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
    value = value * 10 + (text[pos] - u'0');
    if (value > 1000000) value = 1000000;
  }
  return value;
}

class FormatConverter {
 public:
  FormatConverter(std::u16string_view input, FormatSource source, FormatDestination destination)
      : in_(input), source_(source), destination_(destination) {
    out_.reserve(input.size() * 2);
  }

  std::size_t dropped() const { return dropped_; }

  std::u16string Run() {
    std::size_t pending_begin = 0;
    std::size_t p = 0;
    while (p < in_.size()) {
      const char16_t c = in_[p];
      bool read = false;
      if (c == u'@' || c == u'[') {
        if (pending_begin < p) WriteText(in_.substr(pending_begin, p - pending_begin));
        pending_begin = p;
        read = c == u'@' ? ReadKraHeader(p) : ReadBracketTag(p);
      }
      ++p;
      // A tag that was read is consumed; anything else, a rejected "@" or "[" included, is
      // text and stays pending.
      if (read) pending_begin = p;
    }
    // Also when nothing is pending: this is where a time tag that ends the text goes.
    WriteText(in_.substr(pending_begin));
    return std::move(out_);
  }

 private:
  // At an "@" of a KRA source: "@key=value" up to the line end, the next "@" or the end.
  bool ReadKraHeader(std::size_t& p) {
    if (source_ != FormatSource::Kra) return false;
    std::size_t end = p + 1;
    bool has_equals = false;
    std::size_t equals = 0;
    for (; end < in_.size(); ++end) {
      const char16_t c = in_[end];
      if (c == u'\r' || c == u'\n' || c == u'@') break;
      if (c == u'=' && !has_equals) {
        has_equals = true;
        equals = end;
      }
    }
    if (end - (p + 1) < 2 || !has_equals) return false;
    const std::u16string_view value = in_.substr(equals + 1, end - equals - 1);
    for (int h = 0; h < kHeaderCount; ++h) {
      if (KeyAt(in_, p + 1, kKraKeys[h])) {
        WriteHeader(static_cast<Header>(h), value);
        break;
      }
    }
    p = end - 1;
    return true;
  }

  // At a "[": a time tag "[m:s]", "[m:s.xx]", "[m:s:xx]" or a header "[key:value]".
  bool ReadBracketTag(std::size_t& p) {
    constexpr std::size_t kNone = std::u16string_view::npos;
    std::size_t colon = kNone;
    std::size_t separator = kNone;
    bool only_time_characters = true;
    std::size_t close = p + 1;
    for (;; ++close) {
      if (close >= in_.size()) return false;
      const char16_t c = in_[close];
      if (c == u']') break;
      if (c == u'\r' || c == u'\n' || c == u'@' || c == u'[') return false;
      if (c == u':' && colon == kNone) {
        colon = close;
      } else if ((c == u':' || c == u'.') && colon != kNone && separator == kNone) {
        separator = close;
      }
      if (!IsDigit(c) && c != u':' && c != u'.') only_time_characters = false;
    }
    if (close == p + 1 || colon == kNone || colon == p + 1) return false;

    if (only_time_characters) {
      std::size_t minutes_end = p + 1;
      while (IsDigit(in_[minutes_end])) ++minutes_end;
      const std::u16string_view minutes = in_.substr(p + 1, minutes_end - (p + 1));
      const long seconds = DigitsValue(in_, colon + 1);
      long milliseconds = 0;
      if (separator != kNone) {
        const std::size_t fraction = close - separator - 1;
        if (fraction == 3) milliseconds = DigitsValue(in_, separator + 1);
        if (fraction == 2) milliseconds = 10 * DigitsValue(in_, separator + 1);
      }
      WriteTimeTag(minutes, seconds, milliseconds);
    } else {
      const std::u16string_view value = in_.substr(colon + 1, close - colon - 1);
      for (Header h : {kTitle, kLyricsBy, kArtist, kAlbum, kOffset}) {
        if (KeyAt(in_, p + 1, kLrcKeys[h])) {
          WriteHeader(h, value);
          break;
        }
      }
    }
    p = close;
    return true;
  }

  void WriteHeader(Header h, std::u16string_view value) {
    time_tag_pending_ = false;
    if (destination_ == FormatDestination::PlainText || value.empty()) return;
    if (destination_ == FormatDestination::Kra) {
      out_.append(u"@").append(kKraKeys[h]).append(u"=").append(value);
    } else {
      out_.append(u"[").append(kLrcKeys[h]).append(u":").append(value).append(u"]");
    }
  }

  // minutes: the digits that stand for the minutes (written without leading zeros, at least
  // two digits, so that no count of minutes is too large to keep).
  void WriteTimeTag(std::u16string_view minutes, long s, long ms) {
    if (destination_ == FormatDestination::PlainText) return;
    if (s > 60 || ms > 999) {  // no such time: neither form can hold it
      ++dropped_;
      return;
    }
    if (destination_ == FormatDestination::Lrc && !out_.empty() && out_.back() != u'\n' &&
        !time_tag_pending_) {
      // LRC holds time tags only at the start of a line (any number of them there); one
      // after words or a header on the same line cannot be written.
      ++dropped_;
      return;
    }
    if (!time_tag_pending_) {
      run_start_ = out_.size();
      run_count_ = 0;
    }
    while (minutes.size() > 2 && minutes.front() == u'0') minutes.remove_prefix(1);
    out_.push_back(u'[');
    out_.append(2 - std::min<std::size_t>(minutes.size(), 2), u'0');
    out_.append(minutes);
    char buffer[64];  // room for two longs, so that no optimisation level warns of truncation
    if (ms == 0) {
      std::snprintf(buffer, sizeof buffer, ":%02ld]", s);
    } else if (destination_ == FormatDestination::Kra) {
      std::snprintf(buffer, sizeof buffer, ":%02ld:%02ld]", s, ms / 10);
    } else {
      std::snprintf(buffer, sizeof buffer, ":%02ld.%02ld]", s, ms / 10);
    }
    for (const char* b = buffer; *b != '\0'; ++b) out_.push_back(static_cast<char16_t>(*b));
    ++run_count_;
    time_tag_pending_ = true;
  }

  void WriteText(std::u16string_view t) {
    if (destination_ == FormatDestination::Lrc && time_tag_pending_ && !out_.empty()) {
      // The time tags of a line with no words after them (CR or the end of the text) go.
      if (t.empty()) {
        RemoveTimeTags();
        return;
      }
      if (t.front() == u'\r') RemoveTimeTags();
    }
    if (t.empty()) return;
    time_tag_pending_ = false;
    out_.append(t);
  }

  // Only called while the output ends with the time tags just written at the start of a line;
  // they are counted as dropped.
  void RemoveTimeTags() {
    out_.erase(run_start_);
    dropped_ += run_count_;
    run_count_ = 0;
  }

  std::u16string_view in_;
  FormatSource source_;
  FormatDestination destination_;
  std::u16string out_;
  // True while the output ends with time tags written at the start of a line, with nothing
  // after them yet; they begin at run_start_ and are run_count_ in number.
  bool time_tag_pending_ = false;
  std::size_t run_start_ = 0;
  std::size_t run_count_ = 0;
  std::size_t dropped_ = 0;  // time tags the destination could not hold
};

}  // namespace

FormatSource DetectFormat(std::u16string_view text) {
  text = EndAtNul(text);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'[') {
      for (Header h : kLrcDetectionOrder) {
        if (KeyAt(text, i + 1, kLrcKeys[h])) return FormatSource::Lrc;
      }
    } else if (text[i] == u'@' && AnyKeyAt(text, i + 1, kKraKeys)) {
      return FormatSource::Kra;
    }
  }
  // A "." between a "[" and the next "]" (or the end) marks LRC time tags. Walking backwards
  // keeps this linear: dot_ahead tells whether a "." comes before the next "]".
  bool dot_ahead = false;
  for (std::size_t i = text.size(); i-- > 0;) {
    const char16_t c = text[i];
    if (c == u']') {
      dot_ahead = false;
    } else if (c == u'.') {
      dot_ahead = true;
    } else if (c == u'[' && dot_ahead) {
      return FormatSource::Lrc;
    }
  }
  return FormatSource::Kra;
}

StepResult ConvertFormat(std::u16string text, const FormatConversionOptions& options,
                         StatusLog& log) {
  const bool source_ok = options.source == FormatSource::AutoDetect ||
                         options.source == FormatSource::Kra ||
                         options.source == FormatSource::Lrc;
  const bool destination_ok = options.destination == FormatDestination::PlainText ||
                              options.destination == FormatDestination::Kra ||
                              options.destination == FormatDestination::Lrc;
  if (!source_ok || !destination_ok) {
    return {StepOutcome::Failed, {}, u"unknown source or destination format"};
  }

  const std::u16string_view input = EndAtNul(text);
  FormatSource source = options.source;
  if (source == FormatSource::AutoDetect) {
    source = DetectFormat(input);
    log.LogStatus(source == FormatSource::Kra ? u"  detect format: kra" : u"  detect format: lrc");
  }
  if (static_cast<int>(source) == static_cast<int>(options.destination)) {
    return {StepOutcome::Bypassed, std::move(text)};
  }
  try {
    FormatConverter converter(input, source, options.destination);
    StepResult result{StepOutcome::Converted, converter.Run()};
    result.dropped = converter.dropped();
    return result;
  } catch (const std::bad_alloc&) {
    return {StepOutcome::Failed, {}, u"Not enough memory"};
  }
}

std::u16string DroppedTimeTagsLine(FormatDestination destination, std::size_t count) {
  std::u16string line = u"    ";
  for (char c : std::to_string(count)) line.push_back(static_cast<char16_t>(c));
  line += count == 1 ? u" time tag cannot" : u" time tags cannot";
  line += destination == FormatDestination::Kra ? u" be written in KRA" : u" be written in LRC";
  line += count == 1 ? u" and was dropped" : u" and were dropped";
  return line;
}

}  // namespace quenlite
