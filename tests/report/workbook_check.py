#!/usr/bin/python3
"""Reads a korvalreport workbook as a user's spreadsheet program reads it (Debian's
python3-openpyxl) and checks its cells against the result files it was made from: each cell's
type and value, codes as text, figures as numbers with their decimals, dates as dates.

  workbook_check.py result WORKBOOK RESULT_FILE [--base-rate=AMOUNT]
      the cases sheet, the sheet of all result fields and the findings sheet
  workbook_check.py compare WORKBOOK OLD_RESULT NEW_RESULT [--base-rate=AMOUNT]
      the changed cases, old and new side by side
  workbook_check.py dump WORKBOOK
      every cell as "sheet!cell<TAB>type<TAB>format<TAB>value"
  workbook_check.py same WORKBOOK OTHER_WORKBOOK
      the same sheets, panes, filters and cells; figures alike to 14 digits, as two writing
      libraries print a double's last digits each their own way

Prints "ok: N cells" and exits with 0, or prints the cells that differ and exits with 1. The
rules are written out here on their own, not taken from the program they check.
"""
import codecs
import datetime
import decimal
import math
import os
import re
import sys

import openpyxl


# Code page 1252 as the engine's files hold it: its five undefined bytes travel as U+0081 ... .
def _undefined_bytes(error):
    return "".join(chr(b) for b in error.object[error.start:error.end]), error.end


codecs.register_error("korval_cp1252", _undefined_bytes)


def text_of(raw):
    return raw.decode("cp1252", errors="korval_cp1252")


# The columns of a full result line: fields 1 to 196 of the case, the result fields, groups A to D
# by sub-field (doc/result-files.md, doc/korvalreport.md).
WEIGHT = {"CostWeight", "EffectiveCostWeight", "A_CostWeight", "CaseMixWeight"}
NUMBER = {"Age", "LeaveHours", "BirthWeight", "StayDaysText", "StayHoursText", "StayDaysText2",
          "A_MeanStay", "A_LowTrimPoint", "A_HighTrimPoint", "A_SecondHighTrimPoint",
          "A_HighOutlierFactor", "A_LongStayDayFactor", "C_MaxDiagLevel", "C_MaxProcLevel",
          "C_ProcLevelCount", "MeanStay", "LowTrimPoint", "HighTrimPoint", "SecondHighTrimPoint",
          "MaxDiagLevel", "MaxProcLevel", "ProcLevelCount"}
DATE = {"BirthDate", "AdmissionDate", "DischargeDate"}
FRANCS = {"Revenue"}

PLAIN = re.compile(r"^[+-]?[0-9]+(\.[0-9]+)?$")
# A control character of a text is written as _xHHHH_ (Office Open XML); this openpyxl reads the
# escape as it stands.
ESCAPE = re.compile(r"_x([0-9A-Fa-f]{4})_")


def unescaped(value):
    return ESCAPE.sub(lambda m: chr(int(m.group(1), 16)), value) if isinstance(value, str) \
        else value
# Excel's built-in date formats as openpyxl names them.
DATE_FORMATS = {"mm-dd-yy", "m/d/yy h:mm"}


