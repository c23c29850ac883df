# The demonstration catalogue as one model: MDCs, DRG families with the grouping conditions that
# the stand-in grouper applies, the SPG groups, and the code vocabulary. make_tables.py turns it
# into the index sources (data/tables/) and the grouper dictionaries (data/grouper/); the samples
# (make_samples.py) are written by hand against it.
#
# Every value here is invented for demonstration: plausible, never an official catalogue.

# MDC code -> (German name, French name, principal-diagnosis patterns of the MDC).
MDCS = {
    "PRE": ("Prä-MDC", "Pré-MDC", []),
    "01": ("Krankheiten und Störungen des Nervensystems",
           "Maladies et troubles du système nerveux",
           ["G*", "I60*", "I61*", "I62*", "I63*", "I64*", "I65*", "I66*", "I67*", "I69*",
            "C70*", "C71*", "C72*", "D32*", "D33*", "D43*", "S06*", "S14*", "R56*"]),
    "02": ("Krankheiten und Störungen des Auges", "Maladies et troubles de l'oeil",
           ["H0*", "H1*", "H2*", "H3*", "H4*", "H5*", "C69*", "S05*"]),
    "03": ("Krankheiten und Störungen des Ohres, der Nase, des Mundes und des Halses",
           "Maladies et troubles des oreilles, du nez, de la bouche et de la gorge",
           ["H6*", "H7*", "H8*", "H9*", "J0*", "J30*", "J31*", "J32*", "J33*", "J34*", "J35*",
            "J36*", "J37*", "J38*", "C0*", "C10*", "C11*", "C12*", "C13*", "C14*", "C30*",
            "C31*", "C32*", "K0*", "K1*", "S02*"]),
    "04": ("Krankheiten und Störungen der Atmungsorgane",
           "Maladies et troubles de l'appareil respiratoire",
           ["J1*", "J2*", "J4*", "J6*", "J8*", "J9*", "C33*", "C34*", "C78*", "A15*", "A16*",
            "E84*", "I26*", "R06*", "S27*"]),
    "05": ("Krankheiten und Störungen des Kreislaufsystems",
           "Maladies et troubles de l'appareil circulatoire",
           ["I0*", "I1*", "I2*", "I3*", "I4*", "I5*", "I7*", "I8*", "I95*", "R00*", "R07*",
            "T82*", "Z45*", "Z95*"]),
    "06": ("Krankheiten und Störungen der Verdauungsorgane",
           "Maladies et troubles du tube digestif",
           ["K2*", "K3*", "K4*", "K5*", "K6*", "K9*", "C15*", "C16*", "C17*", "C18*", "C19*",
            "C20*", "C21*", "A0*", "R10*", "R11*"]),
    "07": ("Krankheiten und Störungen an hepatobiliärem System und Pankreas",
           "Maladies et troubles du système hépatobiliaire et du pancréas",
           ["K7*", "K8*", "C22*", "C23*", "C24*", "C25*", "B15*", "B16*", "B17*", "B18*"]),
    "08": ("Krankheiten und Störungen an Muskel-Skelett-System und Bindegewebe",
           "Maladies et troubles de l'appareil musculo-squelettique et du tissu conjonctif",
           ["M*", "S32*", "S42*", "S43*", "S52*", "S62*", "S72*", "S73*", "S82*", "S83*",
            "S92*", "T84*", "C40*", "C41*", "C49*"]),
    "09": ("Krankheiten und Störungen an Haut, Unterhaut und Mamma",
           "Maladies et troubles de la peau, des tissus sous-cutanés et du sein",
           ["L*", "C43*", "C44*", "C50*", "D05*", "N60*", "N61*", "N62*", "N63*", "S01*",
            "S21*", "S31*", "S41*", "S51*", "S61*", "S71*", "S81*", "S91*"]),
    "10": ("Endokrine, Ernährungs- und Stoffwechselkrankheiten",
           "Maladies endocriniennes, nutritionnelles et métaboliques",
           ["E0*", "E1*", "E2*", "E3*", "E4*", "E5*", "E6*", "E7*", "E8*", "C73*", "C74*",
            "D34*", "D35*"]),
    "11": ("Krankheiten und Störungen der Harnorgane",
           "Maladies et troubles des reins et des voies urinaires",
           ["N0*", "N1*", "N2*", "N3*", "C64*", "C65*", "C66*", "C67*", "C68*", "R31*",
            "R33*", "T83*"]),
    "12": ("Krankheiten und Störungen der männlichen Geschlechtsorgane",
           "Maladies et troubles de l'appareil génital masculin",
           ["N4*", "N50*", "N51*", "C60*", "C61*", "C62*", "C63*"]),
    "13": ("Krankheiten und Störungen der weiblichen Geschlechtsorgane",
           "Maladies et troubles de l'appareil génital féminin",
           ["N7*", "N8*", "N9*", "C51*", "C52*", "C53*", "C54*", "C55*", "C56*", "C57*",
            "D25*", "D26*", "D27*"]),
    "14": ("Schwangerschaft, Geburt und Wochenbett", "Grossesse, accouchement et post-partum",
           ["O*"]),
    "15": ("Neugeborene", "Nouveau-nés", ["P*", "Z38*"]),
    "16": ("Krankheiten des Blutes, der blutbildenden Organe und des Immunsystems",
           "Maladies du sang, des organes hématopoïétiques et du système immunitaire",
           ["D5*", "D6*", "D7*", "D80*", "D81*", "D84*", "D86*"]),
    "17": ("Hämatologische und solide Neubildungen",
           "Néoplasies hématologiques et solides",
           ["C81*", "C82*", "C83*", "C84*", "C85*", "C88*", "C9*", "D45*", "D46*", "D47*",
            "Z51*"]),
    "18": ("Infektiöse und parasitäre Krankheiten", "Maladies infectieuses et parasitaires",
           ["A*", "B*", "T814*"]),
    "19": ("Psychische Krankheiten und Störungen", "Maladies et troubles mentaux",
           ["F0*", "F2*", "F3*", "F4*", "F5*", "F6*", "F7*", "F8*", "F9*"]),
    "20": ("Alkohol- und Drogengebrauch und dadurch bedingte Störungen",
           "Consommation d'alcool et de drogues et troubles induits",
           ["F1*"]),
    "21": ("Verletzungen, Vergiftungen und toxische Wirkungen von Drogen und Medikamenten",
           "Traumatismes, empoisonnements et effets toxiques des drogues et médicaments",
           ["S*", "T0*", "T1*", "T4*", "T5*", "T6*", "T7*", "T8*"]),
    "22": ("Verbrennungen", "Brûlures", ["T20*", "T21*", "T22*", "T23*", "T24*", "T25*",
                                        "T29*", "T30*", "T31*"]),
    "23": ("Faktoren, die den Gesundheitszustand beeinflussen",
           "Facteurs influant sur l'état de santé", ["Z*", "R*"]),
    "24": ("Polytrauma", "Polytraumatisme", ["T06*", "T07*"]),
    "25": ("HIV-Krankheit", "Maladie VIH", ["B20*", "B21*", "B22*", "B23*", "B24*"]),
    "ERR": ("Fehler-DRG und sonstige DRG", "GHM d'erreur et autres GHM", []),
    "SPG": ("Spitalgruppen", "Groupes hospitaliers", []),
}

# Variant suffixes of a family, in the order of its numbers.
SPLITS = {
    "one": [("", "")],
    "cc": [(" mit KK", " avec CC"), (" ohne KK", " sans CC")],
    "mcc": [(" mit äusserst schweren KK", " avec CC extrêmement sévères"),
            (" mit KK", " avec CC"), (" ohne KK", " sans CC")],
    "age": [(", Alter > 17 mit KK", ", âge > 17 avec CC"),
            (", Alter > 17 ohne KK", ", âge > 17 sans CC"),
            (", Alter < 18", ", âge < 18")],
}


