#include "report/findings_tables.h"

#include "common/number_text.h"
#include "report/findings_format.h"

namespace korval {

namespace {

struct Words {
  std::string_view title;
  std::string_view cases, errors, warnings;
  std::string_view check, severity, findings;
  std::string_view error, warning;
  std::string_view listed;  // "the first %d findings"
  std::string_view case_id, line, field, value, note;
  std::string_view all_listed;
  std::string_view none;
};

constexpr Words kGerman = {
    "Auffälligkeiten der Eingabe",
    "Fälle mit Auffälligkeiten",
    "Fehler",
    "Warnungen",
    "Prüfung",
    "Schwere",
    "Auffälligkeiten",
    "Fehler",
    "Warnung",
    "Die ersten %d Auffälligkeiten",
    "Fall",
    "Zeile",
    "Feld",
    "Wert",
    "Bemerkung",
    "Alle Auffälligkeiten",
    "Die Datei nennt keine Auffälligkeit.",
};

constexpr Words kFrench = {
    "Constats sur les données d'entrée",
    "cas avec constats",
    "erreurs",
    "avertissements",
    "Contrôle",
    "Gravité",
    "Constats",
    "erreur",
    "avertissement",
    "Les %d premiers constats",
    "Cas",
    "Ligne",
    "Champ",
    "Valeur",
    "Remarque",
    "Tous les constats",
    "Le fichier ne nomme aucun constat.",
};

std::string_view SeverityWord(const Words& w, std::string_view severity) {
  return severity == kSeverityError ? w.error : w.warning;
}

}  // namespace

FindingsSection FindingsTables(const FindingsOverview& f, char language) {
  const Words& w = language == 'F' ? kFrench : kGerman;
  FindingsSection s;
  s.title = w.title;
  s.totals = f.file + ": " + GroupThousands(f.cases) + " " + std::string(w.cases) + ", " +
             GroupThousands(f.errors) + " " + std::string(w.errors) + ", " +
             GroupThousands(f.warnings) + " " + std::string(w.warnings);

  s.counts.title = s.title;
  s.counts.header = {std::string(w.check), std::string(w.severity), std::string(w.findings)};
  s.counts.right = {false, false, true};
  for (const FindingCount& c : f.by_check) {
    s.counts.rows.push_back(
        {c.check, std::string(SeverityWord(w, c.severity)), GroupThousands(c.findings)});
  }
  s.counts.note = s.counts.rows.empty() ? std::string(w.none) : s.totals;

  if (static_cast<std::int64_t>(f.listed.size()) < f.rows()) {
    std::string title(w.listed);
    title.replace(title.find("%d"), 2, std::to_string(f.listed.size()));
    s.listed.title = title;
  } else {
    s.listed.title = w.all_listed;
  }
  s.listed.header = {std::string(w.case_id), std::string(w.line),  std::string(w.field),
                     std::string(w.value),   std::string(w.check), std::string(w.severity),
                     std::string(w.note)};
  s.listed.right = {false, true, false, false, false, false, false};
  for (const FindingRow& r : f.listed) {
    s.listed.rows.push_back({r.case_id, r.line > 0 ? std::to_string(r.line) : std::string(),
                             r.field, r.value, r.check, std::string(SeverityWord(w, r.severity)),
                             r.note});
  }
  return s;
}

}  // namespace korval
