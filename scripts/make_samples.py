#!/usr/bin/env python3
"""Writes the sample input files in data/samples/: MEDSTAT files in the long and the short "MB"
layout, the long file's cases once more as a SpiGes XML data file, an SPG input text (.spi),
DRG2007 and DRG2009 case lines and a MEDSTATFAC line.

The cases are invented. Their codes are chosen so that grouping them with the demonstration
catalogue walks many paths of the SPG rules (see the comment of each case).
Run: python3 scripts/make_samples.py
"""

import datetime
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
OUT = os.path.join(ROOT, "data", "samples")

# MB field 6 is the statistics case type (A: discharged in the survey year), as in the office's
# variable list; fields 7 to 10, the flags of additional records, are not read.
DEFAULTS = dict(mb2="61234567", mb3="00001", mb4="01", mb6="A", sex="1", birth="19500101",
                age="", mb14="8001", mb15="8100", adm="201103010800", mb17="1", adm_type="1",
                mb19="2", mb20="3", mb21="1", mb22="0", leave="0", mb24="0", mb25="1",
                dis="201103060900", dis_dec="1", dis_dest="1", dis_treat="1", dx=(), px=(),
                extra="", weight=None, mf=None, md=False)

# One dict per case; a comment names the path it is meant to take with 6.0 and grouper 1.11.
CASES = [
    # newborn under 750 g who died after six hours: 637, short stay -> 907
    dict(sex="2", birth="20110315", age="0", adm="201103150630", dis="201103151230",
         adm_type="3", dis_dec="5", dis_dest="0", dis_treat="0", dx=["P070", "P220"],
         weight="620"),
    # healthy newborn born here: 629 stays 629
    dict(sex="1", birth="20110402", age="0", adm="201104020314", dis="201104050900",
         adm_type="3", dx=["Z380"], weight="3420", mf="BE"),
    # newborn admitted from outside: 629 -> 988
    dict(sex="2", birth="20110410", age="0", adm="201104101100", dis="201104131000",
         adm_type="1", dx=["Z381", "P599"], weight="3150"),
    # internal transfer admitted on 1 January -> 908
    dict(birth="19470812", age="63", adm="201101010005", dis="201101080930", adm_type="4",
         dx=["J189", "I480", "E119"], px=["8741"]),
    # medical death within hours -> 921
    dict(birth="19320304", age="79", adm="201102140215", dis="201102141130", dis_dec="5",
         dis_dest="0", dis_treat="0", dx=["I21.0", "I500", "N179"], px=["8952"]),
    # operated and died within 12 hours (partition P) -> 920
    dict(sex="2", birth="19281120", age="82", adm="201105021400", dis="201105030100",
         dis_dec="5", dis_dest="0", dis_treat="0", dx=["K358", "K650", "A419"],
         px=["47.09"]),
    # stroke transferred to another hospital after 20 hours -> 901
    dict(birth="19400602", age="70", adm="201106011000", dis="201106020600", dis_dest="4",
         dx=["I639", "I10"], px=["8703"]),
    # fracture operated and transferred within a day (partition P) -> 1901
    dict(sex="2", birth="19350909", age="75", adm="201106101200", dis="201106110700",
         dis_dest="6", dx=["S72.00", "M8100"], px=["79.15"]),
    # allogeneic transplant from a related donor: 803 -> 904
    dict(birth="19710101", age="40", adm="201103020800", dis="201104150900",
         dx=["C920", "D700", "B259"], px=["4105", "0092", "9904"], md=True),
    # autologous transplant without harvest: 804 -> 906
    dict(sex="2", birth="19650505", age="45", adm="201103100900", dis="201104020900",
         dx=["C833", "D700"], px=["4104", "9904"]),
    # autologous transplant with stem cell harvest: 804 -> 905
    dict(birth="19580404", age="53", adm="201104040900", dis="201105060900",
         dx=["C9000", "D61"], px=["4104", "9979", "9904"]),
    # tracheostomy with a level-4 complication: 482 -> 859
    dict(birth="19450707", age="65", adm="201102010800", dis="201103051000",
         dx=["J690", "A419", "J9600"], px=["3121", "9672", "9604"]),
    # tracheostomy without complication: 482, pre-MDC exit
    dict(birth="19900228", age="21", adm="201102200800", dis="201103020800",
         dx=["S1420"], px=["3129"]),
    # defibrillator: 116 -> 902, then severity
    dict(birth="19510303", age="60", adm="201103070700", dis="201103100900",
         dx=["I472", "I2510"], px=["37.94", "8872"]),
    # defibrillator with cardiogenic shock: 116 -> 903
    dict(birth="19440808", age="66", adm="201103120700", dis="201103290900",
         dx=["I461", "R570", "I500"], px=["3794", "9671"]),
    # burns of 30 % of the body surface: 458 -> 914
    dict(birth="19800101", age="31", adm="201104070300", dis="201104280900",
         dx=["T2130", "T313", "T2430"]),
    # child with gastrectomy: 156 -> 935
    dict(birth="19960610", age="14", adm="201105010800", dis="201105200900",
         dx=["C160"], px=["4262"]),
    # neurostimulator for Parkinson's disease: 2 -> 911
    dict(birth="19520202", age="59", adm="201105100800", dis="201105160900",
         dx=["G20", "G819"], px=["0293", "8703"]),
    # neurostimulator replaced (principal Z45.80): 468 -> 912
    dict(sex="2", birth="19560101", age="55", adm="201105200800", dis="201105230900",
         dx=["Z4580", "G20"], px=["8694"]),
    # gastrectomy with sepsis: 585 -> 936
    dict(birth="19400101", age="71", adm="201106010700", dis="201107100900",
         dx=["C160", "A419", "D62"], px=["4252", "9915"]),
    # aortic aneurysm with graft and respiratory failure: 550 -> 913
    dict(birth="19390202", age="72", adm="201106050700", dis="201106250900",
         dx=["I714", "J9600", "N179"], px=["3848", "9671"]),
    # bladder cancer with cystectomy and renal failure: 567 -> 940
    dict(birth="19410303", age="70", adm="201106070700", dis="201106300900",
         dx=["C672", "N170", "E43"], px=["5771", "4052"]),
    # gastrectomy with malnutrition, adult: 154 -> 933
    dict(sex="2", birth="19410101", age="70", adm="201107010700", dis="201107200900",
         dx=["C169", "E43"], px=["435"]),
    # nephroureterectomy for cancer: 303 -> 937
    dict(birth="19500505", age="61", adm="201107050700", dis="201107150900",
         dx=["C679"], px=["5771"]),
    # kidney operation with complications: 304 -> 938
    dict(sex="2", birth="19620606", age="49", adm="201107060700", dis="201107160900",
         dx=["N202", "N185"], px=["5561"]),
    # kidney operation without complications: 305 -> 939
    dict(birth="19700707", age="41", adm="201107070700", dis="201107120900",
         dx=["N136"], px=["5634"]),
    # pain pump: 477 -> 915
    dict(sex="2", birth="19600101", age="51", adm="201107100700", dis="201107140900",
         dx=["M5416", "R521"], px=["8608", "0390"]),
    # oesophagectomy without complication: 155 -> 934
    dict(birth="19660606", age="45", adm="201107110700", dis="201107290900",
         dx=["K250"], px=["4391"]),
    # head and neck cancer with flap: 63 -> 932
    dict(birth="19530303", age="58", adm="201107120700", dis="201107290900",
         dx=["C019", "F101"], px=["2933", "8674"]),
    # back pain at 80: 243 -> 930
    dict(sex="2", birth="19310101", age="80", adm="201108010700", dis="201108090900",
         dx=["M5416", "M800"], px=["8891"]),
    # back pain, age only from the birth date: 243 -> 930
    dict(sex="2", birth="19300101", age="", adm="201108020700", dis="201108100900",
         dx=["M545"]),
    # knee operation with complication and no knee replacement: 221 -> 917
    dict(birth="19570707", age="53", adm="201108030700", dis="201108080900",
         dx=["M2336", "J9610"], px=["8060"]),
    # knee replacement without complication: 222, severity 2 -> 221 (Tapcc)
    dict(sex="2", birth="19490909", age="61", adm="201108040700", dis="201108140900",
         dx=["M171", "I480"], px=["8154"]),
    # gastroscopy for bleeding, one night: 175 -> 810
    dict(birth="19440404", age="67", adm="201108051900", dis="201108061000",
         dx=["K922"], px=["4516"]),
    # caesarean section beside breast cancer: 468 -> Tdelic 371
    dict(sex="2", birth="19780808", age="32", adm="201108060700", dis="201108120900",
         dx=["C509", "Z370"], px=["741", "8872"]),
    # artificial rupture only, level-4 complication: 477, no Tdelic value: stays 477
    dict(sex="2", birth="19800303", age="31", adm="201108070700", dis="201108150900",
         dx=["C509", "Z371", "A419"], px=["7309"]),
    # hip and knee replacement beside pneumonia: 468 -> best of Tcbproc and Tsingproc
    dict(sex="2", birth="19420101", age="69", adm="201108080700", dis="201109010900",
         dx=["J189", "I480"], px=["8151", "8154"]),
    # sex reassignment: 476 -> Tsingproc 645X1
    dict(sex="2", birth="19850505", age="26", adm="201108090700", dis="201108190900",
         dx=["F640"], px=["645"]),
    # ventricular shunt: 2 -> 811
    dict(birth="19610101", age="50", adm="201108100700", dis="201108150900",
         dx=["G919"], px=["0231"]),
    # extracorporeal circulation without heart surgery: 108 -> 812
    dict(birth="19460606", age="65", adm="201108110700", dis="201108200900",
         dx=["I350"], px=["3961"]),
    # bypass in cardiomyopathy with shock: 547 -> 873
    dict(birth="19480808", age="63", adm="201108120700", dis="201109050900",
         dx=["I420", "R570"], px=["3612", "3961"]),
    # combined spine fusion: 558 -> 874
    dict(sex="2", birth="19520505", age="59", adm="201108130700", dis="201108300900",
         dx=["M4806", "E43"], px=["8106", "8108"]),
    # sleeve gastrectomy for obesity: 564 -> 858
    dict(sex="2", birth="19750707", age="36", adm="201108140700", dis="201108200900",
         dx=["E6601", "I500"], px=["4382"]),
    # gastric bypass for reflux: 564 -> 866
    dict(birth="19700303", age="41", adm="201108150700", dis="201108210900",
         dx=["K219", "J9610"], px=["4431"]),
    # renal failure with dialysis: 316 -> 575 (Tccm)
    dict(birth="19380303", age="73", adm="201108160700", dis="201108300900",
         dx=["N184", "I10"], px=["3995"]),
    # pneumonia with ventilation and septic complication: 89 -> 536 (Tapccm)
    dict(birth="19410404", age="70", adm="201108170700", dis="201109100900",
         dx=["J189", "A419", "J9600"], px=["9672", "9604"]),
    # pneumonia with atrial fibrillation: 90, severity 2 -> 89 (Tapcc)
    dict(birth="19510505", age="60", adm="201108180700", dis="201108240900",
         dx=["J18.9", "I480"]),
    # heart failure with shock, attribute 25: 127, severity capped at 2
    dict(sex="2", birth="19300606", age="81", adm="201108190700", dis="201110190900",
         dx=["I500", "R570"]),
    # gastrointestinal bleeding with sepsis: 174, severity 3 -> 555 (Tapcc)
    dict(birth="19350707", age="76", adm="201108200700", dis="201109020900",
         dx=["K922", "A419"]),
    # COPD with respiratory failure: 88, severity 3 -> 561 (Tapcc2)
    dict(birth="19370808", age="74", adm="201108210700", dis="201108220900",
         dx=["J441", "J9600"], leave="0"),
    # chemotherapy for acute leukaemia (Z51.1 moved to principal): 410 -> 985
    dict(birth="19720909", age="38", adm="201108220700", dis="201108260900",
         dx=["C9200", "Z511"], px=["9925"]),
    # chemotherapy for lymphoma: 410 -> 986
    dict(sex="2", birth="19600909", age="50", adm="201108230700", dis="201108250900",
         dx=["Z511", "C8590"], px=["9925"]),
    # chemotherapy for a child: 410 -> 987
    dict(birth="19990101", age="12", adm="201108240700", dis="201108260900",
         dx=["Z511", "C710"], px=["9925"]),
    # perforated diverticulitis with sepsis at 55: 587 -> 586
    dict(birth="19560202", age="55", adm="201108250700", dis="201109200900",
         dx=["K572", "A419"]),
    # diabetes at 14: 295 -> 813
    dict(sex="2", birth="19970303", age="14", adm="201108260700", dis="201108300900",
         dx=["E1011"]),
    # cystic fibrosis at 9: 740 -> 814
    dict(birth="20020404", age="9", adm="201108270700", dis="201109050900",
         dx=["E840", "J150"]),
    # colectomy with several procedures: 149 -> 570 (Tapmop)
    dict(sex="2", birth="19480404", age="63", adm="201109010700", dis="201109150900",
         dx=["C187"], px=["4573", "4562", "4651", "5459"]),
    # hernia repair, home the next day: 162 with the FSH flag
    dict(birth="19660101", age="45", adm="201109020700", dis="201109031000",
         dx=["K409"], px=["5300"]),
    # Z47.0 moved to principal, plate removal: 477 -> Tsingproc 231
    dict(sex="2", birth="19700101", age="41", adm="201109050700", dis="201109070900",
         dx=["S8280", "Z470"], px=["7867"]),
    # hip replacement home after two days: below the low trim point
    dict(sex="2", birth="19440303", age="67", adm="201109120700", dis="201109130900",
         dx=["M161"], px=["8151"]),
    # bone marrow donor: harvest -> 905 (also in the older rule sets)
    dict(sex="2", birth="19820202", age="29", adm="201109070700", dis="201109080900",
         dx=["Z524"], px=["4191"]),
    # pneumonia with 30 leave hours and a long stay
    dict(birth="19460101", age="65", adm="201109060800", dis="201110200900", leave="30",
         dx=["J189", "E119"], px=["8741"]),
    # detailed code forms that the newer groupers map (A41.88 -> A418, 00.51.10 -> 0051):
    # 116 -> 903 with grouper 1.11
    dict(birth="19470404", age="64", adm="201109200700", dis="201109300900",
         dx=["I500", "A41.88"], px=["00.51.10"]),
]

