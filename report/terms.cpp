/*
 * Holds the glossary of the reports in German and French and turns it into a table. TermsTable
 * puts the general terms first, adds those of a comparison on request, and ends with a row for
 * each distinct trace label it is given, whose explanation comes from TraceLabelText. That
 * function looks for a fixed text and otherwise builds a sentence from the label's first letter,
 * so a label unknown to the tables still gets an explanation. The texts are constants; a call
 * changes nothing outside its result.
 */
#include "report/terms.h"

#include <algorithm>

namespace korval {

namespace {

// One glossary entry in both languages. The views point at string literals, which live as long as
// the program, so the tables own no memory.
struct Term {
  // The entries are filled by position and all four members have the same type, so swapped texts
  // compile without complaint. Adjacent literals join into one: a comma left out between two texts
  // merges them, shifts the rest forward and leaves text_f empty.
  std::string_view name_d, text_d, name_f, text_f;
};

// The terms of every report.
constexpr Term kTerms[] = {
    {"Case Mix",
     "Summe der Kostengewichte, mit denen die Fälle zählen: das effektive Kostengewicht des Falls "
     "(das Kostengewicht seiner Gruppe, für Kurz- und Langlieger angepasst); wo es fehlt, weil die "
     "Gruppe keine Grenzverweildauern hat, das Kostengewicht der Gruppe.",
     "Case mix",
     "Somme des cost-weights avec lesquels les cas comptent : le cost-weight effectif du cas (celui "
     "de son groupe, ajusté pour les séjours courts et longs) ; là où il manque, faute de bornes "
     "pour le groupe, le cost-weight du groupe."},
    {"Case Mix Index (CMI)", "Case Mix geteilt durch die Zahl der Fälle: das mittlere Gewicht.",
     "Indice de case mix (CMI)", "Case mix divisé par le nombre de cas : le poids moyen."},
    {"Hauptdiagnosekategorie (MDC)",
     "Die Kategorie, zu der die Endgruppe im Katalog gehört, meist nach dem Organsystem der "
     "Hauptdiagnose (01 bis 25); dazu PRE (Prä-MDC, z. B. Transplantationen), ERR (Fehler-DRG) "
     "und SPG (Gruppen der SPG-Regeln).",
     "Catégorie majeure de diagnostic (CMD)",
     "La catégorie à laquelle le groupe final appartient dans le catalogue, le plus souvent selon "
     "le système d'organes du diagnostic principal (01 à 25) ; en plus PRE (pré-CMD, p. ex. "
     "transplantations), ERR (DRG d'erreur) et SPG (groupes des règles SPG)."},
    {"Grenzverweildauern und Outlier-Klassen",
     "Jede Gruppe hat eine mittlere Aufenthaltsdauer (MVD), eine untere (uGVD), eine obere (oGVD) "
     "und eine zweite obere Grenzverweildauer, in Tagen. Ein Fall unter der uGVD ist Kurzlieger "
     "(Klasse 2), über der oGVD Langlieger (3), über der zweiten oGVD Langlieger 2 (4), sonst "
     "Inlier (1); genau auf einer Grenze ist er Inlier. Kurz- und Langlieger zählen mit einem "
     "angepassten Kostengewicht.",
     "Bornes et classes d'outliers",
     "Chaque groupe a une durée moyenne de séjour (DMS), une borne basse (BB), une borne haute "
     "(BH) et une seconde borne haute, en jours. Un cas sous la BB est un séjour court (classe 2), "
     "au-delà de la BH un séjour long (3), au-delà de la seconde BH un séjour long 2 (4), sinon un "
     "inlier (1) ; exactement sur une borne, il est inlier. Les séjours courts et longs comptent "
     "avec un cost-weight ajusté."},
    {"nicht gruppierbar",
     "Der Grouper fand keinen medizinischen Inhalt für eine Gruppe: Endgruppe 469 (Hauptdiagnose "
     "als Entlassungsdiagnose ungültig) oder 470 (nicht gruppierbar).",
     "non groupable",
     "Le grouper n'a pas trouvé de contenu médical pour un groupe : groupe final 469 (diagnostic "
     "principal non valable comme diagnostic de sortie) ou 470 (non groupable)."},
    {"SPG-Umteilung",
     "Die SPG-Regeln setzen auf die DRG des Groupers und teilen manche Fälle einer anderen Gruppe "
     "zu. Umgeteilt ist ein Fall, dessen Endgruppe von der DRG des Groupers abweicht.",
     "Réattribution SPG",
     "Les règles SPG partent du DRG du grouper et attribuent certains cas à un autre groupe. Un "
     "cas est réattribué quand son groupe final diffère du DRG du grouper."},
    {"SpgTrace und Marke",
     "Der SpgTrace ist der Weg eines Falls durch die SPG-Regeln, Schritt für Schritt "
     "(«Marke:Gruppe»). Die Marke des Schritts, der die Endgruppe gesetzt hat, sagt, welche Regel "
     "den Fall umgeteilt hat; die Marken dieses Berichts stehen unten.",
     "SpgTrace et marque",
     "Le SpgTrace est le chemin d'un cas à travers les règles SPG, pas à pas («marque:groupe»). "
     "La marque de l'étape qui a fixé le groupe final dit quelle règle a réattribué le cas ; les "
     "marques de ce rapport figurent ci-dessous."},
};

// The terms of a comparison.
constexpr Term kCompareTerms[] = {
    {"zugeordnete Fälle",
     "Fälle mit derselben Fallnummer in beiden Dateien; kommt eine Nummer in einer Datei mehrmals "
     "vor, wird der erste Fall dem ersten zugeordnet, der zweite dem zweiten usw.",
     "cas appariés",
     "Cas du même numéro dans les deux fichiers ; quand un numéro figure plusieurs fois dans un "
     "fichier, le premier cas est apparié au premier, le deuxième au deuxième, etc."},
    {"Teile der Veränderung",
     "Die Veränderung des Case Mix ist aufgeteilt in: zugeordnete Fälle mit anderer Endgruppe; "
     "zugeordnete Fälle in gleicher Gruppe mit anderer Outlier-Klasse oder anderem Kostengewicht; "
     "Fälle, die nur in einer Datei stehen. Die Teile ergeben zusammen genau die Veränderung.",
     "parties de la variation",
     "La variation du case mix est répartie en : cas appariés avec un autre groupe final ; cas "
     "appariés du même groupe avec une autre classe d'outlier ou un autre cost-weight ; cas "
     "présents dans un seul fichier. Les parties donnent ensemble exactement la variation."},
};

// The wording for one known label. The order differs from Term: the label comes first and is
// common to both languages, then the German text, then the French.
struct LabelText {
  std::string_view label, text_d, text_f;
};

// The labels of the rule sets' steps that set a final group.
constexpr LabelText kLabels[] = {
    {"spg", "eine Regel des SPG-Regelwerks selbst (nach Alter, Diagnose, Eingriff oder Verlauf)",
     "une règle du jeu de règles SPG lui-même (selon l'âge, le diagnostic, l'intervention ou le "
     "déroulement)"},
    {"Exit-PREMDC",
     "frühes Ende: die DRG des Groupers ist eine Prä-MDC-Gruppe und bleibt",
     "fin anticipée : le DRG du grouper est un groupe pré-CMD et reste"},
    {"Exit-859", "frühes Ende in Gruppe 859", "fin anticipée dans le groupe 859"},
    {"Exit-915", "frühes Ende in Gruppe 915", "fin anticipée dans le groupe 915"},
    {"no-Lpremdc",
     "frühes Ende für Fälle, deren Gruppe keine Prä-MDC-Gruppe ist (Verlegung oder Kurzaufenthalt)",
     "fin anticipée pour des cas dont le groupe n'est pas pré-CMD (transfert ou séjour bref)"},
    {"R521", "frühes Ende in Gruppe 915 nach Diagnose und Eingriffen der Schmerztherapie",
     "fin anticipée dans le groupe 915 selon le diagnostic et les interventions antalgiques"},
    {"Tdelic", "Geburt: ein Eingriff der Tabelle Tdelic bestimmt die Gruppe",
     "accouchement : une intervention de la table Tdelic détermine le groupe"},
    {"Tsingproc", "ein einzelner Eingriff der Tabelle Tsingproc bestimmt die Gruppe",
     "une seule intervention de la table Tsingproc détermine le groupe"},
    {"Tcbproc", "ein Paar von Eingriffen der Tabelle Tcbproc bestimmt die Gruppe",
     "une paire d'interventions de la table Tcbproc détermine le groupe"},
    {"Tapcc", "der Schweregrad des Falls wählt die Gruppe aus der Tabelle Tapcc",
     "le degré de sévérité du cas choisit le groupe dans la table Tapcc"},
    {"Tapcc2", "der Schweregrad des Falls wählt die Gruppe aus der Tabelle Tapcc2",
     "le degré de sévérité du cas choisit le groupe dans la table Tapcc2"},
    {"Tapccm", "Schweregrad und Intensivbehandlung wählen die Gruppe aus der Tabelle Tapccm",
     "sévérité et soins intensifs choisissent le groupe dans la table Tapccm"},
    {"Tccm", "ein Eingriff der Tabelle Tccm zur Gruppe bestimmt die Gruppe",
     "une intervention de la table Tccm du groupe détermine le groupe"},
    {"Tapmop", "mehr Eingriffsstufen, als die Tabelle Tapmop der Gruppe erlaubt",
     "plus de niveaux d'intervention que la table Tapmop du groupe ne le permet"},
    {"(stored code)",
     "ältere Regelwerke speichern nur die Gruppe, ohne Weg", "les anciens jeux de règles "
     "enregistrent seulement le groupe, sans chemin"},
    {"(unreadable)", "ein Weg ohne Schritt zur Endgruppe (nach 128 Zeichen abgeschnitten)",
     "un chemin sans étape vers le groupe final (coupé après 128 caractères)"},
};

}  // namespace

// Tries the fixed texts first and the first letter only afterwards, so "Tapcc" gets its own
// wording although it also begins with T. Any language other than 'F' gives German. The label goes
// into the built sentences as it stands, without escaping.
std::string TraceLabelText(std::string_view label, char language) {
  const bool french = language == 'F';
  // The whole label must match, with the same case: "Tapcc" does not stand in for "Tapcc2", and
  // "tapcc" would end at the general sentence below.
  for (const LabelText& l : kLabels) {
    if (l.label == label) return std::string(french ? l.text_f : l.text_d);
  }
  // An owned copy, because operator+ for std::string has long had no overload that takes a
  // string_view.
  const std::string name(label);
  // The length test comes first: it keeps label[0] from being read on an empty label, and sends a
  // bare "L" to the general sentence instead of naming a list. A label such as "Lxy" is worded as
  // a code list.
  if (label.size() > 1 && label[0] == 'L') {
    return french ? "un code du cas figure dans la liste de codes " + name + " des règles"
                  : "ein Code des Falls steht in der Codeliste " + name + " der Regeln";
  }
  // Reached only by labels without a fixed text, so a table that needs a more exact explanation
  // gets it by an entry in kLabels, with no change here.
  if (label.size() > 1 && label[0] == 'T') {
    return french ? "la table " + name + " des règles donne le groupe"
                  : "die Tabelle " + name + " der Regeln gibt die Gruppe";
  }
  // The last resort for whatever is left, including one-letter labels; it says no more than that
  // the step exists.
  return french ? "étape " + name + " des règles SPG" : "Schritt " + name + " der SPG-Regeln";
}

// The rows keep the order in which the terms stand in the tables, so moving an entry there moves
// it in the report. `labels` may hold repeats and empty strings; with no usable label the table
// simply ends after the terms.
Table TermsTable(char language, bool comparison, const std::vector<std::string>& labels) {
  const bool french = language == 'F';
  Table t;
  // One flag for each of the two cells that the rows below hold.
  t.right = {false, false};
  // Takes the table by reference, so the rows land in the one that is returned. The conversions
  // are spelled out because a string_view does not turn into a std::string implicitly.
  auto add = [&t, french](const Term& term) {
    t.rows.push_back({std::string(french ? term.name_f : term.name_d),
                      std::string(french ? term.text_f : term.text_d)});
  };
  for (const Term& term : kTerms) add(term);
  if (comparison) {
    for (const Term& term : kCompareTerms) add(term);
  }
  // Collected in a list of its own, since the caller's is const and may name a label several
  // times. The labels "spg", "", "Tapcc", "spg" leave "spg" and "Tapcc".
  std::vector<std::string> sorted;
  for (const std::string& l : labels) {
    // The linear search works on the still unsorted list; its cost grows with the square of the
    // number of distinct labels, which suits a short list.
    if (!l.empty() && std::find(sorted.begin(), sorted.end(), l) == sorted.end()) {
      sorted.push_back(l);
    }
  }
  // Makes the order independent of how the caller lists the labels. The comparison goes by bytes,
  // so "(stored code)" comes before "Tapcc", and "Tapcc" before "spg", as capitals precede small
  // letters.
  std::sort(sorted.begin(), sorted.end());
  for (const std::string& l : sorted) {
    // The prefix sets these rows apart from the terms above. The label is passed on without it, as
    // TraceLabelText compares the bare label: "spg" gives the row "Marke spg" with the fixed
    // German text.
    t.rows.push_back({(french ? "Marque " : "Marke ") + l, TraceLabelText(l, language)});
  }
  return t;
}

}  // namespace korval
