// The standard output of a shell command, for the reference tools a
// benchmark times in their own processes.
#pragma once

#include <cstdio>
#include <sstream>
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

// The figure after `name` in a peer script's "name value" output; -1 when
// it printed none.
inline double figure(const std::string& out, const std::string& name) {
    std::istringstream in(out);
    for (std::string key; in >> key;) {
        double v = 0;
        in >> v;
        if (key == name) return v;
    }
    return -1;
}

}  // namespace bench