# The short-layout file: ten cases of everyday medicine and surgery.
SHORT_CASES = [
    dict(dx=["I2100", "I480"], px=["3722", "3606"], adm="201103010800", dis="201103040900"),
    dict(sex="2", dx=["O800", "Z370"], px=["7359"], adm="201103021000", dis="201103050900"),
    dict(sex="2", birth="20110302", age="0", dx=["Z380"], adm="201103021000",
         dis="201103050900", adm_type="3", weight="3300"),
    dict(dx=["K359"], px=["4701"], adm="201103031500", dis="201103060900"),
    dict(sex="2", dx=["S7200", "M8100"], px=["8152"], adm="201103040700", dis="201103200900"),
    dict(dx=["J441", "J9610"], adm="201103050700", dis="201103120900"),
    dict(dx=["G409"], adm="201103060700", dis="201103070900"),
    dict(sex="2", dx=["N390", "B962"], adm="201103070700", dis="201103100900"),
    dict(dx=["F102", "K703"], adm="201103080700", dis="201103280900"),
    dict(sex="2", dx=["H251"], px=["1341", "1371"], adm="201103090700", dis="201103091700"),
]


def with_defaults(case):
    c = dict(DEFAULTS)
    c.update(case)
    return c


def fields_line(fields):
    return "".join(f + "|" for f in fields)


