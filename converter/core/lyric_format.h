#pragma once

// The batch's format step: detects LRC and KRA lyrics and converts between them and plain text.

#include <cstddef>
#include <string>
#include <string_view>

#include "converter/core/status_log.h"
#include "converter/core/step_result.h"

namespace quenlite {

// The source "Format" list. A text without lyric tags is detected as Kra.
enum class FormatSource : int { AutoDetect = 0, Kra = 1, Lrc = 2 };
// The destination "Format" list.
enum class FormatDestination : int { PlainText = 0, Kra = 1, Lrc = 2 };

struct FormatConversionOptions {
  FormatSource source = FormatSource::AutoDetect;
  FormatDestination destination = FormatDestination::PlainText;
};

// Tells KRA from LRC lyrics: Kra or Lrc, never AutoDetect. The text ends at its first U+0000.
FormatSource DetectFormat(std::u16string_view text);

// Rewrites lyrics between plain text, LRC and KRA. With source AutoDetect it detects the text's
// form and logs "  detect format: kra" or "  detect format: lrc". When the source form equals
// the destination the text comes back unchanged as Bypassed; otherwise the converted text
// (possibly empty) as Converted. The text ends at its first U+0000. The step logs only the
// detection line; the caller logs the result line. Failed (with its reason) is returned only
// when memory runs out or an option lies outside its list.
//
// Time tags keep their place and any count of minutes. Tags the destination cannot hold are
// left out and counted in the result's dropped: in both forms a time with more than 60
// seconds; in LRC a time tag after words or a header on its line, and the time tags at the
// start of a line with no words after them (a CR or the end of the text). Removing every tag
// for plain text is what that destination asks for and is not counted.
StepResult ConvertFormat(std::u16string text, const FormatConversionOptions& options,
                         StatusLog& log);

// The indented line that follows the step's line when time tags were dropped: "    2 time
// tags cannot be written in LRC and were dropped".
std::u16string DroppedTimeTagsLine(FormatDestination destination, std::size_t count);

}  // namespace quenlite
