// Saving a text document as ODT or OTT: the normalised copy the body is
// written from, the picture names, the body at section level, meta.xml with
// the property carrier, settings.xml, the manifest and the fixed entry order.
// What ODF cannot hold is listed by export_warnings; a save goes through the
// checked form, which refuses a part its own reader would not parse.
#pragma once

#include <cstdint>
#include <deque>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codec-odf/error.h"
#include "tavrinel-text-model/document.h"

namespace codec_odf::write {

// The package of `document` with this mimetype, written verbatim into
// "mimetype" and the manifest's root entry; the document is not changed.
std::vector<std::uint8_t> write_text_package(const tavrinel_text_model::Document& document, std::string_view mimetype);
std::vector<std::uint8_t> write_odt(const tavrinel_text_model::Document& document);
std::vector<std::uint8_t> write_ott(const tavrinel_text_model::Document& document);
// The same package, or the failure of the first XML part the reader's own
// parser refuses: a save never writes a file it cannot open again.
std::expected<std::vector<std::uint8_t>, OdtError> write_text_package_checked(
    const tavrinel_text_model::Document& document, std::string_view mimetype);

// Bound on the roots of content.xml, styles.xml and settings.xml alike,
// followed by office:version="1.3".
extern const std::string_view PACKAGE_NAMESPACES;

// A copy with page breaks next to a continuous section folded into a new
// page start, and an empty last paragraph before a page start dropped.
tavrinel_text_model::Document normalised(const tavrinel_text_model::Document& document);

// The same for the sections alone: those the normalisation changes point
// into `copies`, the others at the document's own, so that a save copies
// no more than it changes.
struct NormalisedSections {
    std::vector<const tavrinel_text_model::Section*> sections;
    std::deque<tavrinel_text_model::Section> copies;
};
NormalisedSections normalised_sections(const tavrinel_text_model::Document& document);

// The picture file name a media key gives: what follows its last "/", made
// safe as a ZIP entry name for any tool that unpacks it.
std::string picture_file_name(std::string_view key);

// Media key to "Pictures/..." path, in key order; a name already given out
// gets "2_", "3_", ... in front.
std::map<std::string, std::string, std::less<>> picture_paths(
    const std::map<std::string, tavrinel_text_model::Media, std::less<>>& media);

struct MetaParts {
    std::string meta;
    // "Quobrix/document-properties.xml", when the stored source is not the
    // meta.xml itself.
    std::optional<std::string> carrier;
};

MetaParts meta_parts(const tavrinel_text_model::properties::DocumentProperties& properties);

std::string settings_xml(bool show_changes);

// One written picture: its package path, media type and bytes.
struct PackagePicture {
    std::string path;
    std::string content_type;
    const std::vector<std::uint8_t>* bytes = nullptr;
};

struct PackageParts {
    std::string content;
    std::string styles;
    MetaParts meta;
    std::string settings;
    std::optional<std::string> compatibility;
    std::vector<PackagePicture> pictures;  // in media-key order
};

// Every part of the package but "mimetype" and the manifest, before zipping;
// the pictures point into the document's media.
PackageParts package_parts(const tavrinel_text_model::Document& document);

std::string manifest_xml(std::string_view mimetype, const PackageParts& parts);

// Every XML part of the package, the manifest included, parsed as the
// reader parses it; the first that does not parse is the error.
std::expected<void, OdtError> parts_read_back(std::string_view mimetype, const PackageParts& parts);

// "mimetype" first and stored, the XML parts deflated, pictures stored, the
// manifest last.
std::vector<std::uint8_t> zip_package(std::string_view mimetype, const PackageParts& parts);

}  // namespace codec_odf::write