def mb_line(c, case_id, diag_count, proc_count):
    dx = list(c["dx"]) if not c["md"] else list(c["dx"][:1])
    px = list(c["px"]) if not c["md"] else list(c["px"][:1])
    head = ["MB", c["mb2"], c["mb3"], c["mb4"], case_id, c["mb6"], "0", "0", "0", "0",
            c["sex"], c["birth"], c["age"], c["mb14"], c["mb15"], c["adm"], c["mb17"],
            c["adm_type"], c["mb19"], c["mb20"], c["mb21"], c["mb22"], c["leave"], c["mb24"],
            c["mb25"], c["dis"], c["dis_dec"], c["dis_dest"], c["dis_treat"]]
    diags = (dx + [""] * diag_count)[:diag_count]
    procs = (px + [""] * proc_count)[:proc_count]
    return fields_line(head + diags + [procs[0], c["extra"] if px else ""] + procs[1:])


def md_line(c, case_id):
    f = [""] * 654
    f[0], f[1], f[2] = "MD", c["mb2"], case_id
    positions = [4, 7] + [3 * i + 2 for i in range(2, 51)]
    for code, pos in zip(c["dx"], positions):
        f[pos - 1] = code
    proc_positions = [155] + [5 * i + 155 for i in range(1, 100)]
    for code, pos in zip(c["px"], proc_positions):
        f[pos - 1] = code
        f[pos] = "B" if pos > 155 else ""   # side marker beside each further procedure
    f[156] = c["extra"]
    return fields_line(f)


