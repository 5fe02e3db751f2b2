// A time zone for the length of a test: TZ set, and set back after.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace sheet_test {

struct Zone {
    explicit Zone(const char* tz) {
        if (const char* old = std::getenv("TZ")) saved = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~Zone() {
        if (saved)
            setenv("TZ", saved->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    Zone(const Zone&) = delete;
    Zone& operator=(const Zone&) = delete;
    std::optional<std::string> saved;
};

}  // namespace sheet_test
