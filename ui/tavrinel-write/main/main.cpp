/*
 * Process entry: tavrinel_write::main does the work and gives the exit code.
 */
#include "tavrinel-write/main/start.h"

int main(int argc, char** argv) {
    return tavrinel_write::main(argc, argv);
}
