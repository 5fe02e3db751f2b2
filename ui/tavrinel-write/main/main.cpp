#include "tavrinel-write/program/start.h"

int main(int argc, char** argv) {
    return tavrinel_write::main(argc, argv);
}
