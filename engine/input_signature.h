// The signature of each input format in its first case records: MEDSTAT record types at the line
// start, the field count and leading fields of an SPG input text line, of a DRG2007 or DRG2009
// case line and of a MEDSTATFAC line, and the XML head of a SpiGes file (the reader's own check of
// its root, namespace and version). A run whose input evidently has another format than the one
// chosen would give plainly wrong results (a MEDSTAT file read as SPG input text gives a "case"
// per record); it is stopped before anything is deleted or written. A field count alone is no
// such evidence where a format's lines may be shorter or longer than its layout.
#pragma once

#include <string>
#include <string_view>

#include "engine/run_settings.h"

namespace korval {

// The formats whose signature `line` (without its line end) matches, one bit per format in the
// order MS, DRG, DRG2007, DRG2009, MEDSTATFAC (bit 0 is MS).
unsigned FormatsMatching(std::string_view line);

// Whether `format` reads `line` as a record of its own: its signature, or for
// the SPG input text and the DRG2007 and DRG2009 case lines a line of another length than theirs
// (shorter lines leave the missing fields empty, longer ones have their extra fields ignored)
// whose values stand where the format reads values of their kind. False only on evidence that the
// format does not write such a line: a MEDSTAT record, a line that ends before the admission
// date, an admission or discharge that is no date, a diagnosis field holding a code that begins
// with a digit, a procedure list without its principal procedure, or values beyond the format's
// last field.
bool FormatReads(InputFormat format, std::string_view line);

// Stops the run with OrderlyStop(1) when the first case records of the input (the "-indata"
// value of a single-case format, or the first lines of InFile) match the signature of exactly one
// other format and the chosen one reads none of them (FormatReads); the reason names the file,
// the line and the format it looks like. An input that matches no signature, that cannot be read or
// is no regular file (a pipe) passes: the pipeline then does what it always did with it. A SpiGes
// run also stops when the reader cannot read the file's head (not XML, not SpiGes, another version),
// with the reader's reason.
void CheckInputFormat(const RunSettings& settings);

}  // namespace korval
