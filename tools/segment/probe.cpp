// Our word breaks for tools/segment/icu_reference.py: reads texts by line and
// prints each text's break offsets, comma-separated, by line.
//
//   cmake --build build/test --target tavrinel-segment
//   g++ -std=c++23 -O1 -fsanitize=address,undefined -Ikernel tools/segment/probe.cpp \
//       build/test/kernel/tavrinel-segment/libtavrinel-segment.a \
//       build/test/kernel/tavrinel-archive/libtavrinel-archive.a \
//       build/test/kernel/tavrinel-unicode/libtavrinel-unicode.a -o /tmp/segment-probe
//   tools/segment/icu_reference.py /tmp/segment-probe
#include <iostream>
#include <string>

#include "tavrinel-segment/segment.h"

int main() {
    for (std::string line; std::getline(std::cin, line);) {
        const auto breaks = tavrinel_segment::word_breaks(line);
        for (std::size_t i = 0; i < breaks.size(); ++i) std::cout << (i ? "," : "") << breaks[i];
        std::cout << '\n';
    }
}