def fam(numbers, part, mdc, de, fr, split="one", **cond):
    """One DRG family: its group numbers (one per variant of `split`), partition, MDC, texts and
    the grouping conditions shared by the variants."""
    assert len(numbers) == len(SPLITS[split]), (numbers, split)
    return dict(numbers=numbers, part=part, mdc=mdc, de=de, fr=fr, split=split, cond=cond,
                rule_only=False)


def rule(drg, **cond):
    """A further grouper rule for a group that a family already describes."""
    return dict(numbers=(drg,), split="one", cond=cond, rule_only=True)


def mdc_pdx(mdc):
    return ",".join(MDCS[mdc][2])


# The families the stand-in grouper gives, in rule order within each section.
PRE_FAMILIES = [
    fam((103,), "P", "PRE", "Herztransplantation", "Transplantation cardiaque", proc="3751"),
    fam((302,), "P", "PRE", "Nierentransplantation", "Transplantation rénale", proc="5569"),
    fam((480,), "P", "PRE", "Lebertransplantation", "Transplantation hépatique", proc="5059"),
    fam((495,), "P", "PRE", "Lungentransplantation", "Transplantation pulmonaire", proc="335*"),
    fam((803,), "P", "PRE", "Allogene Knochenmarktransplantation",
        "Greffe de moelle osseuse allogénique", proc="4102,4103,4105,4106,4108"),
    fam((804,), "P", "PRE", "Autologe Knochenmarktransplantation",
        "Greffe de moelle osseuse autologue", proc="4100,4101,4104,4107,4109"),
    fam((541,), "P", "PRE", "Extrakorporale Membranoxygenation",
        "Oxygénation par membrane extracorporelle", proc="3965"),
    fam((482,), "P", "PRE", "Tracheostomie", "Trachéostomie", proc="311,3121,3129"),
]

NEWBORN_FAMILIES = [
    fam((637,), "M", "15", "Neugeborenes, Aufnahmegewicht < 750 g",
        "Nouveau-né, poids à l'admission < 750 g", pdx="P*,Z38*", age="0", weight="1-749"),
    fam((386,), "M", "15", "Neugeborenes, Aufnahmegewicht 750 bis 1499 g",
        "Nouveau-né, poids à l'admission de 750 à 1499 g", pdx="P*,Z38*", age="0",
        weight="750-1499"),
    fam((387,), "M", "15", "Frühgeborenes mit schweren Problemen",
        "Prématuré avec problèmes majeurs", pdx="P*,Z38*", age="0", weight="1500-2499",
        maxdxlevel="3-"),
    fam((388,), "M", "15", "Frühgeborenes ohne schwere Probleme",
        "Prématuré sans problème majeur", pdx="P*,Z38*", age="0", weight="1500-2499"),
    fam((389,), "M", "15", "Reifes Neugeborenes mit schweren Problemen",
        "Nouveau-né à terme avec problèmes majeurs", pdx="P*", age="0", maxdxlevel="3-"),
    fam((390,), "M", "15", "Neugeborenes mit anderen signifikanten Problemen",
        "Nouveau-né avec autres problèmes significatifs", pdx="P*", age="0"),
    fam((629,), "M", "15", "Neugeborenes, Aufnahmegewicht > 2499 g, Normalgeburt",
        "Nouveau-né, poids à l'admission > 2499 g, naissance normale", pdx="Z38*", age="0"),
    fam((391,), "M", "15", "Normales Neugeborenes", "Nouveau-né normal", pdx="P*,Z38*"),
]

# Operations that stand before the MDC sections because they decide whatever the principal
# diagnosis is.
EARLY_SURGICAL = [
    fam((564,), "P", "06", "Adipositaschirurgie mit äusserst schweren KK",
        "Chirurgie de l'obésité avec CC extrêmement sévères",
        proc="4382,4431,4438,4468,4495", maxdxlevel="3-"),
    fam((288,), "P", "10", "Eingriffe bei Adipositas", "Interventions pour obésité",
        pdx="E66*", proc="4382,4431,4438,4468,4495,43*,44*"),
]

