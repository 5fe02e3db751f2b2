// The documents the checks with other programs write: our small documents,
// the DOCX writer's model fixtures, and every committed DOCX, ODT and OTT as
// our readers read them.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "../../codec-ooxml/tests/docx_write/fixture_set.h"
#include "codec-odf/package/odt_reader.h"
#include "codec-ooxml/docx/docx.h"
#include "write_fixtures.h"

namespace write_fixtures {

inline std::vector<std::uint8_t> file_bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The committed DOCX files our DOCX reader reads (the encrypted and damaged
// ones it refuses are left out), by path.
inline std::map<std::filesystem::path, Document> docx_documents() {
    std::map<std::filesystem::path, Document> out;
    const auto data = std::filesystem::path(TAVRINEL_TEST_DATA) / "../../../codec-ooxml/tests/data";
    for (auto it = std::filesystem::recursive_directory_iterator(data);
         it != std::filesystem::recursive_directory_iterator(); ++it) {
        const auto& entry = *it;
        // The compatibility scan's packages are single odd constructs, not documents.
        if (entry.is_directory() && entry.path().filename() == "compat") {
            it.disable_recursion_pending();
            continue;
        }
        if (entry.path().extension() != ".docx") continue;
        if (auto doc = codec_ooxml::docx::read_docx(file_bytes(entry.path()))) out[entry.path()] = std::move(*doc);
    }
    return out;
}

// Keyed by the name of the ODT file each is written to.
inline std::map<std::string, Document> whole_set(codec_odf::write::MediaPaths& media) {
    std::map<std::string, Document> set;
    set["lists.odt"] = lists_tables_notes();
    set["changes.odt"] = changes();
    set["drawings.odt"] = drawings(media);
    for (auto& [path, doc] : docx_documents()) set["docx-" + path.stem().string() + ".odt"] = std::move(doc);
    for (auto& [name, doc] : docx_write_test::fixture_set()) set["model-" + name + ".odt"] = std::move(doc);
    // The files other programs write (real-files) have tests of their own.
    const auto data = std::filesystem::path(TAVRINEL_TEST_DATA);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data)) {
        if (entry.path().extension() != ".odt" && entry.path().extension() != ".ott") continue;
        if (std::filesystem::relative(entry.path(), data).string().starts_with("real-files/")) continue;
        auto read = codec_odf::read::read_odt(file_bytes(entry.path()));
        if (!read) continue;  // the malformed packages
        auto name = std::filesystem::relative(entry.path(), data).string();
        std::ranges::replace(name, '/', '-');
        set["odt-" + name + ".odt"] = std::move(read->document);
    }
    return set;
}

}  // namespace write_fixtures
