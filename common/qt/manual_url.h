#pragma once

// Where a desktop program's HTML manual is found: installed, beside a build, or on the web.

#include <QString>
#include <QUrl>

namespace common::qt {

// The manual of `program` ("orvi", "quenlite"): the copy installed beside the program
// (../share/PROGRAM/manual/PROGRAM.html), one in a manual folder beside it, or source_copy (the
// source tree's, when run from a build folder; empty for none); when none of them is there,
// the copy under the home page (HOME/manual/PROGRAM.html; home_page ends with "/").
QUrl FindManual(const QString& program, const QString& source_copy, const QString& home_page);

}  // namespace common::qt
