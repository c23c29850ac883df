/*
 * Holds the report wording as two constant tables, one German and one French, and picks between
 * them. A requested letter first goes through LabelLanguage, which settles on a language or hands
 * back the caller's fallback; LabelsFor then turns that letter into a reference to one of the
 * tables. The tables are filled by position, so the order of their entries is the order of the
 * fields in Labels, and a new field needs an entry at the same place in both. The tables are never
 * written after initialisation, so callers can share them without copying.
 */
#include "report/labels.h"

namespace korval {

namespace {

// Nearly all fields have the same type, so two swapped entries compile and merely put the wrong
// words in the report. Neighbouring literals without a comma join into one entry: the long notes
// rely on this, while a comma lost between two entries shifts those after it, and fields left over
// at the end become empty. The %d in the layout text and the %s in the mean-days text are places
// for a value and must stay. The note on ungroupable cases spells out 469 and 470, so it has to
// change together with kNotGroupableGroups.
const Labels kGerman = {
    'D',
    "de-CH",
    "Fallmix-Bericht",
    "Ergebnisdatei",
    "volle Ergebniszeilen (217 Felder)",
    "kurzes Format, %d Felder je Fallzeile",
    "Sprache der Texte",
    {"deutsch", "französisch"},
    "Kostengewichtsversionen",
    "Kennzahlen",
    "Fälle gelesen",
    "Varianten (nicht als Fälle gezählt)",
    "nicht gruppierbar",
    "durch SPG-Regeln umgeteilt",
    "Case Mix",
    "Case Mix Index (CMI)",
    "ohne effektives Kostengewicht",
    "in dieser Ergebnisdatei nicht enthalten",
    "keine",

    "Outlier-Klassen",
    {"ohne Klasse", "1 Inlier", "2 Kurzlieger (unter der unteren Grenzverweildauer)",
     "3 Langlieger (über der oberen Grenzverweildauer)",
     "4 Langlieger (über der zweiten oberen Grenzverweildauer)"},
    {"ohne", "Inlier", "Kurzlieger", "Langlieger", "Langlieger 2"},
    {"ohne", "Inlier", "< uGVD", "> oGVD", "> 2. oGVD"},

    "Aufenthaltsdauer",
    "mittlere Aufenthaltsdauer der Fälle",
    "mittlere Aufenthaltsdauer der Gruppen",
    "Verhältnis",
    "Fälle mit Aufenthaltsdauer",
    "Tage",
    "Ø Aufenthaltsdauer",
    "Gruppen",

    "SPG-Umteilungen nach Marke im SpgTrace",
    "Marke",
    "gespeicherter Code (ältere Regelwerke, ohne Pfad)",
    "Pfad ohne Schritt zur Endgruppe",
    "Häufigste Wechsel Grouper-DRG → Endgruppe",
    "Grouper-DRG",
    "Endgruppe",

    "Die 15 häufigsten Gruppen",
    "Die 15 Gruppen mit dem grössten Case Mix",
    "Gruppe",
    "Text",
    "MDC",
    "Fälle",
    "Anteil",
    "CMI",
    "Ø Tage",
    "Ø Tage Gruppe",

    "Hauptdiagnosekategorien (MDC)",
    "ohne MDC",

    "Outlier-Klassen",
    "Fälle und Case Mix je MDC",
    "Verteilung der effektiven Kostengewichte",
    "Aufenthaltsdauer gegenüber den Grenzverweildauern der Gruppe",
    "Kostengewicht, mit dem der Fall zählt",
    {"uGVD", "MVD", "oGVD", "2. oGVD"},
    "Fälle ohne Aufenthaltsdauer oder ohne geordnete Grenzverweildauern",
    "So wird gezählt",
    "Nicht gruppierbar sind die Fälle mit der Endgruppe 469 oder 470: die Fehler-DRG der "
    "Partition A im Katalog. Die übrigen Fehler-DRG (468, 476, 477, 544) sind gruppierte "
    "Operationen mit eigenem Kostengewicht.",
    "Umgeteilt ist ein Fall, dessen Endgruppe von der DRG des Groupers abweicht; gezählt nach der "
    "Marke des Schritts im SpgTrace, der die Endgruppe gesetzt hat.",
    "Case Mix: Summe der effektiven Kostengewichte; ein leeres effektives Kostengewicht zählt mit "
    "dem Kostengewicht der Gruppe. CMI = Case Mix / Fälle.",
    "Die Sprache folgt den Texten der meisten Fälle der Datei (deutsch oder französisch).",
    "Jeder Abschnitt zwischen zwei Grenzen ist in vier gleiche Teile geteilt; ein Fall genau auf "
    "einer Grenze zählt zum Abschnitt seiner Outlier-Klasse (die Tests sind strikt).",

    "Datei vom",
    "geschrieben von",
    "Grouper-Version",
    "Bericht erstellt",
    "Katalog",
    "Demonstrationskatalog: Die Zahlen dienen der Vorführung, nicht der Abrechnung.",

    "Fälle",
    "Case Mix (Summe der Kostengewichte)",
    "Kostengewicht, mit dem der Fall zählt (Klassen ungleicher Breite)",
    "Abschnitte zwischen den Grenzverweildauern der eigenen Gruppe, je in vier gleiche Teile "
    "geteilt (Tage an den Marken: Mittel über die Fälle)",
    "Aufenthaltsdauer in Tagen (letzte Säule: 31 Tage und mehr)",
    "Aufenthaltsdauer in Tagen",
    "Ø %s Tage",
    "Begriffe",

    "Pflegetage",
    "Day Mix Index (DMI)",
    "DMI",
    "Basispreis (CHF je Kostengewicht 1.0)",
    "Erlös zum Basispreis (CHF)",
    "Erlös CHF",
    "Pflegetage: die Aufenthaltstage der Fälle zusammengezählt (Austritts- minus Eintrittsdatum, "
    "ohne Urlaub: der Eintrittstag zählt, der Austrittstag nicht; die Eintagesgruppen mit 1 Tag). "
    "DMI = Case Mix der Fälle mit Aufenthaltsdauer / Pflegetage: das mittlere Gewicht eines "
    "Pflegetags.",
    "Erlös = Gewicht, mit dem der Fall zählt, × Basispreis; die Summen sind exakt und erst in der "
    "Anzeige auf den Rappen gerundet.",
    {"gruppiert", "nicht gruppierbar", "durch SPG umgeteilt"},
    "(gespeicherter Code)",
    "(unlesbar)",
};

// Entry for entry the counterpart of the German table. The inner lists keep their index meaning
// across both languages: language_names has German at 0 and French at 1, the outlier lists have no
// class at 0 and classes 1 to 4 after it, and trim_marks runs from the low bound over the mean to
// the second high bound. Sorting such a list by its French words would label the wrong figures.
// The outlier column heads contain plain < and > characters, not HTML entities, so text meant for
// a page has to be escaped on output.
const Labels kFrench = {
    'F',
    "fr-CH",
    "Rapport de case-mix",
    "Fichier de résultats",
    "lignes de résultat complètes (217 champs)",
    "format court, %d champs par ligne de cas",
    "Langue des textes",
    {"allemand", "français"},
    "Versions des cost-weights",
    "Chiffres clés",
    "Cas lus",
    "Variantes (non comptées comme cas)",
    "non groupables",
    "réattribués par les règles SPG",
    "Case mix",
    "Indice de case mix (CMI)",
    "sans cost-weight effectif",
    "absent de ce fichier de résultats",
    "aucun",

    "Classes d'outliers",
    {"sans classe", "1 inlier", "2 séjour court (sous la borne basse)",
     "3 séjour long (au-delà de la borne haute)",
     "4 séjour long (au-delà de la seconde borne haute)"},
    {"sans", "Inlier", "Court", "Long", "Long 2"},
    {"sans", "Inlier", "< BB", "> BH", "> 2e BH"},

    "Durée de séjour",
    "durée moyenne de séjour des cas",
    "durée moyenne de séjour des groupes",
    "rapport",
    "cas avec durée de séjour",
    "jours",
    "Ø durée de séjour",
    "groupes",

    "Réattributions SPG par marque du SpgTrace",
    "Marque",
    "code enregistré (anciens jeux de règles, sans chemin)",
    "chemin sans étape vers le groupe final",
    "Changements les plus fréquents DRG du grouper → groupe final",
    "DRG du grouper",
    "Groupe final",

    "Les 15 groupes les plus fréquents",
    "Les 15 groupes au plus grand case mix",
    "Groupe",
    "Texte",
    "CMD",
    "Cas",
    "Part",
    "CMI",
    "Ø jours",
    "Ø jours groupe",

    "Catégories majeures de diagnostic (CMD)",
    "sans CMD",

    "Classes d'outliers",
    "Cas et case mix par CMD",
    "Distribution des cost-weights effectifs",
    "Durée de séjour par rapport aux bornes du groupe",
    "cost-weight avec lequel le cas compte",
    {"BB", "DMS", "BH", "2e BH"},
    "cas sans durée de séjour ou sans bornes ordonnées",
    "Méthode de comptage",
    "Sont non groupables les cas du groupe final 469 ou 470 : les DRG d'erreur de la partition A "
    "du catalogue. Les autres DRG d'erreur (468, 476, 477, 544) sont des opérations groupées avec "
    "leur propre cost-weight.",
    "Est réattribué un cas dont le groupe final diffère du DRG du grouper ; compté selon la marque "
    "de l'étape du SpgTrace qui a fixé le groupe final.",
    "Case mix : somme des cost-weights effectifs ; un cost-weight effectif vide compte avec le "
    "cost-weight du groupe. CMI = case mix / cas.",
    "La langue suit les textes de la plupart des cas du fichier (allemand ou français).",
    "Chaque tronçon entre deux bornes est partagé en quatre parts égales ; un cas exactement sur "
    "une borne compte dans le tronçon de sa classe d'outlier (les tests sont stricts).",

    "Fichier du",
    "écrit par",
    "Version du grouper",
    "Rapport établi",
    "Catalogue",
    "Catalogue de démonstration : les chiffres servent à la démonstration, pas à la facturation.",

    "Cas",
    "Case mix (somme des cost-weights)",
    "Cost-weight avec lequel le cas compte (classes de largeur inégale)",
    "Tronçons entre les bornes du groupe du cas, chacun partagé en quatre parts égales (jours aux "
    "marques : moyenne sur les cas)",
    "Durée de séjour en jours (dernière colonne : 31 jours et plus)",
    "Durée de séjour en jours",
    "Ø %s jours",
    "Termes",

    "Journées d'hospitalisation",
    "Day mix index (DMI)",
    "DMI",
    "Prix de base (CHF par cost-weight 1.0)",
    "Recettes au prix de base (CHF)",
    "Recettes CHF",
    "Journées d'hospitalisation : les jours de séjour des cas additionnés (date de sortie moins "
    "date d'entrée, sans les congés : le jour d'entrée compte, celui de sortie non ; les groupes "
    "d'un jour avec 1 jour). DMI = case mix des cas avec durée de séjour / journées : le poids "
    "moyen d'une journée.",
    "Recettes = poids avec lequel le cas compte × prix de base ; les sommes sont exactes et "
    "arrondies au centime seulement à l'affichage.",
    {"groupé", "non groupable", "réattribué par SPG"},
    "(code enregistré)",
    "(illisible)",
};

}  // namespace

// An explicit letter wins over the fallback, so a user can ask for French labels on a file whose
// texts are German. For example, 'f' with fallback 'D' gives 'F', while 0 or 'X' with fallback 'F'
// also gives 'F', this time from the fallback.
char LabelLanguage(char requested, char fallback) {
  if (requested == 'D' || requested == 'd') return 'D';
  if (requested == 'F' || requested == 'f') return 'F';
  // The fallback is passed back as it came, neither checked nor made a capital, so the result is
  // sure to be 'D' or 'F' only if the caller's fallback is.
  return fallback;
}

// Accepts any letter, so there is no failure to handle: 0 or an unknown letter ends in the German
// table. The reference points to a constant with static lifetime and stays valid after the call,
// as do the string views in it, which refer to string literals. The language field of the returned
// table is a capital 'D' or 'F' even when the argument was not.
const Labels& LabelsFor(char language) {
  return language == 'F' || language == 'f' ? kFrench : kGerman;
}

}  // namespace korval
