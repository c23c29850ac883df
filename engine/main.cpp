/*
 * Hands the command line to KorvalMain and returns its exit code.
 */
#include "engine/korval_run.h"

int main(int argc, char** argv) { return korval::KorvalMain(argc, argv); }
