#pragma once
// Runs a bash script inside its own virtual X server (own_server.sh), with the
// probe window and the peer client at hand, and returns what it printed.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testing/reference.h"

namespace x11_session {

inline bool have_tools() {
    return std::system(
               "command -v Xvfb xdotool xwininfo xrdb setxkbmap import xwd convert ipcs >/dev/null 2>&1"
               " && /usr/bin/python3 -c 'import Xlib' 2>/dev/null") == 0;
}

inline constexpr const char* tools = "xvfb xdotool x11-utils x11-apps x11-xserver-utils imagemagick python3-xlib";

struct Result {
    int status = -1;
    std::vector<std::string> lines;
    std::string text;
};

// server: Xvfb options after the default screen of 3840 × 2160 × 24. The
// server keeps its properties when its last client leaves (-noreset), so
// resources set before the probe starts stay.
inline Result run(const std::string& script, const std::string& server = "") {
    char dir_template[] = "/tmp/tavrinel-x11-XXXXXX";
    const std::string dir = mkdtemp(dir_template);
    const std::string file = dir + "/script.sh";
    {
        std::ofstream out(file);
        out << "set -u\nPROBE='" << TAVRINEL_PLATFORM_PROBE << "'\nPEER='" << TAVRINEL_TEST_DATA << "/x11_peer.py'\n. '"
            << TAVRINEL_TEST_DATA << "/session.sh'\n"
            << script << "\n";
    }
    const std::string command = std::string("timeout 300 bash '") + TAVRINEL_TEST_DATA +
                                "/own_server.sh' '-screen 0 3840x2160x24 -nolisten tcp -noreset " + server +
                                "' bash '" + file + "' 2>&1";
    Result result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, pipe) != nullptr) result.text += buf;
    result.status = pclose(pipe);
    std::istringstream in(result.text);
    for (std::string line; std::getline(in, line);) result.lines.push_back(line);
    std::system(("rm -rf '" + dir + "'").c_str());
    return result;
}

// The lines that are events the test asks about: frames and moves are
// left out unless kept.
inline std::vector<std::string> events(const Result& r, bool keep_moves = false) {
    std::vector<std::string> out;
    for (const std::string& l : r.lines) {
        if (l == "Paint" || l.starts_with("presented") || l.starts_with("size ") || l.starts_with("theme ")) continue;
        if (!keep_moves && (l.starts_with("MouseMove") || l == "MouseLeave")) continue;
        out.push_back(l);
    }
    return out;
}

// The lines a test's script printed about its cases ("case …"), and any
// wait that ran out.
inline std::vector<std::string> cases(const Result& r) {
    std::vector<std::string> out;
    for (const std::string& l : r.lines)
        if (l.starts_with("case ") || l.starts_with("timeout")) out.push_back(l);
    return out;
}

// A parameterised case's name for GoogleTest: the letters and digits of
// what it checks.
inline std::string case_name(const char* what) {
    std::string name;
    for (const char* p = what; *p != 0; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
    return name;
}

}  // namespace x11_session

#define REQUIRE_X11_TOOLS() TAVRINEL_REQUIRE_REFERENCE(x11_session::have_tools(), x11_session::tools)
