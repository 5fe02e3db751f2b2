/*
 * Forwards the command line to tavrinel_vizaza::main and returns its exit code.
 */
#include "tavrinel-vizaza/main/modes.h"

int main(int argc, char** argv) {
    return tavrinel_vizaza::main(argc, argv);
}
