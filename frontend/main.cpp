/*
 * Passes the arguments to the window program and returns its exit code.
 */
#include "frontend/korvalener.h"

int main(int argc, char** argv) { return korval::KorvalenerMain(argc, argv); }
