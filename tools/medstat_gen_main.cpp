/*
 * Passes the command line to MedstatGenMain, whose result becomes the exit code.
 */
#include "tools/medstat_gen.h"

int main(int argc, char** argv) { return korval::MedstatGenMain(argc, argv); }
