#include "frontend/korvalener_main.h"

int main(int argc, char** argv) { return korval::KorvalenerMain(argc, argv); }