class Checker:
    def __init__(self):
        self.cells = 0
        self.errors = []

    def fail(self, where, what):
        if len(self.errors) < 40:
            self.errors.append("%s: %s" % (where, what))

    def text(self, cell, expected, where):
        """A text cell holding `expected`; an empty text is an empty cell."""
        self.cells += 1
        if expected == "":
            if cell.value is not None:
                self.fail(where, "empty expected, found %r" % (cell.value,))
        elif cell.data_type != "s" or unescaped(cell.value) != expected:
            self.fail(where, "text %r expected, found %s %r" % (expected, cell.data_type,
                                                                 cell.value))

    def number(self, cell, value, decimals, where):
        self.cells += 1
        if cell.data_type != "n" or isinstance(cell.value, bool) or cell.value is None:
            self.fail(where, "number %s expected, found %s %r" % (value, cell.data_type,
                                                                  cell.value))
            return
        if abs(float(cell.value) - float(value)) > 1e-9 * max(1.0, abs(float(value))):
            self.fail(where, "number %s expected, found %r" % (value, cell.value))
        shown = cell.number_format.split(".")
        found = len(shown[1].rstrip("%")) if len(shown) > 1 else 0
        if found != decimals:
            self.fail(where, "%d decimals expected, format %r" % (decimals, cell.number_format))

    def date(self, cell, expected, where):
        self.cells += 1
        if not cell.is_date or cell.value != expected or cell.number_format not in DATE_FORMATS:
            self.fail(where, "date %s expected, found %s %r (%s)" % (expected, cell.data_type,
                                                                     cell.value,
                                                                     cell.number_format))

    def field(self, cell, text, column, where):
        """A field of a result file in a column named `column`."""
        if text != "" and (column in WEIGHT or column in NUMBER or column in FRANCS) \
                and PLAIN.match(text):
            decimals = len(text.split(".")[1]) if "." in text else 0
            if column in WEIGHT:
                decimals = max(decimals, 3)
            self.number(cell, float(text), decimals, where)
            return
        if text != "" and column in DATE:
            when = date_of(text)
            if when is not None:
                self.date(cell, when, where)
                return
        self.text(cell, text, where)


def date_of(text):
    if len(text) not in (8, 10, 12) or not text.isdigit():
        return None
    try:
        when = datetime.datetime(int(text[0:4]), int(text[4:6]), int(text[6:8]),
                                 int(text[8:10]) if len(text) >= 10 else 0,
                                 int(text[10:12]) if len(text) >= 12 else 0)
    except ValueError:
        return None
    return when if when.year >= 1900 else None


def full_lines(path):
    """The lines of a full result file, each as its 217 fields."""
    lines = []
    for raw in open(path, "rb").read().split(b"\r\n"):
        if raw == b"":
            continue
        fields = text_of(raw).split("|")
        assert fields[-1] == "" and len(fields) == 218, "not a full result line: %r" % raw[:80]
        lines.append([""] + fields[:-1])  # fields[1] ... fields[217]
    return lines


def groups(f):
    """The sub-fields of groups A to D of a line's fields."""
    a = f[213].split("^") if f[213] else [""] * 12
    b = f[214].split("^") if f[214] else [""] * 8
    c = f[216].split("^") if f[216] else [""] * 8
    d = f[217]
    if d:
        trace, used = d.rsplit(";", 1)
        d = [trace] + used.split("^")
    else:
        d = ["", "", ""]
    return a, b, c, d


def row_values(f):
    a, b, c, d = groups(f)
    return f[1:213] + a + b + [f[215]] + c + d


def label_of(f):
    """The trace label of a reassigned case, as the report names it."""
    final, grouper, trace = f[204], f[199], groups(f)[3][0]
    if final in ("469", "470") or grouper == final or grouper == "" or trace == "":
        return ""
    if ":" not in trace:
        return "(stored code)"
    label = "(unreadable)"
    for step in trace.split("^"):
        name, _, code = step.partition(":")
        if code == final and name != "3M" and not name.endswith("FINAL-END") \
                and not name.startswith("Severit"):
            label = name
    return label


def status_of(f):
    if f[204] in ("469", "470"):
        return "not groupable"
    if f[199] and f[199] != f[204]:
        return "reassigned by SPG"
    return "grouped"


OUTLIER = {"": "", "1": "inlier", "2": "low outlier", "3": "high outlier",
           "4": "second high outlier"}
OUTLIER_SHORT = {"": "", "1": "Inlier", "2": "Kurzlieger", "3": "Langlieger", "4": "Langlieger 2"}
STATUS_DE = {"grouped": "gruppiert", "not groupable": "nicht gruppierbar",
             "reassigned by SPG": "durch SPG umgeteilt"}


