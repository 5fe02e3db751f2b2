// A document saved as ODT by the package writer, with its content and styles
// parts unpacked for the messages of failing tests.
#pragma once

#include <string>
#include <vector>

#include "codec-odf/package/odt_writer.h"
#include "tavrinel-archive/zip.h"

namespace write_package {

struct Parts {
    std::string content;
    std::string styles;
    std::vector<std::uint8_t> package;
};

inline std::string entry(const std::vector<std::uint8_t>& package, std::string_view name) {
    auto zip = tavrinel_archive::zip::ZipArchive::open(package);
    if (!zip) return {};
    for (const auto& e : zip->entries()) {
        if (e.name != name) continue;
        auto bytes = zip->read(e, std::uint64_t{1} << 30);
        if (bytes) return std::string(bytes->begin(), bytes->end());
    }
    return {};
}

inline Parts write(const tavrinel_text_model::Document& doc) {
    Parts parts;
    parts.package = codec_odf::write::write_odt(doc);
    parts.content = entry(parts.package, "content.xml");
    parts.styles = entry(parts.package, "styles.xml");
    return parts;
}

}  // namespace write_package
