/*
 * Program entry: KorvalReportMain does the work and supplies the exit status.
 */
#include "report/korval_report.h"

int main(int argc, char** argv) { return korval::KorvalReportMain(argc, argv); }
