#include "frontend/run_launcher.h"

#include <fstream>

#include "common/korval_global.h"
#include "common/platform.h"
#include "frontend/text_viewer.h"

namespace korval {

std::string_view InputFormatOfFilter(int filter_index) {
  return filter_index == kFilterSpg ? "DRG" : "MS";
}

std::string EngineCommandLine(const EngineChoice& choice) {
  std::string line(kEngineProgram);
  line += ' ';
  AppendQuoted(line, "-infile=" + choice.input_file);
  line += " -informat=";
  line += InputFormatOfFilter(choice.filter_index);
  line += " \"-cw=";
  line += choice.cost_weight_item;
  line += '"';
  // "[1.11]" names the grouper version "1.11".
  std::string_view grouper = choice.grouper_item;
  if (grouper.size() >= 2) {
    grouper = grouper.substr(1, grouper.size() - 2);
  } else {
    grouper = {};
  }
  line += " \"-grouper=";
  line += grouper;
  line += '"';
  if (choice.language_index == kLanguageGerman) line += " -language=D";
  if (choice.language_index == kLanguageFrench) line += " -language=F";
  return line;
}

std::string DefaultResultFile(std::string_view input_file) {
  return ChangeFileExt(input_file, "_drg.txt");
}

bool ResultWritten(const std::string& result_file) {
  const long long size = FileSizeOf(result_file);
  return size >= 0 && size / kResultBlock > 0;
}

std::string CommandFilePath() { return HomeDir() + "korvalen.txt"; }

bool WriteCommandFile(const std::string& path, std::string_view command_line) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(command_line.data(), static_cast<std::streamsize>(command_line.size()));
  out.write("\r\n", 2);
  out.close();
  return !out.fail();
}

std::string GroupererrorMessage(std::string_view command_line) {
  std::string text = "Groupererror:\r";
  text += command_line;
  return text;
}

std::string OutputMissingMessage(std::string_view program_dir) {
  std::string text = "3M-Grouper Output-Dateinicht gefunden. \rKontrollieren Sie den Pfad in ";
  text += program_dir;
  text += "korval.ini \rund starten Sie Korvalen neu!";
  return text;
}

std::string EngineFailedMessage(const ProcessEnd& run, std::string_view command_line) {
  std::string text;
  if (run.exited) {
    text = "Gruppierung fehlgeschlagen: korval endete mit Exit-Code " +
           std::to_string(run.exit_code) + ".";
  } else if (run.signal != 0) {
    text = "Gruppierung fehlgeschlagen: korval wurde durch Signal " + std::to_string(run.signal) +
           " abgebrochen.";
  } else {
    text = "Gruppierung fehlgeschlagen: das Ende von korval ist unbekannt.";
  }
  text += '\r';
  text += command_line;
  return text;
}

std::string CommandFileErrorMessage(std::string_view path) {
  std::string text = "Die Datei ";
  text += path;
  text += " kann nicht geschrieben werden. Die Gruppierung wurde nicht gestartet.";
  return text;
}

std::string ViewerErrorMessage(std::string_view viewer) {
  std::string text = "Das Anzeigeprogramm ";
  text += viewer;
  text += " kann nicht gestartet werden. Setzen Sie ";
  text += kViewerVariable;
  text += " auf ein Programm, das Textdateien zeigt.";
  return text;
}

std::string ReportFileFor(const std::string& result_file) {
  return ChangeFileExt(result_file, "_report.html");
}

std::string FinishedMessageWithTotals(const ReportTotals& t) {
  const std::string cmi = FormatFixed(t.case_mix_index, 3);  // "." whatever the locale
  std::string text(kFinishedMessage);
  text.append("\r\rFälle: ").append(std::to_string(t.cases));
  text.append("\rCase-Mix-Index: ").append(cmi);
  text.append("\rInlier: ").append(std::to_string(t.outliers[1]));
  text.append("\rKurzlieger (unter der unteren Grenzverweildauer): ")
      .append(std::to_string(t.outliers[2]));
  text.append("\rLanglieger (über der oberen Grenzverweildauer): ")
      .append(std::to_string(t.outliers[3] + t.outliers[4]));
  return text;
}

}  // namespace korval