def medstat(cases, long_layout, prefix):
    lines = []
    for i, case in enumerate(cases, 1):
        c = with_defaults(case)
        case_id = "%s%05d" % (prefix, i)
        if long_layout:
            lines.append(mb_line(c, case_id, 30, 30))
        else:
            lines.append(mb_line(c, case_id, 10, 10))
        if c["md"]:
            lines.append(md_line(c, case_id))
        if c["weight"] is not None:
            lines.append(fields_line(["MN", c["mb2"], case_id, "", "", "", c["weight"]]))
        if c["mf"] is not None:
            lines.append(fields_line(["MF", c["mf"]]))
    return lines


# The SpiGes file of the long sample: the same cases as its MEDSTAT file, in two sites of one
# enterprise, with the codes SpiGes uses where they changed (nationality, main service unit) and
# what SpiGes cannot carry left out: minutes (times stop at the hour), the birth date (only the
# age), the MEDSTAT fields without a SpiGes variable (MB 3, 4, 20, MF). doc/spiges.md says how the
# engine reads it; the input tests compare its results with those of the MEDSTAT file.
SPIGES_NAMESPACE = "http://www.bfs.admin.ch/xmlns/gvs/spiges-data/1.4"
SPIGES_ENTERPRISE = "900000020"
SPIGES_SITES = ["61234568", "61234569"]   # the hospital 61234567 has two sites
COUNTRY = {"8100": "CHE"}                 # MEDSTAT country code -> ISO 3166 alpha-3
SERVICE_UNIT = {"0": "M000"}              # MEDSTAT main service unit -> SpiGes code


