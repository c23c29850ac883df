// The usage text of `korval --help`.
#pragma once

#include <string_view>

namespace korval {

// One text: adjacent literals are joined as they stand, so each line needs its own \n. The
// versions named here are repeated by hand from engine/versions.cpp, and no check ties the two: a
// grouper version added to kGrouperVersionCodes or a cost-weight version added to
// ChooseCostWeightRule has to be added here too. The default 3_1, with an underscore, is a
// different text from 3.1: it matches no case of ChooseCostWeightRule and gives kCopy, while its
// rule set is legacy A for both spellings. A source file that has its own kUsage inside korval
// cannot include this header and still use the bare name.
inline constexpr std::string_view kUsage =
    "usage: korval -infile=FILE -informat=FORMAT -grouper=VERSION [options]\n"
    "       korval -indata=LINE -informat=FORMAT -grouper=VERSION -outfile=FILE\n"
    "       korval -v [-outfile=FILE]     version line (also: korval --version)\n"
    "\n"
    "Groups the cases of one file: an outside DRG grouper gives each case its DRG,\n"
    "the SPG rules decide the final group, and the cost-weight version adds the\n"
    "weight, trim points and outlier class.\n"
    "\n"
    "Options (all but -auto are written -name=value; names are case-sensitive; an\n"
    "option spelt wrong, like -cw6.0 or -langauge=F, stops the run):\n"
    "  -infile=FILE      the input file; the run's other files are named after it\n"
    "  -informat=FORMAT  MS          MEDSTAT records (MB, MD, MN, MF)\n"
    "                    DRG         SPG input text, one case per line\n"
    "                    DRG2007     one case line, 30 diagnoses, 30 procedures\n"
    "                    DRG2009     one case line, 51 diagnoses, 100 procedures\n"
    "                    MEDSTATFAC  a DRG and a length of stay, no grouper\n"
    "  -grouper=VERSION  grouper version 1.2, 1.2b, 1.3 ... 1.11\n"
    "  -cw=VERSION       cost-weight version 3.1, 4.1, 5.1, 6.0 (default 3_1;\n"
    "                    a leading CH is dropped)\n"
    "  -auto             versions per case from auto.txt by the year of discharge\n"
    "  -outfile=FILE     the result file (default: input name with _drg.txt)\n"
    "  -outformat=NAME   short layout of single cases: MEDSTATDRG, MEDSTATDRG17,\n"
    "                    DRGPRF, ordi\n"
    "  -language=D|F     language of the DRG texts (the first letter counts)\n"
    "  -indata=LINE      the case line itself instead of an input file\n"
    "  -hide=0           console messages on (the engine is silent by default)\n"
    "  -no3m=            DRG only: read the grouper output there, run no grouper\n"
    "  -timeout=N        accepted for compatibility\n"
    "  -threads=N        threads that group the cases of MS and DRG runs (default:\n"
    "                    one per core; 1: all on one thread); the result is the same\n"
    "  -report=[FILE]    after the run, the HTML case-mix report of the result\n"
    "                    (default: the result's name with _report.html)\n"
    "\n"
    "Files: a run of cases.dat writes cases.txt (SPG input text, MS only),\n"
    "cases.gri (grouper input), cases.gro (grouper output) and cases_drg.txt\n"
    "(result) beside the input, and cases_drg_findings.csv when values of the input\n"
    "could not be read or are implausible (doc/checks.md). The program folder holds\n"
    "drg.inx, dom.inx, auto.txt and korval.ini (the grouper's place: [3MGROUPER]\n"
    "Path and AppName). A portable copy (build/bin, the Windows zip) takes relative\n"
    "names from the program folder. An installed copy (PREFIX/lib/korvalen, started\n"
    "through PREFIX/bin) takes them from the current folder and reads korval.ini and\n"
    "auto.txt from PREFIX/etc/korvalen/ (/etc/korvalen/ for /usr) before the\n"
    "program folder; a relative grouper Path there is taken from the program folder.\n"
    "\n"
    "Exit codes: 0 the run ended normally; 1 the run stopped (also when the input\n"
    "evidently has another format than -informat names). The reason is one line on\n"
    "standard error, whether console messages are on or not; warnings go there\n"
    "too, and a normal end adds a line of counts (and one naming the findings).\n";

}  // namespace korval
