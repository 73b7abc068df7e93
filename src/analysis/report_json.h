// The account of a run (analysis.h) as JSON, for a host that is no C++
// program: the playground's page reads it from the WebAssembly module.
// Every field of Analysis is there but the expansion's bytes and the
// console text, which that host has already.
//
// Shapes:
//   a place     {"file": F, "line": N}, F the index into "files" of the
//               first opening of that file, or its path when the run never
//               opened it; null for no place
//   a kind      "macro", "rept", "for", "if" or "switch"
//   a severity  "warning", "error" or "fatal"
//   an end      "completed", "fatal", "line_bound" or "output_bound"
//   no index    -1 (LineOrigin's file, an expansion's parent or macro)
//
// "lines" is {"count": N, "spans": [...]}: the expansion file's lines
// (LineOrigin) in spans of consecutive lines, eight numbers each: count,
// file, line, line step, source file, source line, source step, expansion.
// Line k of a span (0-based) has line + k * line step and source line +
// k * source step; its files and expansion are the span's. A plain stretch
// of source is one span, and so are the body lines of one pass, so that a
// large source stays a small report.
#pragma once

#include <string>
#include <string_view>

#include "analysis/analysis.h"

namespace mxp {

std::string report_json(const Analysis& a);

// text as a JSON string, quotes included. Valid UTF-8 is kept as it is; a
// byte that is not part of it (a Latin-1 source, a stray byte) becomes
// \u00XX, that byte read as Latin-1, so that a strict parser never fails on
// the report and the byte's value is still there to read.
std::string json_string(std::string_view text);

}  // namespace mxp
