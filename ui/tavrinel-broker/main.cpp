/*
 * Hands the command line to tavrinel_broker::main and returns its status.
 */
#include "tavrinel-broker/server.h"

int main(int argc, char** argv) {
    return tavrinel_broker::main(argc, argv);
}
