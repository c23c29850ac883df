/*
 * Turns the findings that the engine writes in English into German or French for display. A check
 * is looked up by its id in one table, which is built on the first lookup and not changed
 * afterwards. A note is then compared with that check's English patterns in table order; the first
 * that fits yields the figures in it, and these are put into the wording of the wanted language.
 * Field names go through a second table, with numbered diagnoses and procedures worked out from
 * their digits, and severities are compared with two constants. The language 'F' gives French and
 * other values give German; an id, note, field or severity that is not recognised comes back as it
 * was given.
 */
#include "report/check_words.h"

#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "csv/findings_format.h"

namespace korval {

namespace {

// A note as the engine writes it and in the two languages; "%s" stands for a figure the engine
// puts in (the same figures in the same order in all three).
struct NoteWords {
  // The table fills these by position, so each entry must list English, German, French in that
  // order. They are owned strings rather than views because EveryWay joins parts into texts that
  // exist nowhere else. The English text serves as the pattern to recognise a note by; the other
  // two are what gets written out.
  std::string english, german, french;
};

// One check with its name in two languages and its notes. There is no English name here, since the
// id is what stands in when a check is not found. The order of `notes` matters: FindingNote stops
// at the first pattern that fits, so a pattern whose figure could swallow the words of another has
// to come after it.
struct CheckWords {
  std::string_view id;
  std::string_view german, french;
  std::vector<NoteWords> notes;
};

// The notes made of parts: one part of each list after the other, every way (a list holding an
// empty part makes its part optional). A part with more words comes first in its list, so that a
// note is matched by the pattern that takes in its optional parts rather than by one whose
// figure swallows them.
std::vector<NoteWords> EveryWay(const std::vector<std::vector<NoteWords>>& lists) {
  // The start is one note with three empty texts, not an empty vector: the loops below extend what
  // is already there, so with no note to begin with nothing would ever be added. Called with no
  // lists, the function therefore returns this single empty note.
  std::vector<NoteWords> notes = {{}};
  // The number of notes is multiplied by the length of each list, so lists of 2, 1 and 3 parts
  // give 6 notes. A list without parts would leave no notes at all; an optional part is written as
  // a list that also holds an empty note.
  for (const std::vector<NoteWords>& parts : lists) {
    std::vector<NoteWords> longer;
    // Earlier lists vary slowest. From {A, B} and {x, empty} the result is Ax, A, Bx, B, so the
    // note with the optional part still stands before the one that lacks it, which is the order
    // FindingNote relies on.
    for (const NoteWords& note : notes) {
      for (const NoteWords& part : parts) {
        // The three languages are extended by the same part in the same step, which keeps their
        // figures in line with each other. Nothing is put between the parts, so a part has to
        // bring its own leading blank, comma or colon; French parts carry the blank before the
        // colon as well.
        longer.push_back({note.english + part.english, note.german + part.german,
                          note.french + part.french});
      }
    }
    // The extended notes replace the shorter ones, so half-built notes do not end up in the
    // result. `longer` is made anew for the next list.
    notes = std::move(longer);
  }
  return notes;
}

// The run's note when -auto chooses no versions: why, the versions used in their place, and
// for which cases.
std::vector<NoteWords> AutoChoosesNoVersionsNotes() {
  // The lists have 2, 1, 3, 2, 2 and 2 parts, which makes 48 patterns. They hold between one and
  // four figures: the cost-weight version is in each of them, while the kind of input, the -cw
  // value and the grouper version come with their own parts. In the lists with an empty part, that
  // part stands last; moved to the front, it would let the version figure take in text such as "
  // (no -cw given: the oldest catalogue)" and leave it in English inside a German sentence.
  return EveryWay({
      {{"-auto chooses versions per case only for DRG2007, DRG2009 and MEDSTATFAC input, not for "
        "%s",
        "-auto wählt die Versionen je Fall nur für Eingaben DRG2007, DRG2009 und MEDSTATFAC, "
        "nicht für %s",
        "-auto ne choisit les versions par cas que pour les entrées DRG2007, DRG2009 et "
        "MEDSTATFAC, pas pour %s"},
       {"the case line is empty, so -auto chose no versions",
        "die Fallzeile ist leer, -auto hat also keine Versionen gewählt",
        "la ligne du cas est vide, -auto n'a donc choisi aucune version"}},
      {{": cost-weight version %s", ": Kostengewichtsversion %s",
        " : version des cost-weights %s"}},
      {{" (-cw=%s names no version: the oldest catalogue)",
        " (-cw=%s nennt keine Version: der älteste Katalog)",
        " (-cw=%s ne désigne aucune version : le catalogue le plus ancien)"},
       {" (no -cw given: the oldest catalogue)", " (kein -cw angegeben: der älteste Katalog)",
        " (aucun -cw donné : le catalogue le plus ancien)"},
       {}},
      {{" and grouper version %s", " und Grouper-Version %s", " et la version du grouper %s"},
       {" and no grouper version", " und keine Grouper-Version", " et aucune version du grouper"}},
      {{" without its code mappings", " ohne ihre Code-Zuordnungen",
        " sans ses correspondances de codes"},
       {}},
      {{" were used for every case", " wurden für jeden Fall verwendet",
        " ont été utilisées pour chaque cas"},
       {" were used for the case", " wurden für den Fall verwendet",
        " ont été utilisées pour le cas"}},
  });
}

// The notes on the codes of the stay before admission and of the admission type that MEDSTAT did
// not have: what the code stands for, and what becomes of it.
std::vector<NoteWords> NewSpigesCodeNotes() {
  // Two sets are built apart and then joined, since each ending belongs to its own beginnings: the
  // sentence about the SPG rules goes with the rehabilitation codes, the one about the grouper
  // with the admission types. A single call holding the four beginnings and both endings would
  // also produce pairs that mix the two.
  std::vector<NoteWords> notes = EveryWay({
      {{"a rehabilitation clinic of another hospital",
        "eine Rehabilitationsklinik eines anderen Spitals",
        "une clinique de réadaptation d'un autre hôpital"},
       {"a rehabilitation unit of the same hospital",
        "eine Rehabilitationsabteilung desselben Spitals",
        "une unité de réadaptation du même hôpital"}},
      {{", a code that MEDSTAT did not have: kept; the SPG rules read its first character, 8 "
        "(other), so the case does not count as transferred in",
        ", ein Code, den MEDSTAT nicht hatte: beibehalten; die SPG-Regeln lesen sein erstes "
        "Zeichen, 8 (andere), der Fall zählt also nicht als zuverlegt",
        ", un code que MEDSTAT n'avait pas : conservé ; les règles SPG lisent son premier "
        "caractère, 8 (autre), le cas ne compte donc pas comme transféré"}},
  });
  // The second set, again two beginnings with one ending.
  const std::vector<NoteWords> admission_types = EveryWay({
      {{"a transfer back after more than 18 days elsewhere",
        "eine Rückverlegung nach mehr als 18 Tagen anderswo",
        "un retransfert après plus de 18 jours ailleurs"},
       {"a repatriation", "eine Rückführung", "un rapatriement"}},
      {{", a code that MEDSTAT did not have: kept, the grouper reads it as it stands",
        ", ein Code, den MEDSTAT nicht hatte: beibehalten, der Grouper liest ihn, wie er steht",
        ", un code que MEDSTAT n'avait pas : conservé, le grouper le lit tel quel"}},
  });
  // The order of the two sets does not affect the matching: none of the four patterns holds a
  // "%s", so each fits one exact note and no other.
  notes.insert(notes.end(), admission_types.begin(), admission_types.end());
  return notes;
}

// Every check of the engine (engine/case_checks.h), with every note it writes.
const std::vector<CheckWords>& Checks() {
  // Built on the first call and kept until the program ends; the language guarantees that this
  // happens once even if several threads call at the same time. The English texts are compared
  // character by character with the engine's notes, so a changed comma or blank there has to be
  // repeated here, or the note is passed through in English. A translation needs as many "%s" as
  // its English text, in the same order, because figures are filled in by position. Ids must be
  // unique, as the search stops at the first.
  static const std::vector<CheckWords> kChecks = {
      {"VALUE_MISSING",
       "Wert fehlt",
       "Valeur manquante",
       {{"empty: the stay is read as 0", "leer: die Aufenthaltsdauer wird als 0 gelesen",
         "vide : la durée de séjour est lue comme 0"},
        {"empty: read as empty (the age from it as 0)",
         "leer: als leer gelesen (das Alter daraus als 0)",
         "vide : lu comme vide (l'âge qui en découle comme 0)"},
        {"empty: no group, its cost weight is read as 0",
         "leer: keine Gruppe, ihr Kostengewicht wird als 0 gelesen",
         "vide : pas de groupe, son cost-weight est lu comme 0"},
        {"empty: read as 0", "leer: als 0 gelesen", "vide : lu comme 0"},
        {"empty: the versions are chosen for the year 9999 (read as 9999)",
         "leer: die Versionen werden für das Jahr 9999 gewählt (als 9999 gelesen)",
         "vide : les versions sont choisies pour l'année 9999 (lu comme 9999)"}}},
      {"DATE_UNREADABLE",
       "Datum unlesbar",
       "Date illisible",
       {{"not a date YYYYMMDD from 30 December 1899 on: the stay is read as 0",
         "kein Datum JJJJMMTT ab dem 30. Dezember 1899: die Aufenthaltsdauer wird als 0 gelesen",
         "pas une date AAAAMMJJ dès le 30 décembre 1899 : la durée de séjour est lue comme 0"},
        {"not a date YYYYMMDD (YYYY0000 when only the year is known): read as given, the age "
         "from it as 0",
         "kein Datum JJJJMMTT (JJJJ0000, wenn nur das Jahr bekannt ist): wie angegeben gelesen, "
         "das Alter daraus als 0",
         "pas une date AAAAMMJJ (AAAA0000 si seule l'année est connue) : lu tel quel, l'âge qui "
         "en découle comme 0"},
        {"characters 1 to 4 are no year: the versions are chosen for the year 9999 (read as "
         "9999)",
         "Zeichen 1 bis 4 sind kein Jahr: die Versionen werden für das Jahr 9999 gewählt (als "
         "9999 gelesen)",
         "les caractères 1 à 4 ne sont pas une année : les versions sont choisies pour l'année "
         "9999 (lu comme 9999)"}}},
      {"TIME_UNREADABLE",
       "Uhrzeit unlesbar",
       "Heure illisible",
       {{"characters 9 and 10 are no hour 00 to 23: the stay in hours is read as 0",
         "Zeichen 9 und 10 sind keine Stunde 00 bis 23: die Aufenthaltsdauer in Stunden wird als "
         "0 gelesen",
         "les caractères 9 et 10 ne sont pas une heure de 00 à 23 : la durée de séjour en heures "
         "est lue comme 0"},
        {"characters 11 and 12 are no minute 00 to 59: the minutes are read as 0",
         "Zeichen 11 und 12 sind keine Minute 00 bis 59: die Minuten werden als 0 gelesen",
         "les caractères 11 et 12 ne sont pas une minute de 00 à 59 : les minutes sont lues comme "
         "0"},
        {"no hour, while the other date of the stay has one: the stay in hours is read as 0",
         "ohne Stunde, während das andere Datum des Aufenthalts eine hat: die Aufenthaltsdauer in "
         "Stunden wird als 0 gelesen",
         "sans heure, alors que l'autre date du séjour en a une : la durée de séjour en heures "
         "est lue comme 0"}}},
      {"NUMBER_UNREADABLE",
       "Zahl unlesbar",
       "Nombre illisible",
       {{"not a whole number of years: read as 0", "keine ganze Zahl von Jahren: als 0 gelesen",
         "pas un nombre entier d'années : lu comme 0"},
        {"not a whole number of hours: no leave is deducted (read as 0)",
         "keine ganze Zahl von Stunden: kein Urlaub wird abgezogen (als 0 gelesen)",
         "pas un nombre entier d'heures : aucun congé n'est déduit (lu comme 0)"},
        {"not a whole number of grams: passed to the grouper as it stands",
         "keine ganze Zahl von Gramm: so an den Grouper weitergegeben",
         "pas un nombre entier de grammes : transmis tel quel au grouper"},
        {"not a whole number of days: read as 0", "keine ganze Zahl von Tagen: als 0 gelesen",
         "pas un nombre entier de jours : lu comme 0"}}},
      {"NUMBER_NEGATIVE",
       "Zahl negativ",
       "Nombre négatif",
       {{"negative: used as given (it lengthens the stay)",
         "negativ: wie angegeben verwendet (verlängert den Aufenthalt)",
         "négatif : utilisé tel quel (il allonge le séjour)"},
        {"negative: used as given", "negativ: wie angegeben verwendet",
         "négatif : utilisé tel quel"}}},
      {"SEX_UNKNOWN",
       "Geschlecht unbekannt",
       "Sexe inconnu",
       {{"not 1 (male) or 2 (female): used as given",
         "nicht 1 (männlich) oder 2 (weiblich): wie angegeben verwendet",
         "ni 1 (masculin) ni 2 (féminin) : utilisé tel quel"}}},
      {"CHOICE_UNKNOWN",
       "Code nicht vorgesehen",
       "Code non prévu",
       {{"not one of the codes 1, 2, 3, 4, 5, 8, 9: used as given",
         "keiner der Codes 1, 2, 3, 4, 5, 8, 9: wie angegeben verwendet",
         "aucun des codes 1, 2, 3, 4, 5, 8, 9 : utilisé tel quel"},
        {"not one of the codes 1 to 9, 55, 66 of the stay before admission: used as given",
         "keiner der Codes 1 bis 9, 55, 66 des Aufenthalts vor dem Eintritt: wie angegeben "
         "verwendet",
         "aucun des codes 1 à 9, 55, 66 du séjour avant l'entrée : utilisé tel quel"},
        {"not one of the codes 0 to 9, 44, 55, 66: used as given",
         "keiner der Codes 0 bis 9, 44, 55, 66: wie angegeben verwendet",
         "aucun des codes 0 à 9, 44, 55, 66 : utilisé tel quel"},
        {"not one of the codes 0 to 5, 8, 9: used as given",
         "keiner der Codes 0 bis 5, 8, 9: wie angegeben verwendet",
         "aucun des codes 0 à 5, 8, 9 : utilisé tel quel"}}},
      {"PRINCIPAL_DIAGNOSIS_MISSING",
       "Hauptdiagnose fehlt",
       "Diagnostic principal manquant",
       {{"no principal diagnosis: read as empty", "keine Hauptdiagnose: als leer gelesen",
         "pas de diagnostic principal : lu comme vide"}}},
      {"DIAGNOSIS_FORM",
       "Diagnosecode in falscher Form",
       "Code de diagnostic mal formé",
       {{"not of the form of an ICD-10 code (a letter, two digits, up to four more): used as "
         "given",
         "nicht in der Form eines ICD-10-Codes (ein Buchstabe, zwei Ziffern, bis zu vier weitere): "
         "wie angegeben verwendet",
         "pas de la forme d'un code CIM-10 (une lettre, deux chiffres, jusqu'à quatre de plus) : "
         "utilisé tel quel"}}},
      {"PROCEDURE_FORM",
       "Behandlungscode in falscher Form",
       "Code d'intervention mal formé",
       {{"not of the form of a CHOP code (a digit, then one to seven digits or letters): used as "
         "given",
         "nicht in der Form eines CHOP-Codes (eine Ziffer, dann eine bis sieben Ziffern oder "
         "Buchstaben): wie angegeben verwendet",
         "pas de la forme d'un code CHOP (un chiffre, puis un à sept chiffres ou lettres) : "
         "utilisé tel quel"}}},
      {"BIRTH_AFTER_ADMISSION",
       "Geburt nach dem Eintritt",
       "Naissance après l'entrée",
       {{"after the admission date: used as given",
         "nach dem Eintrittsdatum: wie angegeben verwendet",
         "après la date d'entrée : utilisé tel quel"},
        {"the birth year comes after the year of admission: used as given",
         "das Geburtsjahr liegt nach dem Eintrittsjahr: wie angegeben verwendet",
         "l'année de naissance suit l'année d'entrée : utilisé tel quel"}}},
      {"DISCHARGE_BEFORE_ADMISSION",
       "Austritt vor dem Eintritt",
       "Sortie avant l'entrée",
       {{"before the admission: used as given (the stay is read as 0)",
         "vor dem Eintritt: wie angegeben verwendet (die Aufenthaltsdauer wird als 0 gelesen)",
         "avant l'entrée : utilisé tel quel (la durée de séjour est lue comme 0)"}}},
      {"AGE_OUT_OF_RANGE",
       "Alter ausserhalb von 0 bis 135",
       "Âge hors de 0 à 135",
       {{"outside 0 to 135 years: used as given",
         "ausserhalb von 0 bis 135 Jahren: wie angegeben verwendet",
         "hors de 0 à 135 ans : utilisé tel quel"},
        {"empty, and the birth and admission dates give %s years, more than 135: used as given",
         "leer, und Geburts- und Eintrittsdatum ergeben %s Jahre, mehr als 135: wie angegeben "
         "verwendet",
         "vide, et les dates de naissance et d'entrée donnent %s ans, plus de 135 : utilisé tel "
         "quel"}}},
      {"AGE_MISMATCH",
       "Alter passt nicht zu den Daten",
       "Âge incohérent avec les dates",
       {{"the birth and admission dates give %s years: used as given",
         "Geburts- und Eintrittsdatum ergeben %s Jahre: wie angegeben verwendet",
         "les dates de naissance et d'entrée donnent %s ans : utilisé tel quel"}}},
      {"NEWBORN_WEIGHT_MISSING",
       "Neugeborenes ohne Aufnahmegewicht",
       "Nouveau-né sans poids à l'admission",
       {{"a newborn (admitted as a birth or in its first 28 days) without admission weight: read "
         "as 0",
         "ein Neugeborenes (als Geburt oder in den ersten 28 Lebenstagen eingetreten) ohne "
         "Aufnahmegewicht: als 0 gelesen",
         "un nouveau-né (admis à la naissance ou dans ses 28 premiers jours) sans poids à "
         "l'admission : lu comme 0"}}},
      {"NEWBORN_WEIGHT_OUT_OF_RANGE",
       "Aufnahmegewicht unter 250 g",
       "Poids à l'admission sous 250 g",
       {{"admission weight of a newborn below 250 g: used as given",
         "Aufnahmegewicht eines Neugeborenen unter 250 g: wie angegeben verwendet",
         "poids à l'admission d'un nouveau-né inférieur à 250 g : utilisé tel quel"}}},
      {"LEAVE_LONGER_THAN_STAY",
       "Urlaub länger als der Aufenthalt",
       "Congé plus long que le séjour",
       {{"longer than the stay of %s hours: used as given (the stay after leave is read as 0)",
         "länger als der Aufenthalt von %s Stunden: wie angegeben verwendet (die "
         "Aufenthaltsdauer nach Urlaub wird als 0 gelesen)",
         "plus long que le séjour de %s heures : utilisé tel quel (la durée de séjour après congé "
         "est lue comme 0)"}}},
      {"CASE_EMPTY",
       "Fall ohne Daten",
       "Cas sans données",
       {{"no case data (an empty line or record): grouped as an empty case (read as empty)",
         "keine Falldaten (eine leere Zeile oder ein leerer Satz): als leerer Fall gruppiert (als "
         "leer gelesen)",
         "pas de données de cas (une ligne ou un enregistrement vide) : groupé comme un cas vide "
         "(lu comme vide)"}}},
      {kCheckRecordBeforeMb,
       "Satz vor dem ersten MB-Satz",
       "Enregistrement avant le premier MB",
       {{"comes before the file's first MB record: belongs to no case, its values are dropped",
         "steht vor dem ersten MB-Satz der Datei: gehört zu keinem Fall, seine Werte werden "
         "verworfen",
         "précède le premier enregistrement MB du fichier : n'appartient à aucun cas, ses valeurs "
         "sont écartées"}}},
      {kCheckCaseIdTwice,
       "Fallnummer doppelt",
       "Numéro de cas en double",
       {{"the case identifier is also that of the case at line %s: both cases used as given",
         "die Fallnummer ist auch die des Falls in Zeile %s: beide Fälle wie angegeben verwendet",
         "le numéro de cas est aussi celui du cas de la ligne %s : les deux cas utilisés tels "
         "quels"}}},
      {"COST_WEIGHT_VERSION_WITHOUT_ROWS",
       "Kostengewichtsversion ohne Zeilen",
       "Version des cost-weights sans lignes",
       {{"drg.inx has no rows of this version: every cost weight is read as empty or 0 (drg.inx "
         "holds: %s)",
         "drg.inx hat keine Zeilen dieser Version: jedes Kostengewicht wird als leer oder 0 "
         "gelesen (drg.inx enthält: %s)",
         "drg.inx n'a pas de lignes de cette version : chaque cost-weight est lu comme vide ou 0 "
         "(drg.inx contient : %s)"}}},
      {"COST_WEIGHT_VERSION_NOT_GIVEN",
       "Kostengewichtsversion nicht angegeben",
       "Version des cost-weights non indiquée",
       EveryWay({{{"-cw=%s names no version", "-cw=%s nennt keine Version",
                   "-cw=%s ne désigne aucune version"},
                  {"no -cw given", "kein -cw angegeben", "aucun -cw donné"}},
                 {{": every case was completed with the oldest catalogue, %s (used as the "
                   "default); give -cw=VERSION for the catalogue of the cases' year",
                   ": jeder Fall wurde mit dem ältesten Katalog ergänzt, %s (als Vorgabe "
                   "verwendet); -cw=VERSION für den Katalog des Jahrs der Fälle angeben",
                   " : chaque cas a été complété avec le catalogue le plus ancien, %s (utilisé "
                   "par défaut) ; donner -cw=VERSION pour le catalogue de l'année des cas"}}})},
      {"AUTO_CHOOSES_NO_VERSIONS",
       "-auto wählt keine Versionen",
       "-auto ne choisit aucune version",
       AutoChoosesNoVersionsNotes()},
      // The checks of a SpiGes file (engine/spiges_case.h); their fields are the file's own
      // element and attribute names, shown as they stand.
      {"SPIGES_CASE_WITHOUT_ADMINISTRATIVES",
       "Fall ohne Administratives",
       "Cas sans Administratives",
       {{"no Administratives element (a partial delivery): the case cannot be grouped and has no "
         "result line",
         "kein Element Administratives (eine Teillieferung): der Fall kann nicht gruppiert werden "
         "und hat keine Ergebniszeile",
         "aucun élément Administratives (une livraison partielle) : le cas ne peut pas être "
         "groupé et n'a pas de ligne de résultat"}}},
      {"SPIGES_ATTRIBUTE_MISSING",
       "SpiGes-Attribut fehlt",
       "Attribut SpiGes manquant",
       {{"the enterprise number is missing: ExtraFields 1 of every case stays empty",
         "die Unternehmensnummer fehlt: ExtraFields 1 jedes Falls bleibt leer",
         "le numéro d'entreprise manque : ExtraFields 1 de chaque cas reste vide"},
        {"the site's BUR number: ExtraFields 0 of the case stays empty",
         "die BUR-Nummer des Standorts: ExtraFields 0 des Falls bleibt leer",
         "le numéro REE du site : ExtraFields 0 du cas reste vide"},
        {"the hospital's BUR number: MbField2 empty", "die BUR-Nummer des Spitals: MbField2 leer",
         "le numéro REE de l'hôpital : MbField2 vide"},
        {"the statistics case type: MbField6 empty", "die Fallart der Statistik: MbField6 leer",
         "le type de cas de la statistique : MbField6 vide"},
        {"the age at admission: no birth year can be derived, the age is read as 0",
         "das Alter beim Eintritt: kein Geburtsjahr ableitbar, das Alter wird als 0 gelesen",
         "l'âge à l'entrée : aucune année de naissance ne peut être déduite, l'âge est lu comme "
         "0"},
        {"the age in days of a child under one year: the birth date is taken as the year of "
         "admission only",
         "das Alter in Tagen eines Kindes unter einem Jahr: als Geburtsdatum wird nur das "
         "Eintrittsjahr genommen",
         "l'âge en jours d'un enfant de moins d'un an : seule l'année d'entrée est prise comme "
         "date de naissance"},
        {"no id: put after the codes with ids, in the order of the file",
         "keine id: hinter die Codes mit id gestellt, in der Reihenfolge der Datei",
         "pas d'id : placé après les codes avec id, dans l'ordre du fichier"},
        {"a diagnosis without its code: not read", "eine Diagnose ohne ihren Code: nicht gelesen",
         "un diagnostic sans son code : non lu"},
        {"a treatment without its code: not read", "eine Behandlung ohne ihren Code: nicht gelesen",
         "un traitement sans son code : non lu"},
        {"the case has no identifier: its result line has none either",
         "der Fall hat keine Fallnummer: seine Ergebniszeile hat auch keine",
         "le cas n'a pas de numéro : sa ligne de résultat n'en a pas non plus"}}},
      {"SPIGES_VALUE_UNREADABLE",
       "SpiGes-Wert unlesbar",
       "Valeur SpiGes illisible",
       {{"not a whole number of days from 1: the birth date is taken as the year of admission "
         "only",
         "keine ganze Zahl von Tagen ab 1: als Geburtsdatum wird nur das Eintrittsjahr genommen",
         "pas un nombre entier de jours à partir de 1 : seule l'année d'entrée est prise comme "
         "date de naissance"},
        {"not a whole number from 1: put after the codes with ids, in the order of the file",
         "keine ganze Zahl ab 1: hinter die Codes mit id gestellt, in der Reihenfolge der Datei",
         "pas un nombre entier à partir de 1 : placé après les codes avec id, dans l'ordre du "
         "fichier"}}},
      {"SPIGES_ID_SEQUENCE",
       "ids nicht fortlaufend",
       "ids non consécutifs",
       {{"the id of an earlier element of the case: both read, in the order of the file",
         "die id eines früheren Elements des Falls: beide gelesen, in der Reihenfolge der Datei",
         "l'id d'un élément précédent du cas : les deux lus, dans l'ordre du fichier"},
        {"the ids do not run 1, 2, 3 ... without gaps: read in the order of the ids, closed up",
         "die ids laufen nicht lückenlos 1, 2, 3 ...: in der Reihenfolge der ids gelesen, "
         "Lücken geschlossen",
         "les ids ne se suivent pas 1, 2, 3 ... sans lacune : lus dans l'ordre des ids, lacunes "
         "comblées"}}},
      {"SPIGES_VALUE_FORM",
       "SpiGes-Wert in falscher Form",
       "Valeur SpiGes mal formée",
       {{"not of the form of a MedStat region (GE03, or four digits from 1000): used as given",
         "nicht in der Form einer MedStat-Region (GE03 oder vier Ziffern ab 1000): wie angegeben "
         "verwendet",
         "pas de la forme d'une région MedStat (GE03, ou quatre chiffres dès 1000) : utilisé tel "
         "quel"},
        {"not an ISO country code (CHE) or a world-region code: used as given",
         "kein ISO-Ländercode (CHE) und kein Code einer Weltregion: wie angegeben verwendet",
         "ni un code de pays ISO (CHE) ni un code de région du monde : utilisé tel quel"},
        {"not of the form YYYYMMDDhh (or YYYYMMDD without the hour): used as given",
         "nicht in der Form JJJJMMTThh (oder JJJJMMTT ohne Stunde): wie angegeben verwendet",
         "pas de la forme AAAAMMJJhh (ou AAAAMMJJ sans l'heure) : utilisé tel quel"},
        {"not a whole number of hours in intensive care: used as given (the SPG rules take any "
         "value but empty and 0 as a stay in intensive care)",
         "keine ganze Zahl von Stunden auf der Intensivstation: wie angegeben verwendet (die "
         "SPG-Regeln nehmen jeden Wert ausser leer und 0 als Aufenthalt auf der Intensivstation)",
         "pas un nombre entier d'heures aux soins intensifs : utilisé tel quel (les règles SPG "
         "prennent toute valeur sauf vide et 0 pour un séjour aux soins intensifs)"}}},
      {"SPIGES_CODE_UNKNOWN",
       "SpiGes-Code nicht vorgesehen",
       "Code SpiGes non prévu",
       EveryWay(
           {{{"not one of the office's codes of ", "keiner der BFS-Codes für ",
              "aucun des codes de l'OFS pour "}},
            {{"the case type (A, B, C)", "die Fallart (A, B, C)", "le type de cas (A, B, C)"},
             {"the referring party", "die einweisende Instanz",
              "l'instance qui a adressé le patient"},
             {"the ward class", "die Liegeklasse", "la classe d'hospitalisation"},
             {"the main service unit (M000 to M990)", "die Hauptleistungsstelle (M000 bis M990)",
              "le centre de prestations principal (M000 à M990)"},
             {"the main payer", "den Hauptkostenträger", "le principal répondant des coûts"}},
            {{": used as given", ": wie angegeben verwendet", " : utilisé tel quel"}}})},
      {"SPIGES_CODE_NEW",
       "Neuer SpiGes-Code",
       "Nouveau code SpiGes",
       NewSpigesCodeNotes()},
      {"SPIGES_VALUE_CUT",
       "SpiGes-Wert gekürzt",
       "Valeur SpiGes tronquée",
       {{"longer than the %s characters the case record holds: cut to %s",
         "länger als die %s Zeichen, die der Fallsatz fasst: gekürzt auf %s",
         "plus long que les %s caractères que contient l'enregistrement du cas : tronqué à %s"},
        {"longer than the %s characters the case record holds: cut",
         "länger als die %s Zeichen, die der Fallsatz fasst: gekürzt",
         "plus long que les %s caractères que contient l'enregistrement du cas : tronqué"}}},
      {"SPIGES_WEIGHT_TOO_HEAVY",
       "Gewicht über 9999 g",
       "Poids au-delà de 9999 g",
       {{"more than the 9999 g that the four digits of the case record hold: read as 9999",
         "mehr als die 9999 g, die die vier Ziffern des Fallsatzes fassen: als 9999 gelesen",
         "plus que les 9999 g que contiennent les quatre chiffres de l'enregistrement du cas : lu "
         "comme 9999"}}},
      {"SPIGES_CODES_CUT",
       "Mehr Codes als der Falltext fasst",
       "Plus de codes que le texte du cas n'en contient",
       {{"more diagnoses than the 51 of the case text: these codes are not used",
         "mehr Diagnosen als die 51 des Falltexts: diese Codes werden nicht verwendet",
         "plus de diagnostics que les 51 du texte du cas : ces codes ne sont pas utilisés"},
        {"more treatments than the 100 of the case text: these codes are not used",
         "mehr Behandlungen als die 100 des Falltexts: diese Codes werden nicht verwendet",
         "plus de traitements que les 100 du texte du cas : ces codes ne sont pas utilisés"}}},
      {"SPIGES_CODE_MARK",
       "Code mit Kennzeichen",
       "Code avec signe",
       {{"the code carries a mark (†, * or !) that SpiGes codes leave out: read without it",
         "der Code trägt ein Kennzeichen (†, * oder !), das SpiGes-Codes weglassen: ohne es "
         "gelesen",
         "le code porte un signe (†, * ou !) que les codes SpiGes omettent : lu sans lui"}}},
      {"SPIGES_ADDITION_NOT_CARRIED",
       "Zusatz nicht übernommen",
       "Complément non repris",
       {{"the code it belongs to: the case text has no place for the link, the code is read as a "
         "diagnosis of its own",
         "der Code, zu dem sie gehört: der Falltext hat keinen Platz für die Verknüpfung, der "
         "Code wird als eigene Diagnose gelesen",
         "le code auquel il se rattache : le texte du cas n'a pas de place pour le lien, le code "
         "est lu comme un diagnostic à part entière"}}},
      {"SPIGES_VENTILATION_NOT_GROUPED",
       "Beatmung nicht gruppiert",
       "Ventilation non groupée",
       {{"hours of mechanical ventilation: the grouper record has no column for them, so the "
         "grouping does not see them",
         "Stunden maschineller Beatmung: der Grouper-Satz hat keine Spalte dafür, die Gruppierung "
         "sieht sie also nicht",
         "heures de ventilation mécanique : l'enregistrement du grouper n'a pas de colonne pour "
         "elles, le groupement ne les voit donc pas"}}},
      {"SPIGES_CHARACTER_NOT_IN_CODE_PAGE",
       "Zeichen nicht in Windows-1252",
       "Caractère absent de Windows-1252",
       {{"1 character that Windows-1252 does not have, written as ?",
         "1 Zeichen, das Windows-1252 nicht hat, als ? geschrieben",
         "1 caractère que Windows-1252 n'a pas, écrit comme ?"},
        {"%s characters that Windows-1252 does not have, written as ?",
         "%s Zeichen, die Windows-1252 nicht hat, als ? geschrieben",
         "%s caractères que Windows-1252 n'a pas, écrits comme ?"}}},
      {"SPIGES_SEPARATOR_IN_VALUE",
       "Trennzeichen im Wert",
       "Séparateur dans la valeur",
       {{"a |, carriage return or line feed, which the case text cannot hold, written as a blank",
         "ein |, Wagenrücklauf oder Zeilenvorschub, den der Falltext nicht aufnehmen kann, als "
         "Leerzeichen geschrieben",
         "un |, retour chariot ou saut de ligne, que le texte du cas ne peut contenir, écrit "
         "comme une espace"}}},
      {"SPIGES_ELEMENT_TWICE",
       "Element doppelt",
       "Élément en double",
       {{"a second element of this kind in the case: not read (the first one is)",
         "ein zweites Element dieser Art im Fall: nicht gelesen (das erste wird gelesen)",
         "un deuxième élément de ce type dans le cas : non lu (le premier l'est)"}}},
      {"SPIGES_ELEMENT_UNKNOWN",
       "Element unbekannt",
       "Élément inconnu",
       {{"an element this reader does not know: not read",
         "ein Element, das dieser Leser nicht kennt: nicht gelesen",
         "un élément que ce lecteur ne connaît pas : non lu"}}},
      {"SPIGES_VERSION_NEWER",
       "Neuere SpiGes-Version",
       "Version SpiGes plus récente",
       {{"a SpiGes version after 1.4: read as 1.4 (attributes that 1.4 does not have are not "
         "read)",
         "eine SpiGes-Version nach 1.4: als 1.4 gelesen (Attribute, die 1.4 nicht hat, werden "
         "nicht gelesen)",
         "une version SpiGes postérieure à 1.4 : lue comme 1.4 (les attributs que 1.4 n'a pas ne "
         "sont pas lus)"}}},
  };
  // Returned by reference, so callers share the one table and pointers to its entries stay valid
  // for as long as the program runs.
  return kChecks;
}

// The entry for `id`, or nullptr when the table has none, which callers must test before use. The
// id has to agree exactly, capitals included. The search runs through the table from the top,
// which is cheap enough for a table of this size.
const CheckWords* Find(std::string_view id) {
  for (const CheckWords& c : Checks()) {
    // The address is that of the entry in the static table, not of a copy: `c` is a reference, and
    // making it a value would return a pointer to a local that is gone after the loop.
    if (c.id == id) return &c;
  }
  return nullptr;
}

// The placeholder for a figure. Matches and Filled both search for it and step over it by its
// size, so the marker could be changed here together with the texts of the table. Other percent
// signs have no meaning, as these texts are not passed to a printf function.
constexpr std::string_view kFigure = "%s";

// True when `note` is `pattern` with a text in place of each "%s"; the texts in `figures`.
bool Matches(std::string_view pattern, std::string_view note,
             std::vector<std::string_view>& figures) {
  // FindingNote hands in the same vector for one pattern after the other, and a pattern that fails
  // halfway may have left figures in it. Without this they would come before the figures of the
  // pattern that fits, and Filled would put them into the wrong places.
  figures.clear();
  std::size_t hole = pattern.find(kFigure);
  // A pattern without a figure has to equal the whole note. This is how "1 character that
  // Windows-1252 does not have, written as ?" is told from the plural pattern with its "%s
  // characters".
  if (hole == std::string_view::npos) return pattern == note;
  // The text before the first figure must open the note. When a pattern begins with "%s", this
  // text is empty and any note passes the test.
  if (!note.starts_with(pattern.substr(0, hole))) return false;
  note.remove_prefix(hole);
  // From here on, `note` and `pattern` both stand just behind the literal text already compared:
  // `note` begins with a figure, and `pattern` begins with the literal that follows that figure.
  // Each round of the loop restores this state.
  pattern.remove_prefix(hole + kFigure.size());
  while (true) {
    // Looks for the next figure in what is left of the pattern. The literal before it marks where
    // the current figure ends; with no further figure, substr with npos takes the whole remainder
    // of the pattern.
    hole = pattern.find(kFigure);
    const std::string_view literal = pattern.substr(0, hole);
    if (hole == std::string_view::npos) {
      // The last figure runs up to the literal that ends the note.
      if (note.size() < literal.size() || !note.ends_with(literal)) return false;
      // The last figure takes everything between the current position and the closing literal.
      // With the pattern "longer than the %s characters the case record holds: cut to %s" and a
      // note ending in "cut to ABC", the closing literal is empty and the figure is "ABC". The
      // stored views point into the caller's note, so they are usable only while that text exists.
      figures.push_back(note.substr(0, note.size() - literal.size()));
      // A figure must hold at least one character. A note that breaks off where its last figure
      // should stand does not fit, and the next pattern is tried.
      return !figures.back().empty();
    }
    // An inner figure ends at the first place where the following literal occurs, so it is as
    // short as possible, and the search does not go back to try a later place. In "longer than the
    // 20 characters the case record holds: cut to ABC" the literal " characters the case record
    // holds: cut to " is found at position 2, which gives the figure "20".
    const std::size_t at = note.find(literal);
    // Position 0 would mean an empty figure and is refused, as for the last one. It also means
    // that a pattern with two "%s" directly after each other cannot match, because the empty
    // literal between them is found at once; patterns need some text between their figures.
    if (at == std::string_view::npos || at == 0) return false;
    figures.push_back(note.substr(0, at));
    // Drops the figure and the literal behind it, so that the note begins with the next figure.
    // With "20" found at position 2 in the example above, the rest is "ABC".
    note.remove_prefix(at + literal.size());
    pattern.remove_prefix(hole + kFigure.size());
  }
}

// The counterpart of Matches: puts the figures into `wording`, the first into the first "%s" and
// so on. There is no way to name a figure by number, which is why a translation must keep the
// order of the English text even where its grammar would prefer another.
std::string Filled(std::string_view wording, const std::vector<std::string_view>& figures) {
  std::string out;
  std::size_t next = 0;
  while (true) {
    const std::size_t hole = wording.find(kFigure);
    // Copies the literal text up to the next figure. When there is none, `hole` is npos and substr
    // gives the whole rest, so the tail is already in `out` when the next line returns.
    out.append(wording.substr(0, hole));
    if (hole == std::string_view::npos) return out;
    // If the wording had more holes than there are figures, the surplus ones would be left empty
    // instead of reading past the end of the vector; surplus figures are dropped. A figure is
    // appended to `out` and not searched again, so a "%s" within a figure stays as it is.
    if (next < figures.size()) out.append(figures[next++]);
    wording.remove_prefix(hole + kFigure.size());
  }
}

// A field name as the findings carry it, and the words shown for it. The views refer to string
// literals, so the table owns no memory and can be a compile-time constant.
struct FieldWords {
  std::string_view field, german, french;
};

// Names are compared whole, so "Age" does not catch a longer name that begins with it. Diagnoses
// and procedures are absent because they carry a number and are handled by EntryOf. A new field
// without a line here is still shown, under its own name.
constexpr FieldWords kFields[] = {
    {"CaseId", "Fallnummer", "Numéro de cas"},
    {"Sex", "Geschlecht", "Sexe"},
    {"BirthDate", "Geburtsdatum", "Date de naissance"},
    {"Age", "Alter", "Âge"},
    {"AdmissionDate", "Eintrittsdatum", "Date d'entrée"},
    {"DischargeDate", "Austrittsdatum", "Date de sortie"},
    {"MbField17", "Aufenthalt vor dem Eintritt", "Séjour avant l'entrée"},
    {"AdmissionType", "Eintrittsart", "Mode d'entrée"},
    {"LeaveHours", "Urlaubsstunden", "Heures de congé"},
    {"DischargeDecision", "Entscheid für den Austritt", "Décision de sortie"},
    {"DischargeDestination", "Aufenthalt nach dem Austritt", "Séjour après la sortie"},
    {"DischargeTreatment", "Behandlung nach dem Austritt", "Traitement après la sortie"},
    {"BirthWeight", "Aufnahmegewicht", "Poids à l'admission"},
    {"FinalDrg", "Endgruppe", "Groupe final"},
    {"StayDays", "Aufenthaltstage", "Jours de séjour"},
    {"VersionDate", "Datum für die Versionen", "Date des versions"},
    {"CostWeightVersion", "Kostengewichtsversion", "Version des cost-weights"},
    {"RecordType", "Satzart", "Type d'enregistrement"},
};

// "Diagnosis3" -> 3, for a field `stem` followed by digits only; -1 otherwise.
int EntryOf(std::string_view field, std::string_view stem) {
  // Refuses the bare stem, which has no number, and more than three digits. The limit keeps the
  // result at 999 or below, so the int below cannot overflow: "Diagnosis1234" gives -1 and is
  // shown as it stands.
  if (!field.starts_with(stem) || field.size() == stem.size() || field.size() > stem.size() + 3) {
    return -1;
  }
  // Reads the digits from left to right: for "Diagnosis12", `n` goes from 0 to 1 to 12. Leading
  // zeros are accepted, so "Diagnosis012" gives 12 as well.
  int n = 0;
  for (char c : field.substr(stem.size())) {
    // One character that is not a digit rejects the whole name, so a field that merely begins with
    // the stem is not taken for a numbered entry. The cast is needed because isdigit is undefined
    // for negative values, which a plain char can have for bytes above 127.
    if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

// The heading of a check in the wanted language. The result is a string of its own, independent of
// both the table and the argument.
std::string CheckName(std::string_view id, char language) {
  const CheckWords* c = Find(id);
  // An id that the table does not have is shown as its own name, so a finding does not lose its
  // heading.
  if (c == nullptr) return std::string(id);
  // Only the capital 'F' selects French; a lower-case 'f' gives German like other letters.
  // FindingNote, FindingField and SeverityName make the same comparison, so the parts of one
  // finding agree when they are given the same letter.
  return std::string(language == 'F' ? c->french : c->german);
}

// Translates a note by recognising its English wording and writing the same figures into the other
// language. The patterns of the check named by `id` are the only ones tried: a note filed under
// another check's id is returned in English even if that other check knows it.
std::string FindingNote(std::string_view id, std::string_view note, char language) {
  const CheckWords* c = Find(id);
  if (c == nullptr) return std::string(note);
  std::vector<std::string_view> figures;
  // The first fitting pattern wins, so the order in the table decides between patterns that could
  // both fit. `figures` holds views into `note`, which the caller keeps alive during the call;
  // Filled copies them into the returned string.
  for (const NoteWords& n : c->notes) {
    if (Matches(n.english, note, figures))
      return Filled(language == 'F' ? n.french : n.german, figures);
  }
  // No pattern fits, for instance because the note's wording differs from the table by a
  // character. The reader then gets the English text in full rather than a blank.
  return std::string(note);
}

// The words for a field name. It tries the fixed names first, then a numbered diagnosis, then a
// numbered procedure, and otherwise returns the name unchanged.
std::string FindingField(std::string_view field, char language) {
  const bool french = language == 'F';
  for (const FieldWords& f : kFields) {
    if (f.field == field) return std::string(french ? f.french : f.german);
  }
  // Zero is a valid entry number here, the principal diagnosis, which is why failure is reported
  // as -1 and the test is for 0 or more. A plain test for a non-zero value would lose "Diagnosis0"
  // and accept the -1.
  if (const int n = EntryOf(field, "Diagnosis"); n >= 0) {
    if (n == 0) return french ? "Diagnostic principal" : "Hauptdiagnose";
    // The number is shown as it was read, without adding 1: entry 0 is the principal diagnosis, so
    // "Diagnosis1" is already the first additional one, "Nebendiagnose 1". The parentheses make
    // the choice of language come first, and the number is then appended to either text.
    return (french ? "Diagnostic supplémentaire " : "Nebendiagnose ") + std::to_string(n);
  }
  if (const int n = EntryOf(field, "Procedure"); n >= 0) {
    // Same scheme as for the diagnoses: "Procedure0" is the principal treatment and "Procedure2"
    // becomes "Behandlung 2" or "Traitement 2".
    if (n == 0) return french ? "Traitement principal" : "Hauptbehandlung";
    return (french ? "Traitement " : "Behandlung ") + std::to_string(n);
  }
  // Reached by names outside the table and by numbered names that EntryOf refuses, such as
  // "Diagnosis" without a number. Element and attribute names of a SpiGes file that are not in the
  // table take this way too.
  return std::string(field);
}

// Unlike the other functions it returns a view. For the two known severities it refers to a string
// literal; for another value it is the argument itself, so the caller has to keep that text alive
// as long as the result is used.
std::string_view SeverityName(std::string_view severity, char language) {
  const bool french = language == 'F';
  if (severity == kSeverityError) return french ? "erreur" : "Fehler";
  if (severity == kSeverityWarning) return french ? "avertissement" : "Warnung";
  // An unfamiliar severity is shown as written instead of being forced into one of the two known
  // ones.
  return severity;
}

}  // namespace korval