SURGICAL_FAMILIES = [
    # 01 Nervensystem
    fam((530,), "P", "01", "Kraniotomie mit äusserst schweren KK",
        "Craniotomie avec CC extrêmement sévères", proc="01*,02*", maxdxlevel="4-"),
    fam((738, 739), "P", "01", "Kraniotomie, Alter < 18", "Craniotomie, âge < 18", "cc",
        proc="01*,02*", age="-17"),
    fam((1, 2), "P", "01", "Kraniotomie, Alter > 17", "Craniotomie, âge > 17", "cc",
        proc="01*,02*"),
    fam((4,), "P", "01", "Eingriffe am Rückenmark", "Interventions sur la moelle épinière",
        proc="03*"),
    fam((6,), "P", "01", "Dekompression des Karpaltunnels", "Décompression du canal carpien",
        proc="0443"),
    fam((7, 8), "P", "01", "Eingriffe an peripheren Nerven und Hirnnerven",
        "Interventions sur les nerfs périphériques et crâniens", "cc", proc="04*,05*"),
    # 02 Auge
    fam((36,), "P", "02", "Eingriffe an der Retina", "Interventions sur la rétine",
        proc="145*,146*,147*"),
    fam((39,), "P", "02", "Eingriffe an der Linse mit oder ohne Vitrektomie",
        "Interventions sur le cristallin avec ou sans vitrectomie", proc="13*"),
    fam((42,), "P", "02", "Intraokuläre Eingriffe ausser an Retina, Iris und Linse",
        "Interventions intraoculaires sauf rétine, iris et cristallin", proc="12*,14*"),
    fam((40, 41), "P", "02", "Extraokuläre Eingriffe ausser Orbita",
        "Interventions extraoculaires sauf orbite", "cc", proc="08*,09*,15*,16*"),
    # 03 HNO
    fam((49,), "P", "03", "Grosse Eingriffe an Kopf und Hals",
        "Interventions majeures sur la tête et le cou", proc="30*,3174,404*"),
    fam((55,), "P", "03", "Verschiedene Eingriffe an Ohr, Nase, Mund und Hals",
        "Interventions diverses sur les oreilles, le nez, la bouche et la gorge",
        proc="20*,21*"),
    fam((57, 59), "P", "03", "Tonsillektomie und Adenotomie",
        "Amygdalectomie et adénoïdectomie", "cc", proc="282*,283*,286*"),
    fam((63,), "P", "03", "Andere Eingriffe an Ohr, Nase, Mund und Hals",
        "Autres interventions sur les oreilles, le nez, la bouche et la gorge",
        proc="22*,24*,25*,27*,29*,31*,76*,86*", maxproclevel="2-"),
    # 04 Atmung
    fam((75,), "P", "04", "Grosse Eingriffe am Thorax", "Interventions thoraciques majeures",
        proc="32*,34*"),
    fam((76, 77), "P", "04", "Andere Eingriffe an den Atmungsorganen",
        "Autres interventions sur l'appareil respiratoire", "cc", proc="33*,31*", maxproclevel="2-"),
    # 05 Kreislauf
    fam((545,), "P", "05", "Herzklappeneingriff mit äusserst schweren KK",
        "Intervention valvulaire cardiaque avec CC extrêmement sévères", proc="35*",
        maxdxlevel="4-"),
    fam((104, 105), "P", "05", "Eingriffe an Herzklappen mit Herzkatheter",
        "Interventions valvulaires cardiaques avec cathétérisme", "cc", proc="35*"),
    fam((547,), "P", "05", "Koronare Bypass-Operation mit äusserst schweren KK",
        "Pontage coronarien avec CC extrêmement sévères", proc="361*,3961,3733",
        maxdxlevel="4-"),
    fam((106, 107), "P", "05", "Koronare Bypass-Operation", "Pontage coronarien", "cc",
        proc="361*"),
    fam((112,), "P", "05", "Perkutane kardiovaskuläre Eingriffe",
        "Interventions cardiovasculaires percutanées", proc="3606,3607,3601,3602,3605"),
    fam((116,), "P", "05", "Implantation eines Schrittmachers oder Defibrillators",
        "Implantation d'un stimulateur ou d'un défibrillateur",
        proc="3770,3771,3772,3780,3781,3782,3783,3794,3795,3796,3797,3798,0050,0051,0053,0054"),
    fam((108,), "P", "05", "Andere kardiothorakale Eingriffe",
        "Autres interventions cardiothoraciques",
        proc="3961,3733,373*,374*,375*,376*,379*"),
    fam((550,), "P", "05", "Andere Gefässeingriffe mit äusserst schweren KK",
        "Autres interventions vasculaires avec CC extrêmement sévères", proc="38*,39*",
        maxdxlevel="4-"),
    fam((110, 111), "P", "05", "Grosse Eingriffe an Gefässen", "Interventions vasculaires majeures",
        "cc", proc="384*,3844,3845,3925,3929,3848"),
    fam((119,), "P", "05", "Ligatur und Stripping von Venen", "Ligature et éveinage des veines",
        proc="385*,3859,3869,3889"),
    fam((120,), "P", "05", "Andere Eingriffe am Kreislaufsystem",
        "Autres interventions sur l'appareil circulatoire", proc="38*,39*"),
    # 06 Verdauung
    fam((585,), "P", "06",
        "Grosse Eingriffe an Magen, Ösophagus und Duodenum mit äusserst schweren KK",
        "Interventions majeures sur l'estomac, l'oesophage et le duodénum avec CC extrêmement sévères",
        proc="42*,43*,44*", maxdxlevel="4-"),
    fam((154, 155, 156), "P", "06", "Eingriffe an Ösophagus, Magen und Duodenum",
        "Interventions sur l'oesophage, l'estomac et le duodénum", "age", proc="42*,43*,44*"),
    fam((148, 149), "P", "06", "Grosse Eingriffe an Dünn- und Dickdarm",
        "Interventions majeures sur l'intestin grêle et le côlon", "cc",
        proc="454*,455*,456*,457*,458*,4571,4573,4576,4575,4579,4562,4591,4593,4594,485*,486*"),
    fam((157, 158), "P", "06", "Eingriffe an Anus und Stoma", "Interventions sur l'anus et la stomie",
        "cc", proc="49*,4652,4651"),
    fam((161, 162), "P", "06", "Eingriffe bei Hernia inguinalis und femoralis",
        "Interventions pour hernie inguinale et fémorale", "cc", proc="530*,531*,532*"),
    fam((167,), "P", "06", "Appendektomie", "Appendicectomie", proc="470*,4709,4701"),
    fam((170, 171), "P", "06", "Andere OR-Prozeduren an den Verdauungsorganen",
        "Autres interventions de salle d'opération sur le tube digestif", "cc",
        proc="45*,46*,48*,53*,54*", maxproclevel="2-"),
    # 07 Leber, Galle, Pankreas
    fam((191, 192), "P", "07", "Eingriffe an Pankreas und Leber und portosystemische Shunts",
        "Interventions sur le pancréas et le foie et shunts portosystémiques", "cc",
        proc="50*,52*"),
    fam((493, 494), "P", "07", "Laparoskopische Cholezystektomie",
        "Cholécystectomie laparoscopique", "cc", proc="5123"),
    fam((197, 198), "P", "07", "Cholezystektomie ausser laparoskopisch",
        "Cholécystectomie sauf laparoscopique", "cc", proc="512*,51*"),
    # 08 Muskel-Skelett
    fam((558,), "P", "08", "Eingriffe an der Wirbelsäule mit äusserst schweren KK",
        "Interventions sur la colonne vertébrale avec CC extrêmement sévères",
        proc="810*,813*,8051,8053,8451,8459", maxdxlevel="3-"),
    fam((496,), "P", "08", "Kombinierte ventrale und dorsale Spondylodese",
        "Spondylodèse combinée antérieure et postérieure", proc="8102,8104,8106"),
    fam((497, 498), "P", "08", "Spondylodese ausser kombiniert", "Spondylodèse sauf combinée",
        "cc", proc="810*,813*"),
    fam((471,), "P", "08", "Bilaterale oder mehrfache grosse Gelenkeingriffe der unteren Extremität",
        "Interventions majeures bilatérales ou multiples sur les articulations des membres inférieurs",
        proc="8151,8152,8154,8155", maxproclevel="4-"),
    fam((209,), "P", "08", "Grosse Gelenkeingriffe und Replantation an der unteren Extremität",
        "Interventions majeures sur les articulations et réimplantations du membre inférieur",
        proc="8151,8152,8153"),
    fam((210, 211), "P", "08", "Eingriffe an Hüfte und Femur ausser grosse Gelenke",
        "Interventions sur la hanche et le fémur sauf articulations majeures", "cc",
        proc="7855,7905,7915,7925,7935,7965"),
    fam((221, 222), "P", "08", "Eingriffe am Kniegelenk", "Interventions sur le genou", "cc",
        proc="8154,8155,8076,814*,8026,8046,806*,8086,8087"),
    fam((214, 215), "P", "08", "Eingriffe an Rücken und Hals", "Interventions sur le dos et le cou",
        "cc", proc="8051,8053,8459,0309,8451"),
    fam((223, 224), "P", "08", "Grosse Eingriffe an Schulter und Ellbogen",
        "Interventions majeures sur l'épaule et le coude", "cc", proc="8080,8081,8082,8383,8363"),
    fam((225,), "P", "08", "Eingriffe am Fuss", "Interventions sur le pied", proc="775*,7756,7757"),
    fam((229,), "P", "08", "Eingriffe an der Hand oder am Handgelenk",
        "Interventions sur la main ou le poignet", proc="8201,8221,8245,8284"),
    fam((231,), "P", "08", "Lokale Exzision und Entfernung interner Fixationen",
        "Excision locale et ablation d'implants internes", proc="786*,7860,7863,7867,7869"),
    fam((233, 234), "P", "08", "Andere Eingriffe an Muskel-Skelett-System und Bindegewebe",
        "Autres interventions sur l'appareil musculo-squelettique et le tissu conjonctif", "cc",
        proc="76*,77*,78*,79*,80*,81*,82*,83*,84*"),
    # 09 Haut und Mamma
    fam((257, 258), "P", "09", "Totale Mastektomie bei bösartiger Neubildung",
        "Mastectomie totale pour tumeur maligne", "cc", proc="854*"),
    fam((259, 260), "P", "09", "Subtotale Mastektomie bei bösartiger Neubildung",
        "Mastectomie partielle pour tumeur maligne", "cc", proc="852*,8523"),
    fam((263, 264), "P", "09", "Hauttransplantation und/oder Debridement",
        "Greffe de peau et/ou débridement", "cc", proc="862*,8622,866*,867*"),
    fam((270,), "P", "09", "Andere Eingriffe an Haut, Unterhaut und Mamma",
        "Autres interventions sur la peau, les tissus sous-cutanés et le sein", proc="85*,86*", maxproclevel="2-"),
    # 10 Stoffwechsel
    fam((286,), "P", "10", "Eingriffe an Nebenniere und Hypophyse",
        "Interventions sur les surrénales et l'hypophyse", proc="07*"),
    fam((289,), "P", "10", "Eingriffe an den Nebenschilddrüsen",
        "Interventions sur les parathyroïdes", proc="068*"),
    fam((290,), "P", "10", "Eingriffe an der Schilddrüse", "Interventions sur la thyroïde",
        proc="06*"),
    # 11 Harnorgane
    fam((567,), "P", "11", "Eingriffe an Niere und Harnwegen mit äusserst schweren KK",
        "Interventions sur les reins et les voies urinaires avec CC extrêmement sévères",
        proc="55*,56*,57*", maxdxlevel="4-"),
    fam((303,), "P", "11", "Eingriffe an Niere, Ureter und grosse Eingriffe an der Harnblase bei Neubildung",
        "Interventions sur les reins, l'uretère et majeures sur la vessie pour tumeur",
        pdx="C64*,C65*,C66*,C67*,C68*", proc="55*,56*,57*"),
    fam((304, 305), "P", "11",
        "Eingriffe an Niere, Ureter und grosse Eingriffe an der Harnblase ausser bei Neubildung",
        "Interventions sur les reins, l'uretère et majeures sur la vessie sauf pour tumeur", "cc",
        proc="55*,56*,576*,577*,5771,5779,4052,4053"),
    fam((310, 311), "P", "11", "Transurethrale Eingriffe", "Interventions transurétrales", "cc",
        proc="573*,574*,5732,5733,5749"),
    fam((315,), "P", "11", "Andere Eingriffe an den Harnorganen",
        "Autres interventions sur les reins et les voies urinaires", proc="57*,58*,59*"),
    # 12 männliche Geschlechtsorgane
    fam((334, 335), "P", "12", "Grosse Eingriffe im Becken beim Mann",
        "Interventions majeures du pelvis chez l'homme", "cc", proc="605*,604*"),
    fam((336, 337), "P", "12", "Transurethrale Prostatektomie", "Prostatectomie transurétrale",
        "cc", proc="602*,6021,6029"),
    fam((339,), "P", "12", "Eingriffe an Hoden und Penis", "Interventions sur les testicules et le pénis",
        proc="62*,63*,64*"),
    # 13 weibliche Geschlechtsorgane
    fam((353,), "P", "13", "Eviszeration des Beckens und radikale Hysterektomie",
        "Exentération pelvienne et hystérectomie radicale", proc="684*,686*,687*"),
    fam((354, 355), "P", "13", "Eingriffe an Uterus und Adnexen bei bösartiger Neubildung",
        "Interventions sur l'utérus et les annexes pour tumeur maligne", "cc",
        pdx="C51*,C52*,C53*,C54*,C55*,C56*,C57*", proc="65*,66*,68*"),
    fam((358, 359), "P", "13", "Eingriffe an Uterus und Adnexen ausser bei bösartiger Neubildung",
        "Interventions sur l'utérus et les annexes sauf pour tumeur maligne", "cc",
        proc="65*,66*,68*"),
    fam((364,), "P", "13", "Dilatation und Kürettage, Konisation",
        "Dilatation et curetage, conisation", proc="67*,69*"),
    # 14 Schwangerschaft
    fam((370, 371), "P", "14", "Kaiserschnitt", "Césarienne", "cc", proc="740,741,742,744,7499"),
    fam((374,), "P", "14", "Vaginale Entbindung mit Sterilisation und/oder Kürettage",
        "Accouchement par voie basse avec stérilisation et/ou curetage", proc="6632,6639,6929"),
    fam((375,), "P", "14", "Vaginale Entbindung mit OR-Prozedur ausser Sterilisation und Kürettage",
        "Accouchement par voie basse avec intervention sauf stérilisation et curetage",
        sdx="Z37*", maxproclevel="2-"),
    fam((381,), "P", "14", "Abort mit Dilatation und Kürettage",
        "Avortement avec dilatation et curetage", pdx="O02*,O03*,O04*,O05*,O06*",
        proc="6901,6902,6909,6951,6952"),
    fam((378,), "P", "14", "Ektope Schwangerschaft", "Grossesse ectopique", pdx="O00*",
        maxproclevel="2-"),
    # vaginal deliveries stand before the unrelated operations that test Z37 too
    fam((372, 373), "M", "14", "Vaginale Entbindung", "Accouchement par voie basse", "cc",
        pdx="O*", sdx="Z37*"),
    # 16 Blut
    fam((392,), "P", "16", "Splenektomie", "Splénectomie", proc="415*"),
    fam((394,), "P", "16", "Andere OR-Prozeduren an Blut und blutbildenden Organen",
        "Autres interventions sur le sang et les organes hématopoïétiques", proc="40*,41*"),
    # 17 Neubildungen
    fam((400,), "P", "17", "Lymphom und Leukämie mit grossen OR-Prozeduren",
        "Lymphome et leucémie avec interventions majeures", maxproclevel="3-"),
    fam((406, 407), "P", "17", "Myeloproliferative Krankheiten mit grossen OR-Prozeduren",
        "Maladies myéloprolifératives avec interventions majeures", "cc", maxproclevel="2-"),
    # 25 HIV
    fam((488,), "P", "25", "HIV-Krankheit mit ausgedehnter OR-Prozedur",
        "Maladie VIH avec intervention étendue", maxproclevel="2-"),
    # 18 Infektionen
    fam((415,), "P", "18", "OR-Prozedur bei infektiösen und parasitären Krankheiten",
        "Intervention pour maladies infectieuses et parasitaires", maxproclevel="2-"),
    # 24 Polytrauma
    fam((484,), "P", "24", "Kraniotomie bei Polytrauma", "Craniotomie pour polytraumatisme",
        proc="01*,02*"),
    fam((486,), "P", "24", "Andere OR-Prozeduren bei Polytrauma",
        "Autres interventions pour polytraumatisme", maxproclevel="2-"),
    # 21 Verletzungen
    fam((439,), "P", "21", "Hauttransplantation bei Verletzungen", "Greffe de peau pour traumatisme",
        proc="862*,866*,867*"),
    fam((442, 443), "P", "21", "Andere OR-Prozeduren bei Verletzungen",
        "Autres interventions pour traumatismes", "cc", maxproclevel="2-"),
    # 22 Verbrennungen
    fam((504,), "P", "22", "Ausgedehnte Verbrennungen dritten Grades mit Hauttransplantation",
        "Brûlures étendues du troisième degré avec greffe de peau", pdx="T31*",
        proc="862*,866*,867*"),
    fam((506, 507), "P", "22", "Verbrennungen mit Hauttransplantation",
        "Brûlures avec greffe de peau", "cc", proc="862*,866*,867*"),
]