def counted_weight(f):
    return f[207] if f[207] != "" else f[205]


def revenue(weight_text, centimes):
    """The revenue of a weight at a base rate, rounded to the centime, halves away from zero."""
    exact = decimal.Decimal(weight_text) * centimes
    return float(exact.quantize(decimal.Decimal(1), rounding=decimal.ROUND_HALF_UP) / 100)


def findings_of(result):
    """The findings file beside a result: rows, and by case id the checks each once."""
    path = re.sub(r"\.[^./\\]*$", "", result) + "_findings.csv"
    if not os.path.exists(path):
        return None, {}
    import csv
    with open(path, encoding="utf-8", newline="") as f:
        rows = list(csv.DictReader(f))
    by_case = {}
    for r in rows:
        if r["case_id"]:
            checks = by_case.setdefault(r["case_id"], [])
            checks.append(r["check"])
    return rows, by_case


def sheets(book, name):
    """The sheets of a list: NAME, NAME (2), ... in order."""
    found = [book[name]]
    n = 2
    while "%s (%d)" % (name, n) in book.sheetnames:
        found.append(book["%s (%d)" % (name, n)])
        n += 1
    return found


def list_rows(book, name):
    header, rows = None, []
    for sheet in sheets(book, name):
        cells = list(sheet.iter_rows())
        header = [c.value for c in cells[0]]
        rows.extend(cells[1:])
    return header, rows


def check_result(args, check):
    workbook, result = args[0], args[1]
    centimes = base_rate(args)
    book = openpyxl.load_workbook(workbook)
    lines = full_lines(result)
    findings, by_case = findings_of(result)

    header, rows = list_rows(book, "Ergebnisfelder")
    if len(rows) != len(lines):
        check.fail("Ergebnisfelder", "%d rows for %d lines" % (len(rows), len(lines)))
    for i, (row, f) in enumerate(zip(rows, lines)):
        values = row_values(f) + [status_of(f), OUTLIER[f[208]], label_of(f), counted_weight(f),
                                  " ".join(dict.fromkeys(by_case.get(f[2], [])))]
        if centimes:
            values.append("%.2f" % revenue(counted_weight(f), centimes))
        if len(values) != len(header):
            check.fail("Ergebnisfelder", "%d columns for %d values" % (len(header), len(values)))
        for col, (cell, text) in enumerate(zip(row, values)):
            check.field(cell, text, header[col], "Ergebnisfelder line %d %s" % (i + 1, header[col]))

    header, rows = list_rows(book, "Fälle")
    if len(rows) != len(lines):
        check.fail("Fälle", "%d rows for %d lines" % (len(rows), len(lines)))
    for i, (row, f) in enumerate(zip(rows, lines)):
        a, b, _, _ = groups(f)
        where = "Fälle line %d" % (i + 1)
        c = {name: cell for name, cell in zip(header, row)}
        check.text(c["Fallnummer"], f[2], where + " Fallnummer")
        check.number(c["Zeile"], i + 1, 0, where + " Zeile")
        check.field(c["Eintritt"], f[16], "AdmissionDate", where + " Eintritt")
        check.field(c["Austritt"], f[26], "DischargeDate", where + " Austritt")
        check.text(c["Endgruppe"], f[204], where + " Endgruppe")
        check.text(c["Text der Endgruppe"], a[2], where + " Text")
        check.text(c["Grouper-DRG"], f[199], where + " Grouper-DRG")
        check.text(c["MDC"], b[0], where + " MDC")
        check.text(c["CW-Version"], f[203], where + " Version")
        check.field(c["Kostengewicht"], f[205], "CostWeight", where + " Kostengewicht")
        check.field(c["eff. Kostengewicht"], f[207], "CostWeight", where + " effektiv")
        check.field(c["Gewicht im Case Mix"], counted_weight(f), "CostWeight", where + " Gewicht")
        check.field(c["Aufenthaltstage"], f[209], "StayDaysText", where + " Tage")
        check.field(c["MVD"], a[6], "MeanStay", where + " MVD")
        check.field(c["uGVD"], a[7], "LowTrimPoint", where + " uGVD")
        check.field(c["oGVD"], a[8], "HighTrimPoint", where + " oGVD")
        check.field(c["2. oGVD"], a[9], "SecondHighTrimPoint", where + " 2. oGVD")
        check.text(c["Outlier-Klasse"], OUTLIER_SHORT[f[208]], where + " Klasse")
        check.text(c["Status"], STATUS_DE[status_of(f)], where + " Status")
        check.text(c["SPG-Marke"], {"(stored code)": "(gespeicherter Code)",
                                    "(unreadable)": "(unlesbar)"}.get(label_of(f), label_of(f)),
                   where + " Marke")
        if findings is not None:
            check.number(c["Auffälligkeiten"], len(by_case.get(f[2], [])), 0, where + " Anzahl")
        check.text(c["Prüfungen"], " ".join(dict.fromkeys(by_case.get(f[2], []))),
                   where + " Prüfungen")
        if centimes:
            check.number(c["Erlös CHF"], revenue(counted_weight(f), centimes), 2, where + " Erlös")

    if findings is not None:
        header, rows = list_rows(book, "Auffälligkeiten")
        if len(rows) != len(findings):
            check.fail("Auffälligkeiten", "%d rows for %d findings" % (len(rows), len(findings)))
        for i, (row, r) in enumerate(zip(rows, findings)):
            c = {name: cell for name, cell in zip(header, row)}
            where = "Auffälligkeiten row %d" % (i + 2)
            check.text(c["Fall"], r["case_id"], where + " Fall")
            if r["line"]:
                check.number(c["Zeile"], int(r["line"]), 0, where + " Zeile")
            check.text(c["Feldname"], r["field"], where + " Feldname")
            check.text(c["Wert"], r["value"], where + " Wert")
            check.text(c["Kennung"], r["check"], where + " Kennung")


