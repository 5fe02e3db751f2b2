/*
 * Converts between package parts and the two XML listings that describe them. On writing, finished
 * parts become a manifest tree and the preserved DOCX parts become an index tree; both hash the
 * bytes as they stand, so a part must not change afterwards. On reading, a manifest is reduced to
 * lookups by path, which the package reader uses to check digests and to choose media types.
 */
#include "codec-kzx/package/manifest.h"

#include <algorithm>

#include "codec-kzx/package/layout.h"
#include "codec-kzx/parts/vocabulary.h"
#include "tavrinel-base/ascii.h"

namespace codec_kzx {

namespace {

using tavrinel_xml::Element;

// The manifest and the index declare the core namespace only.
constexpr std::string_view CORE_PREFIX[] = {"m"};

}  // namespace

Element manifest_element(const std::vector<Part>& parts, const WriteOptions& options) {
    Element root("m:manifest");
    root.attrs = {{"version", "1.0"}, {"app", "write"}, {"min-reader", "1.0"}};
    if (options.generator) root.attrs.emplace_back("generator", *options.generator);
    // The creation date lives inside this element, so it is written only together with a document
    // id.
    if (options.document_id) {
        Element document("m:document");
        document.attrs = {{"id", *options.document_id}, {"mime", std::string(WRITE_MIME)}};
        if (options.created) document.attrs.emplace_back("created", *options.created);
        root.children.emplace_back(std::move(document));
    }
    // The compression attribute comes from method_for, which package() also asks when it adds the
    // entry, so the listing and the ZIP agree.
    for (const auto& part : parts) {
        Element entry("m:part");
        entry.attrs = {{"path", part.name},
                       {"type", part.type},
                       {"size", std::to_string(part.bytes.size())},
                       {"sha256", hex_sha(part.bytes)},
                       {"compression", method_for(part.name) ? "deflate" : "stored"}};
        root.children.emplace_back(std::move(entry));
    }
    return xml::with_ns(std::move(root), CORE_PREFIX);
}

Manifest read_manifest(const Element& root) {
    Manifest out;
    for (const Element& e : root.children_named("m:part")) {
        auto path = e.attr("path");
        if (!path) continue;
        // Type and digest are taken independently, and a repeated path keeps the last value given
        // for each.
        if (auto type = e.attr("type")) out.types.insert_or_assign(std::string(*path), std::string(*type));
        if (auto digest = e.attr("sha256"))
            out.digests.insert_or_assign(std::string(*path), tavrinel_base::ascii::to_lower(*digest));
    }
    return out;
}

Element foreign_index_element(const std::map<std::string, tavrinel_text_model::RawPart, std::less<>>& raw_parts) {
    Element root("m:foreign");
    root.attrs = {{"source", "ooxml"}};
    // The path is the bare key; read_foreign puts FOREIGN_FOLDER in front of it to find the entry.
    for (const auto& [path, part] : raw_parts) {
        Element entry("m:part");
        entry.attrs = {{"path", path},
                       {"type", part.content_type},
                       {"rel-from", part.rel_from},
                       {"rel-kind", part.rel_kind},
                       {"sha256", hex_sha(part.data)}};
        root.children.emplace_back(std::move(entry));
    }
    return xml::with_ns(std::move(root), CORE_PREFIX);
}

}  // namespace codec_kzx
