/*
 * Holds the pieces around a run that need no window: deciding the input's format, composing the
 * command lines of the engine and the checker, deriving the names of result files, and wording the
 * messages. The functions keep no state between calls. Names and program output arrive in the
 * system's encoding and pass through DisplayText when they enter a message; command lines keep the
 * system's bytes. Messages separate lines with a carriage return alone, which the face adapts to
 * its own needs.
 */
#include "frontend/run_launcher.h"

#include <algorithm>
#include <fstream>

#include "common/korval_global.h"
#include "common/platform.h"
#include "frontend/native_text.h"
#include "frontend/text_viewer.h"

namespace korval {

namespace {

constexpr std::string_view kSpigesFormat = "SPIGES";
// The namespace of SpiGes data files up to their version (spiges/spiges_reader.h).
constexpr std::string_view kSpigesNamespace = "http://www.bfs.admin.ch/xmlns/gvs/spiges-data";

}  // namespace

// The fallback when the file itself does not tell its format: any entry other than the SpiGes and
// SPG ones, even an unknown index, counts as "MS".
std::string_view InputFormatOfFilter(int filter_index) {
  if (filter_index == kFilterSpiges) return kSpigesFormat;
  return filter_index == kFilterSpg ? "DRG" : "MS";
}

// Decides in the order extension, content, filter entry, so a SpiGes file is recognised even when
// it was chosen through another entry.
std::string_view InputFormatOf(const std::string& input_file, int filter_index) {
  std::string name(input_file);
  // Lowers ASCII letters only, so "DATA.XML" matches while the bytes of other characters stay as
  // they are, whatever the locale.
  std::transform(name.begin(), name.end(), name.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  if (name.ends_with(".xml")) return kSpigesFormat;
  // The namespace stands in the root element, within the first bytes of any SpiGes file.
  std::ifstream in(input_file, std::ios::binary);
  std::string head(4096, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  // Cuts the buffer to what was read. A short file gives fewer bytes, and one that cannot be
  // opened gives none, which leads to the filter entry below.
  head.resize(static_cast<std::size_t>(in.gcount()));
  std::string_view text(head);
  // A byte order mark would otherwise stand before the '<' that is expected as the first character
  // after white space.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first != std::string_view::npos && text[first] == '<' &&
      text.find(kSpigesNamespace) != std::string_view::npos) {
    return kSpigesFormat;
  }
  return InputFormatOfFilter(filter_index);
}

// `options` is appended without a separator, so a non-empty one must begin with its own space.
std::string EngineCommandLine(std::string_view input_file, std::string_view input_format,
                              std::string_view options) {
  std::string line(kEngineProgram);
  line += ' ';
  // Option and file name are quoted together as one argument, so that a space in the name does not
  // split it.
  AppendQuoted(line, "-infile=" + std::string(input_file));
  line += " -informat=";
  line += input_format;
  line += options;
  return line;
}

std::string CheckCommandLine(std::string_view input_file, std::string_view findings_file) {
  std::string line(kCheckProgram);
  line += ' ';
  AppendQuoted(line, "--findings=" + std::string(findings_file));
  line += ' ';
  AppendQuoted(line, std::string(input_file));
  return line;
}

std::string DefaultResultFile(std::string_view input_file) {
  return ChangeFileExt(input_file, "_drg.txt");
}

// The integer division is positive only from one full block on, so a smaller file counts as not
// written. A negative size is taken as no result.
bool ResultWritten(const std::string& result_file) {
  const long long size = FileSizeOf(result_file);
  return size >= 0 && size / kResultBlock > 0;
}

// Nothing is put between the two parts, so this relies on HomeDir ending in a folder separator.
std::string CommandFilePath() { return HomeDir() + "korvalen.txt"; }

// Replaces the file with this one command line. Binary mode keeps the line end as the same two
// bytes on each system.
bool WriteCommandFile(const std::string& path, std::string_view command_line) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(command_line.data(), static_cast<std::streamsize>(command_line.size()));
  out.write("\r\n", 2);
  out.close();
  return !out.fail();
}

std::string ReportFileFor(const std::string& result_file) {
  return ChangeFileExt(result_file, "_report.html");
}

std::string WorkbookFileFor(const std::string& result_file) {
  return ChangeFileExt(result_file, "_report.xlsx");
}

std::string_view MessageTitle(FormMessage::Kind kind) {
  switch (kind) {
    case FormMessage::Kind::kError:
      return "Fehler";
    case FormMessage::Kind::kWarning:
      return "Warnung";
    case FormMessage::Kind::kInformation:
      break;
  }
  return "Information";
}

namespace {

// Puts the break before each line, so the text needs none at its end and an empty list adds
// nothing.
void AppendLines(std::string& text, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) text.append("\r").append(DisplayText(line));
}

// "1 Fehler", "2 Warnungen": a count with the singular or plural of its noun.
std::string Counted(std::int64_t n, std::string_view one, std::string_view many) {
  // Only 1 takes the singular: 0 gives "0 Warnungen".
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

}  // namespace

// Each part depends on its argument: null `totals` leaves out the figures, null `findings` the
// findings, and empty `engine_lines` gives the plain message of success.
std::string FinishedMessage(const ReportTotals* totals,
                            const std::vector<std::string>& engine_lines,
                            const FindingsSummary* findings) {
  std::string text;
  if (engine_lines.empty()) {
    text = kFinishedMessage;
  } else {
    // What the engine warned of comes first: a run on an empty or odd input must not read as a
    // run where all was well.
    text = "Gruppierung beendet, aber korval warnt:";
    AppendLines(text, engine_lines);
  }
  if (totals != nullptr) {
    const ReportTotals& t = *totals;
    const std::string cmi = FormatFixed(t.case_mix_index, 3);  // "." whatever the locale
    text.append("\r\rFälle: ").append(std::to_string(t.cases));
    text.append("\rCase-Mix-Index: ").append(cmi);
    // Index 1 counts the inliers and 2 the short stays; 3 and 4 are both long stays and are shown
    // as one sum. Counts of 80, 5, 3 and 2 at 1 to 4 read as 80, 5 and 5.
    text.append("\rInlier: ").append(std::to_string(t.outliers[1]));
    text.append("\rKurzlieger (unter der unteren Grenzverweildauer): ")
        .append(std::to_string(t.outliers[2]));
    text.append("\rLanglieger (über der oberen Grenzverweildauer): ")
        .append(std::to_string(t.outliers[3] + t.outliers[4]));
  }
  if (findings != nullptr) {
    text.append("\r\rBefunde zu ")
        .append(Counted(findings->cases, "Fall", "Fällen"))
        .append(" (")
        .append(Counted(findings->errors, "Fehler", "Fehler"))
        .append(", ")
        .append(Counted(findings->warnings, "Warnung", "Warnungen"))
        .append("):\r")
        .append(DisplayText(findings->file));
    // These notes are appended unconverted, unlike the file name above, so they have to be UTF-8
    // already.
    for (const std::string& about : findings->about_the_run)
      text.append("\rzum ganzen Lauf: ").append(about);
  }
  return text;
}

std::string GroupererrorMessage(std::string_view command_line) {
  std::string text = "Groupererror:\r";
  text += DisplayText(command_line);
  return text;
}

std::string OutputMissingMessage(std::string_view program_dir,
                                 const std::vector<std::string>& engine_lines) {
  std::string text = "3M-Grouper Output-Dateinicht gefunden. \rKontrollieren Sie den Pfad in ";
  text += DisplayText(program_dir);
  text += "korval.ini \rund starten Sie Korvalen neu!";
  if (!engine_lines.empty()) {
    text += "\r\rkorval meldet:";
    AppendLines(text, engine_lines);
  }
  return text;
}

// Picks the most telling cause available: the engine's own lines, then its exit code, then the
// signal that ended it. The command line follows in every case, so that the run can be repeated by
// hand.
std::string EngineFailedMessage(const ProcessEnd& run, const std::vector<std::string>& engine_lines,
                                std::string_view command_line) {
  std::string text;
  if (!engine_lines.empty()) {
    // The engine's own reason says more than its exit code.
    text = "Gruppierung fehlgeschlagen:";
    AppendLines(text, engine_lines);
    // Together with the break added below this makes an empty line between the engine's lines and
    // the command line.
    text += '\r';
  } else if (run.exited) {
    text = "Gruppierung fehlgeschlagen: korval endete mit Exit-Code " +
           std::to_string(run.exit_code) + ".";
  } else if (run.signal != 0) {
    text = "Gruppierung fehlgeschlagen: korval wurde durch Signal " + std::to_string(run.signal) +
           " abgebrochen.";
  } else {
    text = "Gruppierung fehlgeschlagen: das Ende von korval ist unbekannt.";
  }
  text += '\r';
  text += DisplayText(command_line);
  return text;
}

std::string CheckFinishedMessage(const FindingsSummary& findings) {
  // Each note about the run stands for a rule that was not checked. These are taken out of the
  // warnings and get a line of their own: 5 warnings with 2 notes read "3 Warnungen" and "Nicht
  // geprüft: 2 Regeln". The lower bound of 0 prevents a negative count.
  const auto not_run = static_cast<std::int64_t>(findings.about_the_run.size());
  std::string text(kCheckFinishedMessage);
  text.append("\r\rBefunde zu ")
      .append(Counted(findings.cases, "Fall", "Fällen"))
      .append(" (")
      .append(Counted(findings.errors, "Fehler", "Fehler"))
      .append(", ")
      .append(Counted(std::max<std::int64_t>(findings.warnings - not_run, 0), "Warnung", "Warnungen"))
      .append(")");
  if (not_run > 0) {
    text.append("\rNicht geprüft: ")
        .append(Counted(not_run, "Regel", "Regeln"))
        .append(" (der Grund steht in den Befunden)");
  }
  text.append(":\r").append(DisplayText(findings.file));
  return text;
}

std::string CheckFailedMessage(const ProcessEnd& run, const std::vector<std::string>& lines,
                               std::string_view command_line) {
  std::string text;
  // Tested first, because a program that never started has neither an exit code nor a reason of
  // its own to show.
  if (!run.started) {
    text = "korvalcheck kann nicht gestartet werden: es fehlt neben korval.";
  } else if (!lines.empty()) {
    text = "Prüfung fehlgeschlagen:";
    AppendLines(text, lines);
  } else if (run.exited) {
    text = "Prüfung fehlgeschlagen: korvalcheck endete mit Exit-Code " +
           std::to_string(run.exit_code) + ".";
  } else {
    text = "Prüfung fehlgeschlagen: korvalcheck wurde abgebrochen.";
  }
  text += "\r\r";
  text += DisplayText(command_line);
  return text;
}

std::string CommandFileErrorMessage(std::string_view path) {
  std::string text = "Die Datei ";
  text += DisplayText(path);
  text += " kann nicht geschrieben werden. Die Gruppierung wurde nicht gestartet.";
  return text;
}

std::string ViewerErrorMessage(std::string_view viewer) {
  std::string text = "Das Anzeigeprogramm ";
  text += DisplayText(viewer);
  text += " kann nicht gestartet werden. Setzen Sie ";
  text += kViewerVariable;
  text += " auf ein Programm, das Textdateien zeigt.";
  return text;
}

std::string UnusableFileNameMessage(std::string_view name) {
  std::string text = "Der Name der Datei ";
  // Appended without DisplayText, so the caller must pass the name as UTF-8, unlike the file names
  // given to the other messages.
  text += name;
  text +=
      " enthält Zeichen, die korval nicht erhalten kann. Geben Sie der Datei einen Namen aus "
      "Buchstaben, Ziffern und Satzzeichen der Windows-Codepage.";
  return text;
}

}  // namespace korval
