// The standard output of a shell command, for the reference tools a
// benchmark times in their own processes.
#pragma once

#include <cstdio>
#include <string>

namespace bench {

inline std::string shell(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, p)) out += buffer;
        pclose(p);
    }
    return out;
}

}  // namespace bench