# Operations unrelated to the principal diagnosis: any case that reaches them carries an
# operating-room procedure that its MDC's operations did not claim.
UNRELATED_FAMILIES = [
    fam((468,), "P", "ERR", "Ausgedehnte OR-Prozedur ohne Bezug zur Hauptdiagnose",
        "Intervention étendue sans rapport avec le diagnostic principal",
        sdx="Z37*", proc="740,741,742,744,7499"),
    fam((477,), "P", "ERR", "Nicht ausgedehnte OR-Prozedur ohne Bezug zur Hauptdiagnose",
        "Intervention non étendue sans rapport avec le diagnostic principal",
        sdx="Z37*", proc="7359,7201,7221,7271,7309,6632"),
    fam((476,), "P", "ERR", "Prostata-OR-Prozedur ohne Bezug zur Hauptdiagnose",
        "Intervention sur la prostate sans rapport avec le diagnostic principal",
        proc="60*,645"),
    rule(468, maxproclevel="3-"),
    rule(477, maxproclevel="2-"),
]

MEDICAL_FAMILIES = [
    # 17 before the others: chemotherapy whatever the tumour
    fam((410,), "M", "17", "Chemotherapie", "Chimiothérapie", pdx="Z511,Z512"),
    fam((492,), "M", "17", "Chemotherapie bei akuter Leukämie",
        "Chimiothérapie pour leucémie aiguë", pdx="C910,C920,C930,C940,C950"),
    # 01
    fam((14, 17), "M", "01", "Hirninfarkt oder intrakranielle Blutung",
        "Infarctus cérébral ou hémorragie intracrânienne", "cc",
        pdx="I60*,I61*,I62*,I63*,I64*"),
    fam((15,), "M", "01", "Transitorische ischämische Attacke",
        "Accident ischémique transitoire", pdx="G45*"),
    fam((10, 11), "M", "01", "Neubildungen des Nervensystems", "Tumeurs du système nerveux", "cc",
        pdx="C70*,C71*,C72*,D32*,D33*,D43*"),
    fam((12,), "M", "01", "Degenerative Krankheiten des Nervensystems",
        "Maladies dégénératives du système nerveux", pdx="G20*,G30*,G31*,G12*"),
    fam((13,), "M", "01", "Multiple Sklerose und zerebelläre Ataxie",
        "Sclérose en plaques et ataxie cérébelleuse", pdx="G35*,G11*"),
    fam((24, 25, 26), "M", "01", "Epilepsie und Krampfanfälle", "Épilepsie et convulsions", "age",
        pdx="G40*,G41*,R56*"),
    fam((28, 29, 30), "M", "01", "Schädel-Hirn-Trauma", "Traumatisme crânio-cérébral", "age",
        pdx="S06*"),
    fam((18, 19), "M", "01", "Krankheiten der Hirnnerven und peripheren Nerven",
        "Maladies des nerfs crâniens et périphériques", "cc", pdx="G5*,G6*"),
    fam((34, 35), "M", "01", "Andere Krankheiten des Nervensystems",
        "Autres maladies du système nerveux", "cc", pdx=mdc_pdx("01")),
    # 02
    fam((46, 47), "M", "02", "Andere Krankheiten des Auges", "Autres maladies de l'oeil", "cc",
        pdx=mdc_pdx("02")),
    # 03
    fam((64,), "M", "03", "Bösartige Neubildungen an Ohr, Nase, Mund und Hals",
        "Tumeurs malignes des oreilles, du nez, de la bouche et de la gorge",
        pdx="C0*,C10*,C11*,C12*,C13*,C14*,C30*,C31*,C32*"),
    fam((65,), "M", "03", "Gleichgewichtsstörungen", "Troubles de l'équilibre", pdx="H81*,R42*"),
    fam((68, 69, 70), "M", "03", "Otitis media und Infektionen der oberen Atemwege",
        "Otite moyenne et infections des voies respiratoires supérieures", "age",
        pdx="H65*,H66*,J0*"),
    fam((73, 74), "M", "03", "Andere Krankheiten an Ohr, Nase, Mund und Hals",
        "Autres maladies des oreilles, du nez, de la bouche et de la gorge", "cc",
        pdx=mdc_pdx("03")),
    # 04
    fam((740,), "M", "04", "Zystische Fibrose", "Mucoviscidose", pdx="E84*"),
    fam((78,), "M", "04", "Lungenembolie", "Embolie pulmonaire", pdx="I26*"),
    fam((82,), "M", "04", "Neubildungen der Atmungsorgane", "Tumeurs de l'appareil respiratoire",
        pdx="C33*,C34*,C78*"),
    fam((87,), "M", "04", "Lungenödem und respiratorische Insuffizienz",
        "Oedème pulmonaire et insuffisance respiratoire", pdx="J81*,J96*"),
    fam((88,), "M", "04", "Chronisch obstruktive Lungenkrankheit",
        "Bronchopneumopathie chronique obstructive", pdx="J44*,J43*"),
    fam((89, 90, 91), "M", "04", "Einfache Pneumonie und Pleuritis",
        "Pneumonie simple et pleurésie", "age", pdx="J1*,J90*"),
    fam((96, 97, 98), "M", "04", "Bronchitis und Asthma", "Bronchite et asthme", "age",
        pdx="J20*,J40*,J41*,J45*,J46*"),
    fam((101, 102), "M", "04", "Andere Diagnosen der Atmungsorgane",
        "Autres diagnostics de l'appareil respiratoire", "cc", pdx=mdc_pdx("04")),
    # 05
    fam((121, 122), "M", "05", "Akuter Myokardinfarkt", "Infarctus aigu du myocarde", "cc",
        pdx="I21*,I22*"),
    fam((127,), "M", "05", "Herzinsuffizienz und Schock", "Insuffisance cardiaque et choc",
        pdx="I50*,I11*,R57*"),
    fam((130, 131), "M", "05", "Periphere Gefässkrankheiten", "Maladies vasculaires périphériques",
        "cc", pdx="I70*,I73*,I74*,I80*"),
    fam((132, 133), "M", "05", "Atherosklerose", "Athérosclérose", "cc", pdx="I25*"),
    fam((134,), "M", "05", "Hypertonie", "Hypertension", pdx="I10*,I12*,I13*,I15*"),
    fam((138, 139), "M", "05", "Herzrhythmusstörungen und Erregungsleitungsstörungen",
        "Arythmies et troubles de la conduction cardiaque", "cc", pdx="I44*,I45*,I46*,I47*,I48*,I49*"),
    fam((140,), "M", "05", "Angina pectoris", "Angine de poitrine", pdx="I20*"),
    fam((143,), "M", "05", "Thoraxschmerz", "Douleur thoracique", pdx="R07*"),
    fam((144, 145), "M", "05", "Andere Krankheiten des Kreislaufsystems",
        "Autres maladies de l'appareil circulatoire", "cc", pdx=mdc_pdx("05")),
    # 06
    fam((172, 173), "M", "06", "Bösartige Neubildungen der Verdauungsorgane",
        "Tumeurs malignes du tube digestif", "cc", pdx="C15*,C16*,C17*,C18*,C19*,C20*,C21*"),
    fam((174, 175), "M", "06", "Gastrointestinale Blutung", "Hémorragie gastro-intestinale", "cc",
        pdx="K920,K921,K922,K250,K254,K260,K264,K290"),
    fam((179,), "M", "06", "Entzündliche Darmkrankheit", "Maladie inflammatoire de l'intestin",
        pdx="K50*,K51*"),
    fam((180, 181), "M", "06", "Gastrointestinale Obstruktion", "Occlusion gastro-intestinale",
        "cc", pdx="K56*"),
    fam((182, 183, 184), "M", "06", "Ösophagitis, Gastroenteritis und verschiedene Krankheiten der Verdauungsorgane",
        "Oesophagite, gastro-entérite et maladies digestives diverses", "age",
        pdx="K20*,K21*,K29*,K52*,A0*,R10*,R11*"),
    fam((587,), "M", "06", "Krankheiten der Verdauungsorgane mit äusserst schweren KK, Alter < 18",
        "Maladies du tube digestif avec CC extrêmement sévères, âge < 18",
        pdx=mdc_pdx("06"), maxdxlevel="4-"),
    fam((188, 189), "M", "06", "Andere Krankheiten der Verdauungsorgane",
        "Autres maladies du tube digestif", "cc", pdx=mdc_pdx("06")),
    # 07
    fam((202,), "M", "07", "Leberzirrhose und alkoholische Hepatitis",
        "Cirrhose hépatique et hépatite alcoolique", pdx="K70*,K74*"),
    fam((203,), "M", "07", "Bösartige Neubildungen an hepatobiliärem System oder Pankreas",
        "Tumeurs malignes du système hépatobiliaire ou du pancréas", pdx="C22*,C23*,C24*,C25*"),
    fam((204,), "M", "07", "Krankheiten des Pankreas ausser bösartige Neubildung",
        "Maladies du pancréas sauf tumeur maligne", pdx="K85*,K86*"),
    fam((207, 208), "M", "07", "Krankheiten der Gallenwege", "Maladies des voies biliaires", "cc",
        pdx="K80*,K81*,K83*"),
    fam((205, 206), "M", "07", "Andere Krankheiten der Leber", "Autres maladies du foie", "cc",
        pdx=mdc_pdx("07")),
    # 08
    fam((235,), "M", "08", "Frakturen des Femurs", "Fractures du fémur", pdx="S72*"),
    fam((236,), "M", "08", "Frakturen der Hüfte und des Beckens", "Fractures de la hanche et du bassin",
        pdx="S32*,S73*"),
    fam((238,), "M", "08", "Osteomyelitis", "Ostéomyélite", pdx="M86*"),
    fam((240, 241), "M", "08", "Bindegewebskrankheiten", "Maladies du tissu conjonctif", "cc",
        pdx="M30*,M31*,M32*,M33*,M34*,M35*"),
    fam((243,), "M", "08", "Rückenprobleme", "Problèmes de dos", pdx="M4*,M5*"),
    fam((244, 245), "M", "08", "Knochenkrankheiten und spezifische Arthropathien",
        "Maladies osseuses et arthropathies spécifiques", "cc", pdx="M0*,M1*,M8*"),
    fam((254, 255), "M", "08", "Frakturen, Verstauchungen und Luxationen an Arm und Unterschenkel",
        "Fractures, entorses et luxations du bras et de la jambe", "cc",
        pdx="S42*,S43*,S52*,S62*,S82*,S83*,S92*"),
    fam((256,), "M", "08", "Andere Krankheiten des Muskel-Skelett-Systems",
        "Autres maladies de l'appareil musculo-squelettique", pdx=mdc_pdx("08")),
    # 09
    fam((271,), "M", "09", "Hautulkus", "Ulcère cutané", pdx="L89*,L97*"),
    fam((274, 275), "M", "09", "Bösartige Krankheiten der Mamma", "Affections malignes du sein",
        "cc", pdx="C50*,D05*"),
    fam((277, 278, 279), "M", "09", "Phlegmone", "Cellulite", "age", pdx="L03*,L02*"),
    fam((283, 284), "M", "09", "Andere Krankheiten der Haut", "Autres maladies de la peau", "cc",
        pdx=mdc_pdx("09")),
    # 10
    fam((295,), "M", "10", "Diabetes mellitus, Alter < 36", "Diabète sucré, âge < 36",
        pdx="E10*,E11*,E13*,E14*", age="-35"),
    fam((294,), "M", "10", "Diabetes mellitus, Alter > 35", "Diabète sucré, âge > 35",
        pdx="E10*,E11*,E13*,E14*"),
    fam((296, 297, 298), "M", "10", "Ernährungs- und verschiedene Stoffwechselkrankheiten",
        "Troubles nutritionnels et métaboliques divers", "age", pdx="E4*,E5*,E6*,E8*"),
    fam((300, 301), "M", "10", "Endokrine Krankheiten", "Maladies endocriniennes", "cc",
        pdx=mdc_pdx("10")),
    # 11
    fam((316,), "M", "11", "Niereninsuffizienz", "Insuffisance rénale", pdx="N17*,N18*,N19*"),
    fam((318, 319), "M", "11", "Neubildungen der Harnorgane", "Tumeurs des reins et des voies urinaires",
        "cc", pdx="C64*,C65*,C66*,C67*,C68*"),
    fam((320, 321, 322), "M", "11", "Infektionen der Niere und der Harnwege",
        "Infections des reins et des voies urinaires", "age", pdx="N10*,N30*,N39*"),
    fam((323,), "M", "11", "Harnsteine", "Calculs urinaires", pdx="N20*,N21*,N23*"),
    fam((331, 332), "M", "11", "Andere Diagnosen der Harnorgane",
        "Autres diagnostics des reins et des voies urinaires", "cc", pdx=mdc_pdx("11")),
    # 12
    fam((346, 347), "M", "12", "Bösartige Neubildungen der männlichen Geschlechtsorgane",
        "Tumeurs malignes de l'appareil génital masculin", "cc", pdx="C60*,C61*,C62*,C63*"),
    fam((348, 349), "M", "12", "Benigne Prostatahyperplasie", "Hyperplasie bénigne de la prostate",
        "cc", pdx="N40*"),
    fam((352,), "M", "12", "Andere Diagnosen der männlichen Geschlechtsorgane",
        "Autres diagnostics de l'appareil génital masculin", pdx=mdc_pdx("12")),
    # 13
    fam((366, 367), "M", "13", "Bösartige Neubildungen der weiblichen Geschlechtsorgane",
        "Tumeurs malignes de l'appareil génital féminin", "cc",
        pdx="C51*,C52*,C53*,C54*,C55*,C56*,C57*"),
    fam((368,), "M", "13", "Infektionen der weiblichen Geschlechtsorgane",
        "Infections de l'appareil génital féminin", pdx="N70*,N71*,N72*,N73*,N76*"),
    fam((369,), "M", "13", "Menstruationsstörungen und andere Krankheiten der weiblichen Geschlechtsorgane",
        "Troubles menstruels et autres maladies de l'appareil génital féminin", pdx=mdc_pdx("13")),
    # 14
    fam((380,), "M", "14", "Abort ohne Dilatation und Kürettage",
        "Avortement sans dilatation ni curetage", pdx="O02*,O03*,O04*,O05*,O06*"),
    fam((376,), "M", "14", "Postpartale und Postabort-Diagnosen ohne OR-Prozedur",
        "Diagnostics du post-partum et post-abortum sans intervention",
        pdx="O85*,O86*,O87*,O90*"),
    fam((379,), "M", "14", "Drohender Abort", "Menace d'avortement", pdx="O20*"),
    fam((383, 384), "M", "14", "Andere antepartale Diagnosen", "Autres diagnostics antepartum",
        "cc", pdx="O*"),
    # 16
    fam((395, 396), "M", "16", "Krankheiten der Erythrozyten", "Maladies des globules rouges",
        "cc", pdx="D5*,D60*,D61*,D62*,D63*,D64*"),
    fam((397,), "M", "16", "Koagulopathie", "Troubles de la coagulation", pdx="D65*,D66*,D67*,D68*,D69*"),
    fam((398, 399), "M", "16", "Krankheiten des retikuloendothelialen Systems und des Immunsystems",
        "Maladies du système réticulo-endothélial et du système immunitaire", "cc",
        pdx=mdc_pdx("16")),
    # 17
    fam((403, 404), "M", "17", "Lymphom und nicht akute Leukämie",
        "Lymphome et leucémie non aiguë", "cc", pdx="C81*,C82*,C83*,C84*,C85*,C88*,C90*,C91*"),
    fam((405,), "M", "17", "Akute Leukämie", "Leucémie aiguë", pdx="C92*,C93*,C94*,C95*"),
    fam((413, 414), "M", "17", "Andere myeloproliferative Krankheiten und Neubildungen",
        "Autres maladies myéloprolifératives et tumeurs", "cc", pdx=mdc_pdx("17")),
    # 25
    fam((489, 490), "M", "25", "HIV-Krankheit", "Maladie VIH", "cc", pdx=mdc_pdx("25")),
    # 18
    fam((416, 417), "M", "18", "Septikämie", "Septicémie", "cc", pdx="A40*,A41*"),
    fam((418,), "M", "18", "Postoperative und posttraumatische Infektionen",
        "Infections postopératoires et post-traumatiques", pdx="T814*"),
    fam((421, 422), "M", "18", "Viruskrankheiten", "Maladies virales", "cc",
        pdx="B0*,B1*,B2*,B3*,A8*,A9*"),
    fam((423,), "M", "18", "Andere infektiöse und parasitäre Krankheiten",
        "Autres maladies infectieuses et parasitaires", pdx=mdc_pdx("18")),
    # 19
    fam((426,), "M", "19", "Depressive Störungen", "Troubles dépressifs", pdx="F32*,F33*"),
    fam((427,), "M", "19", "Neurosen ausser depressive", "Névroses sauf dépressives", pdx="F4*"),
    fam((429,), "M", "19", "Organische Störungen und geistige Behinderung",
        "Troubles organiques et retard mental", pdx="F0*,F7*"),
    fam((430,), "M", "19", "Psychosen", "Psychoses", pdx="F2*,F30*,F31*"),
    fam((432,), "M", "19", "Andere psychische Störungen", "Autres troubles mentaux",
        pdx=mdc_pdx("19")),
    # 20
    fam((434, 435), "M", "20", "Alkohol- oder Drogenmissbrauch oder -abhängigkeit",
        "Abus ou dépendance à l'alcool ou aux drogues", "cc", pdx="F1*"),
    # 21 (T20-T31 burns and T06/T07 multiple trauma are taken by their own MDCs before)
    fam((458,), "M", "22", "Verbrennungen ohne Hauttransplantation",
        "Brûlures sans greffe de peau", pdx=mdc_pdx("22")),
    fam((487,), "M", "24", "Andere Polytraumata", "Autres polytraumatismes", pdx=mdc_pdx("24")),
    fam((444, 445, 446), "M", "21", "Traumatische Verletzungen", "Lésions traumatiques", "age",
        pdx="S*,T0*,T1*"),
    fam((449, 450, 451), "M", "21", "Vergiftungen und toxische Wirkungen von Drogen",
        "Empoisonnements et effets toxiques des drogues", "age", pdx="T4*,T5*,T6*"),
    fam((452, 453), "M", "21", "Komplikationen der Behandlung", "Complications du traitement",
        "cc", pdx="T8*"),
    fam((454, 455), "M", "21", "Andere Diagnosen bei Verletzungen, Vergiftungen und toxischen Wirkungen",
        "Autres diagnostics de traumatisme, empoisonnement et effets toxiques", "cc",
        pdx=mdc_pdx("21")),
    # 23
    fam((462,), "M", "23", "Rehabilitation", "Réadaptation", pdx="Z50*"),
    fam((463, 464), "M", "23", "Zeichen und Symptome", "Signes et symptômes", "cc", pdx="R*"),
    fam((465,), "M", "23", "Nachbehandlung mit Malignom in der Anamnese",
        "Suivi avec antécédent de tumeur maligne", pdx="Z08*,Z85*"),
    fam((467,), "M", "23", "Andere Faktoren, die den Gesundheitszustand beeinflussen",
        "Autres facteurs influant sur l'état de santé", pdx=mdc_pdx("23")),
]

