#pragma once

#include <cstdint>

class TStream;
class TStringList;

// The stored form of a list of text lines, used by template records and the prepared-report
// file. Templates before version 26 hold the terminated form; everything written is counted.
enum class TBlockForm : uint8_t {
    Counted,    // u16 line count, then per line a u16 length and the bytes
    Terminated, // bytes ended by 0, lines ended by a carriage return
};

constexpr int kMaxBlockLines = 65535;      // what the u16 count holds
constexpr int kMaxBlockLineLength = 1024;  // longer lines are written cut

// The form of the template being read or written (Engine().TemplateVersion).
TBlockForm TemplateBlockForm();

// Replaces the list's lines by the block at the stream's position. A short or impossible block
// raises EReadError; a terminated block whose stream ends before its 0 byte ends there.
void ReadStringList(TStream& stream, TStringList& list);
void ReadStringList(TStream& stream, TStringList& list, TBlockForm form);

// Writes the counted form; a list with more lines than the count holds is refused before
// anything is written.
void WriteStringList(TStream& stream, const TStringList& list);
