// A trivial program: the floor of a process start, which the whole-run benchmark compares a
// single-case run with.
int main() { return 0; }