# Groups that only the grouper's catch-all gives.
DEFAULT_DRG = 470
ERROR_GROUPS = {
    469: ("Hauptdiagnose ungültig als Entlassungsdiagnose",
          "Diagnostic principal non valable comme diagnostic de sortie", "A"),
    470: ("Nicht gruppierbar", "Non groupable", "A"),
}

# Diagnosis codes that cases carry, with their complication level when they stand as a
# secondary diagnosis (0 none, 1 minor ... 4 extreme).
DIAGNOSES = """
G400:1 G409:1 G410:2 G450:0 G459:0 G20:1 G300:1 G309:1 G35:1 G500:0 G560:0 G610:2 G935:3
G936:3 G934:3 G039:3 G819:2 G822:3 I600:3 I610:3 I619:3 I620:2 I634:3 I635:3 I639:3 I64:3
I672:1 C710:2 C713:2 D320:1 D430:1 S0600:1 S0605:2 S0620:3 S0650:3 S0660:3 R568:1 T851:1 T850:1
H250:0 H251:0 H269:0 H330:0 H332:0 H400:0 H409:1 H353:0 C692:1 S0530:0
H650:0 H660:0 H669:0 H811:0 J010:0 J030:0 J350:0 J351:0 J342:0 C019:2 C320:2 K045:0 K122:1
S0220:0 R42:0
J100:2 J110:2 J128:2 J13:2 J150:3 J152:3 J159:3 J180:3 J181:3 J189:2 J200:0 J209:0 J440:2
J441:2 J449:2 J439:1 J450:1 J459:1 J46:2 J690:3 J81:3 J9600:4 J9601:4 J9610:3 J9690:4 J90:2
C340:2 C341:2 C349:2 C780:3 E840:1 E841:1 E849:1 I260:3 I269:3 A150:3 R060:1 S2720:2
I200:1 I208:0 I209:0 I2100:2 I2101:2 I210:2 I211:2 I214:2 I219:2 I221:2 I250:1 I2510:1 I2511:1
I255:2 I252:1 I10:0 I1090:0 I110:2 I119:1 I130:2 I350:1 I340:1 I420:2 I421:2 I422:2 I425:2
I428:2 I429:2 I440:1 I442:2 I447:1 I461:4 I470:2 I472:2 I480:2 I481:2 I489:2 I495:1 I500:3
I501:3 I509:2 I5001:3 I700:1 I7020:1 I7021:2 I7024:3 I739:1 I740:3 I743:3 I802:2 I803:2
I710:3 I713:3 I714:2 R570:4 R072:0 R073:0 R074:0 T828:2 Z450:0 Z950:0
K210:0 K219:0 K250:2 K254:2 K260:2 K290:1 K291:0 K297:0 K259:1 K350:1 K358:1 K359:1 K400:1
K409:0 K403:1 K429:0 K500:1 K501:1 K510:1 K529:0 K560:2 K565:2 K566:2 K567:2 K570:2 K572:2
K573:1 K590:0 K625:1 K650:4 K920:2 K921:2 K922:2 C150:2 C160:2 C169:2 C180:2 C182:2 C187:2
C189:2 C20:2 A090:1 A099:1 A047:2 R101:0 R104:0 R11:0
K700:1 K703:3 K746:3 K720:4 K729:3 K800:1 K801:1 K802:0 K803:2 K810:1 K819:1 K830:2 K850:2
K851:2 K859:2 K860:1 C220:2 C250:2 C259:2 B181:1 B182:1
M160:0 M161:0 M169:0 M170:0 M171:0 M179:0 M480:1 M4806:1 M4716:0 M511:1 M5116:1 M512:0
M5412:0 M5416:0 M544:0 M545:0 M750:0 M751:0 M754:0 M800:2 M8008:2 M8100:1 M861:2 M866:2
M0500:1 M0600:1 M069:1 M1000:0 M321:2 M353:1 S7200:2 S7201:2 S7210:2 S7211:2 S720:2 S721:2
S722:2 S3210:2 S324:2 S3240:2 S4220:1 S5250:1 S525:1 S8280:1 S8250:1 S8300:0 S8350:0 S8320:0
T840:2 T845:3 C402:2 C412:2
L031:1 L0311:1 L032:1 L039:1 L020:0 L8920:2 L8930:3 L8914:2 L970:1 L409:0 L209:0 C439:2
C440:0 C443:0 C502:2 C504:2 C508:2 C509:2 D051:1 N600:0 S0180:0 S6100:0 S8180:0
E1090:1 E1091:2 E1011:3 E1020:2 E1100:2 E1120:2 E1140:2 E1150:2 E1190:1 E1191:1 E119:1
E1161:2 E1172:2 E149:1 E6600:0 E6601:1 E6602:1 E6680:1 E6690:0 E6691:1 E43:3 E440:2 E46:2
E86:1 E870:2 E871:2 E872:3 E875:2 E876:1 E041:0 E042:0 E050:1 E210:0 E230:0 C73:2 D352:0
E273:2
N10:1 N12:1 N179:3 N170:4 N183:1 N184:2 N185:3 N189:2 N19:2 N200:0 N201:0 N202:0 N390:1
N300:0 N309:0 C64:2 C672:2 C679:2 R31:0 R33:1 T835:2 N135:1 N136:2 N133:1
N40:0 N410:0 N431:0 N433:0 N459:0 C61:2 C629:2
N700:0 N739:0 N760:0 N800:0 N809:0 N812:0 N832:0 N920:0 N930:0 N939:0 D250:0 D259:0 C530:2
C539:2 C541:2 C56:2
O000:0 O021:0 O030:0 O034:0 O060:0 O200:0 O240:1 O244:1 O140:2 O141:3 O13:1 O470:0 O480:0
O601:0 O620:0 O631:0 O680:0 O700:0 O701:0 O702:0 O800:0 O809:0 O420:0 O721:2 O85:2 O860:1
O990:1 O993:0 Z370:0 Z371:0 Z372:0 Z373:0 Z374:0 Z375:0 Z376:0 Z377:0 Z378:0
P070:3 P071:2 P072:3 P073:1 P220:3 P221:2 P285:1 P369:3 P590:1 P599:1 P923:0 P051:1 Z380:0
Z381:0 Z383:0
D500:1 D508:1 D509:1 D62:2 D630:1 D638:1 D649:1 D683:2 D685:2 D689:2 D696:2 D693:2 D700:3
D61:2 D869:1
C8100:2 C833:2 C835:2 C859:2 C8590:2 C9000:2 C900:2 C910:3 C9100:3 C911:2 C9110:2 C920:3
C9200:3 C921:2 C9210:2 C930:3 C940:3 C950:3 C9500:3 D469:2 D471:1 D473:1 Z511:0 Z512:0 Z510:0
A409:3 A410:4 A411:4 A415:4 A418:4 A419:4 A046:2 A084:1 B019:1 B029:1 B342:1 B349:1 B379:1
B962:0 B965:0 T8140:2 T814:2 A879:2 B441:3 A310:2
F000:1 F001:1 F019:1 F03:1 F050:2 F051:2 F059:2 F200:1 F209:1 F250:1 F310:1 F319:1 F321:0
F322:1 F329:0 F331:0 F332:1 F410:0 F412:0 F431:0 F432:0 F600:0 F700:0 F840:0 F900:0
F100:0 F101:1 F102:1 F103:2 F104:2 F105:2 F110:1 F112:1 F132:1 F190:1 F192:1
S3600:2 S361:2 S3700:2 S2200:1 S2240:2 S2230:1 T009:0 T141:0 T149:0 T404:1 T424:1 T430:1
T509:1 T510:1 T58:2 T810:2 T812:1 T813:2 T818:1 T857:2 T881:1 T887:1 T784:1
T2020:1 T2130:2 T2220:1 T2330:1 T2430:2 T2520:1 T310:0 T311:2 T312:3 T313:3 T314:4 T300:1
R000:0 R001:0 R002:0 R05:0 R262:0 R296:0 R410:1 R509:0 R51:0 R53:0 R55:0 R630:1 R634:1
R64:2 R54:0 R521:0 Z508:0 Z501:0 Z098:0 Z080:0 Z851:0 Z853:0 Z470:0 Z4580:0 Z458:0 Z921:0
Z922:0 Z955:0 Z751:0 Z742:0 Z515:0 Z518:0 Z039:0
T060:3 T068:3 T070:3 B200:2 B207:2 B220:2 B230:2 B24:2
"""

