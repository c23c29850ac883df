/*
 * Holds the words of the workbooks as one German and one French constant and picks between them by
 * the language letter.
 */
#include "report/workbook_labels.h"

namespace korval {

namespace {

// Filled by position, in the order of the struct's members. The single words share one type, so
// the compiler does not notice two that are swapped. " alt" and " neu" start with a blank because
// they are put after a column's name.
const WorkbookLabels kGerman = {
    "Übersicht",
    "Fälle",
    "Ergebnisfelder",
    "Auffälligkeiten",
    "Gruppenwechsel",
    "Outlier-Klassen",
    "MDC- und SPG-Wechsel",
    "Geänderte Fälle",

    "Fallnummer",
    "Zeile",
    "Eintritt",
    "Austritt",
    "Endgruppe",
    "Text der Endgruppe",
    "Grouper-DRG",
    "MDC",
    "CW-Version",
    "Kostengewicht",
    "eff. Kostengewicht",
    "Gewicht im Case Mix",
    "Aufenthaltstage",
    "MVD",
    "uGVD",
    "oGVD",
    "2. oGVD",
    "Outlier-Klasse",
    "Status",
    "SPG-Marke",
    "Auffälligkeiten",
    "Prüfungen",
    "Erlös CHF",

    "Feldname",

    "in den Dateien",
    "Veränderungen",
    " alt",
    " neu",
    "Veränderung des Gewichts",
    "Veränderung Erlös CHF",
    {"beide", "nur alt", "nur neu"},
    {"Gruppe", "Outlier-Klasse", "Gewicht", "MDC", "SPG-Pfad"},
    "Hinweise",
};

// Must keep the order of kGerman; a new member of the struct needs its word at the same position
// in both.
const WorkbookLabels kFrench = {
    "Vue d'ensemble",
    "Cas",
    "Champs de résultat",
    "Constats",
    "Changements de groupe",
    "Classes d'outliers",
    "Changements CMD et SPG",
    "Cas modifiés",

    "Numéro de cas",
    "Ligne",
    "Entrée",
    "Sortie",
    "Groupe final",
    "Texte du groupe final",
    "DRG du grouper",
    "CMD",
    "Version CW",
    "Cost-weight",
    "Cost-weight eff.",
    "Poids dans le case mix",
    "Jours de séjour",
    "DMS",
    "BB",
    "BH",
    "2e BH",
    "Classe d'outlier",
    "Statut",
    "Marque SPG",
    "Constats",
    "Contrôles",
    "Recettes CHF",

    "Nom du champ",

    "Dans les fichiers",
    "Changements",
    " ancien",
    " nouveau",
    "Variation du poids",
    "Variation recettes CHF",
    {"les deux", "ancien seulement", "nouveau seulement"},
    {"groupe", "classe d'outlier", "poids", "CMD", "chemin SPG"},
    "Remarques",
};

}  // namespace

const WorkbookLabels& WorkbookLabelsFor(char language) {
  // The lower-case letter counts too, and an unknown letter gives German instead of an error. The
  // reference is to a constant that lives as long as the program.
  return language == 'F' || language == 'f' ? kFrench : kGerman;
}

}  // namespace korval
