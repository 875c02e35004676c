/*
 * Holds the file-type list of the source chooser, built once on first use and kept for the
 * program's life.
 */
#include "converter/app/prompts.h"

namespace quenlite::app {

const QList<FileTypeFilter>& SourceFileFilters() {
  // A function-local static is initialised once, on the first call, even across threads.
  static const QList<FileTypeFilter> filters = {
      {QStringLiteral("Default Files"), QStringLiteral("*.txt *.cue *.lrc *.kra")},
      {QStringLiteral("Text Files (*.txt)"), QStringLiteral("*.txt")},
      {QStringLiteral("CUE Sheet Files (*.cue)"), QStringLiteral("*.cue")},
      {QStringLiteral("Lyric Files (*.lrc,*.kra)"), QStringLiteral("*.lrc *.kra")},
      {QStringLiteral("All Files (*.*)"), QStringLiteral("*")},
  };
  return filters;
}

}  // namespace quenlite::app