def check_compare(args, check):
    workbook, old_path, new_path = args[0], args[1], args[2]
    centimes = base_rate(args)
    book = openpyxl.load_workbook(workbook)
    old_lines, new_lines = full_lines(old_path), full_lines(new_path)
    old_by_id = {f[2]: (i + 1, f) for i, f in enumerate(old_lines)}
    new_by_id = {f[2]: (i + 1, f) for i, f in enumerate(new_lines)}
    assert len(old_by_id) == len(old_lines) and len(new_by_id) == len(new_lines), \
        "the check pairs files whose case ids are unique"

    def changed(o, n):
        return (o[204] != n[204] or o[208] != n[208]
                or decimal.Decimal(counted_weight(o)) != decimal.Decimal(counted_weight(n))
                or (o[214] and n[214] and groups(o)[1][0] != groups(n)[1][0])
                or groups(o)[3][0] != groups(n)[3][0])

    expected = [cid for cid, (_, o) in old_by_id.items()
                if cid in new_by_id and changed(o, new_by_id[cid][1])]
    expected += [cid for cid in old_by_id if cid not in new_by_id]
    expected += [cid for cid in new_by_id if cid not in old_by_id]
    header, rows = list_rows(book, "Geänderte Fälle")
    ids = [row[0].value for row in rows]
    if sorted(ids) != sorted(expected):
        check.fail("Geänderte Fälle", "cases %s expected, found %s" % (sorted(expected),
                                                                        sorted(ids)))
    for row in rows:
        c = {name: cell for name, cell in zip(header, row)}
        cid = row[0].value
        where = "Geänderte Fälle %s" % cid
        sides = {"alt": old_by_id.get(cid), "neu": new_by_id.get(cid)}
        check.text(c["in den Dateien"], "beide" if all(sides.values())
                   else "nur alt" if sides["alt"] else "nur neu", where + " Dateien")
        for side, found in sides.items():
            def cell(name):
                return c["%s %s" % (name, side)]
            if found is None:
                check.text(cell("Endgruppe"), "", where + " Endgruppe " + side)
                continue
            line, f = found
            a, b, _, _ = groups(f)
            check.number(cell("Zeile"), line, 0, where + " Zeile " + side)
            check.text(cell("Endgruppe"), f[204], where + " Endgruppe " + side)
            check.text(cell("Grouper-DRG"), f[199], where + " Grouper-DRG " + side)
            check.text(cell("MDC"), b[0], where + " MDC " + side)
            check.text(cell("Outlier-Klasse"), OUTLIER_SHORT[f[208]], where + " Klasse " + side)
            check.number(cell("Gewicht im Case Mix"), float(counted_weight(f)), 3,
                         where + " Gewicht " + side)
            check.field(cell("Aufenthaltstage"), f[209], "StayDaysText", where + " Tage " + side)
            check.text(cell("SPG-Marke"), label_of(f), where + " Marke " + side)
            check.text(cell("CW-Version"), f[203], where + " Version " + side)
            check.text(cell("Status"), STATUS_DE[status_of(f)], where + " Status " + side)
            if centimes:
                check.number(cell("Erlös CHF"), revenue(counted_weight(f), centimes), 2,
                             where + " Erlös " + side)
        old_weight = decimal.Decimal(counted_weight(sides["alt"][1])) if sides["alt"] else 0
        new_weight = decimal.Decimal(counted_weight(sides["neu"][1])) if sides["neu"] else 0
        check.number(c["Veränderung des Gewichts"], float(new_weight - old_weight), 3,
                     where + " Veränderung")


