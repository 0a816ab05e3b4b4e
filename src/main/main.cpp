// zalprint: turns the suite's print file into a self-printing HTA document.
#include "main/main_sequence.h"

int main() { return mainseq::run_main(); }
