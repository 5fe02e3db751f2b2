// The tavrinel-hub program.
#include "tavrinel-hub/main/entry.h"

int main(int argc, char** argv) {
    return tavrinel_hub::main(argc, argv);
}