def xml_attrs(pairs):
    return " ".join('%s="%s"' % (k, v.replace("&", "&amp;").replace('"', "&quot;")
                                 .replace("<", "&lt;")) for k, v in pairs if v != "")


def age_in_days(c):
    birth = datetime.date(int(c["birth"][:4]), int(c["birth"][4:6]), int(c["birth"][6:8]))
    adm = datetime.date(int(c["adm"][:4]), int(c["adm"][4:6]), int(c["adm"][6:8]))
    return max(1, (adm - birth).days)


def age_in_years(c):
    if c["age"] != "":
        return c["age"]
    b, a = c["birth"], c["adm"]
    years = int(a[:4]) - int(b[:4]) - (1 if a[4:8] < b[4:8] else 0)
    return str(years)


def spiges_case(c, case_id):
    age = age_in_years(c)
    admin = [("burnr_gesv", c["mb2"]), ("abc_fall", c["mb6"]), ("geschlecht", c["sex"]),
             ("alter", age), ("alter_U1", str(age_in_days(c)) if age == "0" else ""),
             ("wohnort_medstat", c["mb14"]), ("wohnkanton", "BE"), ("wohnland", "CHE"),
             ("nationalitaet", COUNTRY.get(c["mb15"], c["mb15"])),
             ("eintrittsdatum", c["adm"][:10]), ("eintritt_aufenthalt", c["mb17"]),
             ("eintrittsart", c["adm_type"]), ("einw_instanz", c["mb19"]),
             ("liegeklasse", c["mb21"]), ("versicherungsklasse", c["mb21"]),
             ("admin_urlaub", c["leave"]),
             ("aufenthalt_ips", "" if c["mb22"] in ("", "0") else c["mb22"]),
             ("hauptleistungsstelle", SERVICE_UNIT.get(c["mb24"], c["mb24"])),
             ("grundversicherung", c["mb25"]), ("tarif", "1"),
             ("austrittsdatum", c["dis"][:10]), ("austrittsentscheid", c["dis_dec"]),
             ("austritt_aufenthalt", c["dis_dest"]), ("austritt_behandlung", c["dis_treat"])]
    lines = ['\t\t<Fall fall_id="%s">' % case_id,
             "\t\t\t<Administratives %s/>" % xml_attrs(admin)]
    if c["weight"] is not None:
        born_here = c["adm_type"] == "3"
        newborn = [("vitalstatus", "0" if born_here else ""), ("mehrling", "1" if born_here else ""),
                   ("geburtsgewicht", c["weight"] if born_here else ""),
                   ("aufnahmegewicht", c["weight"])]
        lines.append("\t\t\t<Neugeborene %s/>" % xml_attrs(newborn))
    for i, code in enumerate(c["dx"], 1):
        lines.append('\t\t\t<Diagnose diagnose_id="%d" diagnose_kode="%s"/>'
                     % (i, code.replace(".", "")))
    for i, code in enumerate(c["px"], 1):
        lines.append('\t\t\t<Behandlung behandlung_id="%d" behandlung_chop="%s" '
                     'behandlung_beginn="%s"/>' % (i, code.replace(".", ""), c["adm"][:10] + "00"))
    lines.append("\t\t</Fall>")
    return lines


