/*
 * Keeps the version history as one UTF-8 string literal and hands it out as a QString, converted
 * afresh on each call.
 */
#include "editor/app/version_history.h"

namespace orvi {

namespace {

// Newest version first: a heading line, its starred changes, and a blank line between versions,
// every line ending in CR LF.
const char kHistory[] =
    "Orvi 0.43  -  2026.12.11\r\n"
    "* Runs on the Linux desktop.\r\n"
    "* Any change to the text outside Ruby Mode now counts as a modification.\r\n"
    "* Save offers to keep readings that no file holds; the close question names what would "
    "be lost.\r\n"
    "* Undo takes back an External Editor round trip, its text and readings together.\r\n"
    "\r\n"
    "Orvi 0.42  -  2026.10.02\r\n"
    "* Batch Fill can be stopped from the Pronunce dialog.\r\n"
    "* The Ruby Table's columns can be reordered by dragging their headers.\r\n";

}  // namespace

QString VersionHistory() { return QString::fromUtf8(kHistory); }

}  // namespace orvi
