// Writers of the expansion file.
#pragma once

#include <cstdint>
#include <string_view>

namespace mxp {

struct Run;

// Each writer writes the current line (finish_line has been called for it),
// subject to the suppression rules inside expansions, then reports the
// line's diagnostics.
void write_line(Run& run);
void write_statement(Run& run);
void write_call_line(Run& run, const uint8_t* name_pos);

// The current line with its text before `from` replaced by `text`, as a
// TARGET's definitions are written (output/target_symbols.h).
void write_line_from(Run& run, std::string_view text, const uint8_t* from);

// Lines of a file from `from` up to `to` that pass through at top level,
// written at once: the same bytes as write_line for each of them.
void write_plain_lines(Run& run, const uint8_t* from, const uint8_t* to);

// The END statement: unchanged, or commented for a TARGET assembler, which
// has no END.
void write_end_line(Run& run);

// "\tlistoff" or "\tliston" (nothing with ASMDIRS off), then "\r\n"; for a
// TARGET, its listing control and line markers (output/target.h).
void write_listoff_line(Run& run);
void write_liston_line(Run& run);

// "$SETLN(name)" or "$SETLNSRCH(name)" completed by the commented statement;
// for a TARGET, the commented statement alone.
void write_include_line(Run& run, bool search, std::string_view name);

// After an include file has been opened: for a TARGET, the marker for its
// line 1; nothing otherwise.
void write_include_opened(Run& run);

// "$RESETLN" at the end of an include file; for a TARGET, the marker that
// resumes the including file.
void write_resetln(Run& run);

// Raw bytes into the expansion file; a failed write is fatal.
void out_write(Run& run, const void* data, size_t size);
inline void out_write(Run& run, std::string_view text) { out_write(run, text.data(), text.size()); }

// The same, returning false when the write failed.
bool out_put(Run& run, const void* data, size_t size);

// Once the expansion file is open: bytes gather in a block (out_block.wanted),
// except on the console (MACFILE=CON), where they go out as they come so
// that they meet the console's own text in the order they always have.
void start_output(Run& run);

// Hands what the block holds to the file; false when that write failed.
bool flush_output(Run& run);

// Bytes written to the expansion file so far, where they are now.
uint64_t output_offset(const Run& run);

// The expansion file is about to be read (a source includes it): hands the
// block to the file, which puts every whole 16384-byte buffer of what was
// written on disk and keeps the rest, so that the disk holds what the
// file's own buffer would have put there by now. Returns the bytes
// this added on disk; a failed write is fatal. Called when a file is
// opened, never per line.
uint64_t put_whole_buffers(Run& run);

}  // namespace mxp