def spiges(cases, prefix):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             "<!-- Korvalen sample: the cases of medstat_long.dat as a SpiGes 1.4 data file. "
             "Invented, no real data. -->",
             '<Unternehmen xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns="%s" '
             'ent_id="%s" version="1.4">' % (SPIGES_NAMESPACE, SPIGES_ENTERPRISE)]
    half = (len(cases) + 1) // 2
    for site, part in ((SPIGES_SITES[0], cases[:half]), (SPIGES_SITES[1], cases[half:])):
        lines.append('\t<Standort burnr="%s">' % site)
        for case in part:
            i = cases.index(case) + 1
            lines.extend(spiges_case(with_defaults(case), "%s%05d" % (prefix, i)))
        lines.append("\t</Standort>")
    lines.append("</Unternehmen>")
    return lines


def spi_long(case_id, kind, c, language_tag="DRG09"):
    head = [language_tag, case_id, kind, "", "Korvalen_6.0/1.11/2011", c["mb2"], c["mb3"],
            c["mb4"], case_id, c["mb6"], c["sex"], c["birth"], c["age"], c["mb14"], c["mb15"],
            c["adm"], c["mb17"], c["adm_type"], c["mb19"], c["mb20"], c["mb21"], c["mb22"],
            c["leave"], c["mb24"], c["mb25"], c["dis"], c["dis_dec"], c["dis_dest"],
            c["dis_treat"]]
    if language_tag == "DRG09":
        dx = (list(c["dx"]) + [""] * 51)[:51]
        px = (list(c["px"]) + [""] * 100)[:100]
    else:
        dx = (list(c["dx"]) + [""] * 30)[:30]
        px = (list(c["px"]) + [""] * 30)[:30]
    tail = ["CHOP", c["weight"] or "", c["mf"] or "", ""] + [""] * 10
    return fields_line(head + dx + ["ICD", px[0], ""] + px[1:] + tail)