# Fallback levels of whole categories, for codes the list above does not name.
DIAGNOSIS_PREFIX_LEVELS = """
A40*:3 A41*:4 C77*:3 C78*:3 C79*:3 E87*:1 I50*:2 J96*:4 N17*:3 N18*:1 L89*:2 D6*:1 F1*:1
R57*:4 K65*:3 G93*:2 T31*:1 B20*:2
"""

# Procedure codes that cases carry, with their level (0 minor, 1 diagnostic or non-operating-room,
# 2 to 4 operating-room procedures of rising weight).
PROCEDURES = """
0124:4 0125:4 0131:4 0139:4 0151:4 0153:4 0159:4 0212:4 0221:4 0231:3 0234:3 0293:3 0309:3
0392:2 0393:2 0443:2 0449:2 0443:2
1341:2 1371:2 1419:2 1474:2 1475:2 1271:2 0821:1 1542:1 1511:1
3009:3 3174:3 404:3 2011:1 2031:2 2101:1 2182:2 2801:2 2821:2 2831:2 2861:2 2211:1 2250:2
2421:1 2520:2 2763:2 2933:3 294:3 3171:3 3172:3 3175:3 3179:3 7662:3 7663:3 7666:3 7667:3
7674:3 7676:3 7677:3 7679:3 7691:2 7692:2 8669:2 8670:2 8674:3 8675:3
3241:4 3249:4 3229:4 3421:3 3451:3 3321:1 3322:1 3324:1 3327:1 3391:2 311:3 3121:3 3129:3
3511:4 3512:4 3521:4 3522:4 3523:4 3524:4 3525:4 3526:4 3527:4 3528:4 3533:4 3611:4 3612:4
3613:4 3614:4 3615:4 3616:4 3617:4 3961:3 3733:3 3751:4 3965:4 3770:2 3771:2 3772:2 3780:2
3781:2 3782:2 3783:2 3794:3 3795:3 3796:3 3797:3 3798:3 0050:3 0051:4 0053:3 0054:4 3606:2
3607:2 3601:2 3602:2 3605:2 3722:1 3723:1 3844:4 3845:4 3848:4 3925:3 3929:3 3859:2 3869:2
3889:2 3893:0 3891:0 3995:1 9671:1 9672:1 9604:1
4240:4 4241:4 4242:4 4251:4 4252:4 4253:4 4254:4 4255:4 4258:4 4259:4 4261:4 4262:4 4263:4
4264:4 4265:4 4266:4 4268:4 4269:4 4287:4 435:4 436:4 437:4 4391:4 4399:4 445:3 4672:3
4382:3 4431:3 4438:3 4468:3 4495:3 4542:1 4513:1 4516:1 4523:1 4525:1 5110:1 5185:1 5188:1
4233:2 4243:2 4543:2 5164:2 5184:2 5187:2
4562:3 4571:3 4573:3 4575:3 4576:3 4579:3 4591:3 4593:3 4594:3 4852:3 4862:3 4651:2 4652:2
4946:2 4949:2 4911:2 5300:2 5302:2 5305:2 5310:2 5321:2 4709:2 4701:2 5459:2 5411:2 5421:1
5022:4 5059:4 5251:4 5252:4 5123:2 5122:3 5141:2
8102:4 8104:4 8106:4 8103:3 8105:3 8107:3 8108:3 8130:3 8131:3 8051:3 8053:3 8451:3 8459:3
8151:3 8152:3 8153:3 8154:3 8155:3 8076:2 8140:2 8142:2 8143:2 8144:2 8145:2 8146:2 8147:2
8149:2 8026:2 8046:2 8060:2 8086:2 8087:2 7855:3 7905:3 7915:3 7925:3 7935:3 7965:3 8080:2
8081:2 8082:2 8383:2 8363:2 7756:2 7757:2 8201:2 8221:2 8245:2 8284:2 7860:2 7863:2 7867:2
7869:2 7765:2 7915:3 8344:2
8541:3 8543:3 8545:3 8521:2 8522:2 8523:2 8622:2 8660:2 8669:2 8670:2 8604:1 8628:1 8606:2
8608:2 0390:1 8694:3 8695:3 8696:3 8697:3 8698:3
0701:3 0722:3 0752:3 0681:3 0639:3 0641:3 0650:3
5569:4 5561:4 5587:3 5634:3 5640:3 5641:3 5642:3 5651:3 5652:3 5661:3 5662:3 5671:3 5672:3
5673:3 5674:3 5675:3 5679:3 5681:3 5682:3 5684:3 5685:3 5686:3 5689:3 5695:3 5771:4 5779:4
4052:3 4053:3 4054:3 4059:3 5501:3 5551:4 5554:3 5732:1 5733:1 5749:2 5794:0 5941:2
6021:2 6029:2 6052:3 6041:3 6240:2 6341:2 645:3
6841:4 6849:4 6861:4 6879:4 6541:2 6549:2 6561:2 6631:2 6632:2 6639:2 6801:2 6829:2 6839:3
6851:3 6901:1 6902:1 6909:1 6951:1 6952:1 6700:1 6729:1
740:3 741:3 742:3 744:3 7499:3 7359:1 7201:1 7221:1 7271:1 7309:0 6929:1 7569:1 7534:0 7532:0
4150:3 4151:3 4131:1 4100:4 4101:4 4102:4 4103:4 4104:4 4105:4 4106:4 4107:4 4108:4 4109:4
4191:2 9972:1 9979:1 0092:1 9925:1 9904:1 9915:1 8703:0 8741:0 8801:0 8838:0 8872:0 8891:0
8952:0 9390:1 9394:0 8856:0 8857:0 9929:0 8964:0 8938:0 9318:0
"""

PROCEDURE_PREFIX_LEVELS = {
    "0": 2, "1": 2, "2": 2, "3": 3, "4": 3, "5": 3, "6": 2, "7": 2, "8": 2, "9": 0,
    "87": 0, "88": 0, "89": 0, "90": 0, "91": 0, "92": 0, "93": 0, "94": 0, "95": 0, "96": 0,
    "97": 0, "98": 0, "99": 0, "33": 1, "45": 2, "57": 2, "73": 1, "75": 1, "86": 1,
}