def base_rate(args):
    for a in args:
        if a.startswith("--base-rate="):
            return int(decimal.Decimal(a.split("=", 1)[1]) * 100)
    return None


def cells_of(path):
    """Every filled cell of the workbook, sheet by sheet, with its panes and filter."""
    book = openpyxl.load_workbook(path)
    for sheet in book.worksheets:
        yield (sheet.title, "sheet"), (sheet.freeze_panes, sheet.auto_filter.ref)
        for row in sheet.iter_rows():
            for cell in row:
                if cell.value is not None:
                    yield ((sheet.title, cell.coordinate),
                           (cell.data_type, cell.number_format, cell.value))


def dump(args):
    for (title, where), what in cells_of(args[0]):
        if where == "sheet":
            print("%s\tfreeze=%s\tfilter=%s" % (title, what[0], what[1]))
        else:
            print("%s!%s\t%s\t%s\t%r" % ((title, where) + what))


def alike(one, other):
    if isinstance(one, float) or isinstance(other, float):
        return (isinstance(one, (int, float)) and isinstance(other, (int, float)) and
                math.isclose(one, other, rel_tol=1e-14, abs_tol=1e-300))
    return one == other


def same(args):
    one, other = list(cells_of(args[0])), list(cells_of(args[1]))
    differences = []
    if [where for where, _ in one] != [where for where, _ in other]:
        differences.append("not the same cells: %s ... against %s ..." % (
            [w for w, _ in one if w not in dict(other)][:3],
            [w for w, _ in other if w not in dict(one)][:3]))
    for (where, what), (_, what_other) in zip(one, other):
        if not all(alike(a, b) for a, b in zip(what, what_other)):
            differences.append("%s!%s: %r against %r" % (where + (what, what_other)))
    if differences:
        print("\n".join(differences[:5]))
        sys.exit(1)
    print("ok: %d cells" % len(one))


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    mode, args = sys.argv[1], sys.argv[2:]
    if mode in ("dump", "same"):
        {"dump": dump, "same": same}[mode](args)
        return
    check = Checker()
    {"result": check_result, "compare": check_compare}[mode](args, check)
    if check.errors:
        print("\n".join(check.errors))
        sys.exit(1)
    print("ok: %d cells" % check.cells)


if __name__ == "__main__":
    main()
