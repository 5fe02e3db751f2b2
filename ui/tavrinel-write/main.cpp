/*
 * Passes the command line to tavrinel_write::main and returns its result.
 */
#include "tavrinel-write/start.h"

int main(int argc, char** argv) {
    return tavrinel_write::main(argc, argv);
}
