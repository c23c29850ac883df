/*
 * Turns the totals and first rows of a findings file into a titled section with two tables, in
 * German or French. FindingsTables picks one of two constant word sets, then fills one table from
 * the counts and one from the listed rows, with checks, severities, fields and notes put into the
 * language on the way. The cells hold plain text, so escaping is left to the code that renders
 * them.
 */
#include "report/findings_tables.h"

#include "common/number_text.h"
#include "report/check_words.h"
#include "csv/findings_format.h"

namespace korval {

namespace {

// The words are matched to the members of FindingsWords by position alone. All are string views,
// so a word inserted or moved in one set would still compile and shift the rest.
constexpr FindingsWords kGerman = {
    "Auffälligkeiten der Eingabe",
    "Fälle mit Auffälligkeiten",
    "Fehler",
    "Warnungen",
    "Prüfung",
    "Kennung",
    "Schwere",
    "Auffälligkeiten",
    "Die ersten %d Auffälligkeiten",
    "Fall",
    "Zeile",
    "Feld",
    "Wert",
    "Bemerkung",
    "Alle Auffälligkeiten",
    "Die Datei nennt keine Auffälligkeit.",
};

constexpr FindingsWords kFrench = {
    "Constats sur les données d'entrée",
    "cas avec constats",
    "erreurs",
    "avertissements",
    "Contrôle",
    "Code",
    "Gravité",
    "Constats",
    "Les %d premiers constats",
    "Cas",
    "Ligne",
    "Champ",
    "Valeur",
    "Remarque",
    "Tous les constats",
    "Le fichier ne nomme aucun constat.",
};

}  // namespace

// Every letter other than 'F' gives German.
const FindingsWords& FindingsWordsFor(char language) {
  return language == 'F' ? kFrench : kGerman;
}

FindingsSection FindingsTables(const FindingsOverview& f, char language) {
  const FindingsWords& w = FindingsWordsFor(language);
  FindingsSection s;
  s.title = w.title;
  s.totals = f.file + ": " + GroupThousands(f.cases) + " " + std::string(w.cases) + ", " +
             GroupThousands(f.errors) + " " + std::string(w.errors) + ", " +
             GroupThousands(f.warnings) + " " + std::string(w.warnings);

  s.counts.title = s.title;
  s.counts.header = {std::string(w.check), std::string(w.check_id), std::string(w.severity),
                     std::string(w.findings)};
  s.counts.right = {false, false, false, true};
  for (const FindingCount& c : f.by_check) {
    s.counts.rows.push_back({CheckName(c.check, language), c.check,
                             std::string(SeverityName(c.severity, language)),
                             CountCell(c.findings)});
  }
  // A table without rows shows only its note, so the sentence for no findings goes there in place
  // of the totals.
  s.counts.note = s.counts.rows.empty() ? std::string(w.none) : s.totals;

  if (static_cast<std::int64_t>(f.listed.size()) < f.rows()) {
    std::string title(w.listed);
    // Both word sets must keep "%d" in `listed`: without it find gives npos and replace throws.
    // With 100 rows listed out of more, the German title reads "Die ersten 100 Auffälligkeiten".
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
    s.listed.rows.push_back({r.case_id, r.line > 0 ? LineCell(r.line) : TableCell(),
                             FindingField(r.field, language), r.value,
                             CheckName(r.check, language),
                             std::string(SeverityName(r.severity, language)),
                             FindingNote(r.check, r.note, language)});
  }
  return s;
}

}  // namespace korval