def spi_lines():
    lines = []
    # a full-layout line as the MEDSTAT conversion writes it
    lines.append(spi_long("SPI0001", "B", with_defaults(
        dict(dx=["I2100", "I480", "E1190"], px=["3722", "3606"]))))
    # a short-layout line (any other tag): 30 diagnoses, 30 procedures
    lines.append(spi_long("SPI0002", "B", with_defaults(
        dict(sex="2", dx=["O800", "Z370"], px=["7359"], adm="201103021000",
             dis="201103050900")), language_tag="DRG07"))
    # a "P" line with two-digit codes: sex 02, admission 04^03, discharge 06
    c = with_defaults(dict(sex="02", adm_type="04^03", dis_dec="06", dis_dest="03",
                           dis_treat="02", dx=["I639", "I10"], px=["8703"],
                           adm="201103031000", dis="201103031900"))
    lines.append(spi_long("SPI0003", "P", c))
    # a line that asks for French texts from here on
    lines.append(spi_long("SPI0004", "F", with_defaults(
        dict(dx=["K359"], px=["4701"], adm="201103041500", dis="201103070900"))))
    lines.append(spi_long("SPI0005", "B", with_defaults(
        dict(dx=["M171", "I480"], px=["8154"], adm="201103050700", dis="201103300900"))))
    return lines


def drg_line(diag_count, proc_count, case_id, c):
    head = [case_id, "B", c["sex"], c["birth"], c["adm"], c["mb17"], c["adm_type"], "",
            c["mb22"], c["leave"], c["dis"], c["dis_dec"], c["dis_dest"], c["dis_treat"]]
    dx = (list(c["dx"]) + [""] * diag_count)[:diag_count]
    px = (list(c["px"]) + [""] * proc_count)[:proc_count]
    return fields_line(head + dx + px + [c["weight"] or ""])


def write(name, lines, encoding="cp1252"):
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, name), "wb") as f:
        for line in lines:
            f.write(line.encode(encoding) + b"\r\n")


def main():
    long_lines = medstat(CASES, True, "L")
    for line in long_lines:
        if line.startswith("MB|"):
            assert line.count("|") == 90, line
    write("medstat_long.dat", long_lines)
    write("spiges_long.xml", spiges(CASES, "L"), "utf-8")
    short_lines = medstat(SHORT_CASES, False, "S")
    for line in short_lines:
        if line.startswith("MB|"):
            assert line.count("|") == 50, line
    write("medstat_short.dat", short_lines)
    write("cases.spi", spi_lines())
    # one case with three diagnoses: three rotations
    c = with_defaults(dict(dx=["J189", "I500", "N179"], px=["8741"], adm="201104010800",
                           dis="201104090900"))
    write("drg2007.txt", [drg_line(30, 30, "D2007-1", c)])
    c = with_defaults(dict(sex="2", dx=["K802", "K810"], px=["5123"], adm="201104020800",
                           dis="201104040900"))
    write("drg2009.txt", [drg_line(51, 100, "D2009-1", c)])
    write("medstatfac.txt", ["121|9|20110315"])
    print("%d long-layout cases, %d short-layout cases" % (len(CASES), len(SHORT_CASES)))


if __name__ == "__main__":
    main()
