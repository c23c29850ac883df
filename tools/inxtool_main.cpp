/*
 * Hands the command line to InxtoolMain and returns its exit code.
 */
#include "tools/inxtool.h"

int main(int argc, char** argv) { return korval::InxtoolMain(argc, argv); }
