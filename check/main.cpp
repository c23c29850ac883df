/*
 * Hands the command line to KorvalCheckMain and returns its exit code.
 */
#include "check/korval_check.h"

int main(int argc, char** argv) { return korval::KorvalCheckMain(argc, argv); }
