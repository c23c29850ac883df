// The words of the findings in the report's language: each check the engine makes (doc/checks.md)
// with its name and the notes it writes, and the fields it names, in German and French. The
// findings file stays as the engine wrote it (its notes in English, for every language); the
// reports show its rows in their own language from this one table, keyed by the check's id.
#pragma once

#include <string>
#include <string_view>

namespace korval {

// The name of check `id` in `language` ('D' or 'F'); a check the table does not know (written
// by another program) is shown by its id.
std::string CheckName(std::string_view id, char language);

// The note `note` of a finding of check `id` in `language`: the table's wording of that note, with
// the figures the engine put in it (a line, an age, the versions of drg.inx); a note the table
// does not know is shown as it stands.
std::string FindingNote(std::string_view id, std::string_view note, char language);

// The name of a finding's field ("AdmissionDate", "Diagnosis3") for people: "Eintrittsdatum",
// "Nebendiagnose 3"; a field the table does not know is shown as it stands.
std::string FindingField(std::string_view field, char language);

// The severity ("error", "warning") as a word of `language`.
std::string_view SeverityName(std::string_view severity, char language);

}  // namespace korval
