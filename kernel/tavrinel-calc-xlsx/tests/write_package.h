// Written packages opened again for the writer's tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tavrinel-archive/zip.h"
#include "tavrinel-calc-xlsx/write/write.h"

namespace write_test {

// Turns written workbook bytes back into named parts so tests can compare their text;
// write_and_unpack runs the writer first, then unpack fills the archive order, contents and
// compression methods.
struct Unpacked {
    std::vector<std::string> order;
    std::map<std::string, std::string> parts;
    std::map<std::string, std::uint16_t> methods;
    const std::string& operator[](const std::string& name) const {
        // Static because the lookup returns a reference; an absent name yields this text instead
        // of throwing.
        static const std::string NONE = "<no such part>";
        auto it = parts.find(name);
        return it == parts.end() ? NONE : it->second;
    }
    bool has(const std::string& name) const { return parts.contains(name); }
};

inline Unpacked unpack(const std::vector<std::uint8_t>& bytes) {
    Unpacked out;
    auto zip = tavrinel_archive::zip::ZipArchive::open(bytes);
    EXPECT_TRUE(zip.has_value());
    // EXPECT_TRUE does not stop the function, so this keeps a failed open from being dereferenced.
    if (!zip) return out;
    for (const auto& e : zip->entries()) {
        auto data = zip->read(e, 1u << 30);
        EXPECT_TRUE(data.has_value()) << e.name;
        out.order.push_back(e.name);
        // An unreadable entry is stored as empty text, so has() still reports it; a repeated name
        // overwrites here but appears twice in order.
        out.parts[e.name] = data ? std::string(data->begin(), data->end()) : std::string();
        out.methods[e.name] = e.method;
    }
    return out;
}

inline Unpacked write_and_unpack(const tavrinel_calc::book::Workbook& wb,
                                 const tavrinel_calc_xlsx::write::XlsxExtras& extras) {
    return unpack(tavrinel_calc_xlsx::write::write_xlsx_with(wb, extras));
}

// The text from `open` through the first `close` after it.
inline std::string between(const std::string& text, std::string_view open, std::string_view close) {
    auto a = text.find(open);
    if (a == std::string::npos) return "<missing " + std::string(open) + ">";
    auto b = text.find(close, a);
    // With no closing text the rest is returned. In "x<b/>y", "<b" at 1 and "/>" at 3 give length
    // 3 + 2 - 1 = 4, "<b/>".
    return text.substr(a, b == std::string::npos ? std::string::npos : b + close.size() - a);
}

}  // namespace write_test
