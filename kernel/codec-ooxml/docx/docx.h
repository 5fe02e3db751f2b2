// Reading a DOCX package, plain or password-encrypted, into a Document.
// The driver owns the order of everything the reader does; each step's
// reader is a module of its own.
#pragma once

#include "codec-ooxml/alignment_intent/alignment_intent.h"
#include "codec-ooxml/docx/foreign.h"
#include "codec-ooxml/docx/stories.h"
#include "codec-ooxml/offcrypto.h"
#include "codec-ooxml/package/opc.h"
#include "codec-ooxml/properties/properties.h"
#include "tavrinel-text-model/document.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace codec_ooxml::docx {

struct DocxError {
    enum class Kind : uint8_t { NotZip, NoMainPart, Part, Encrypted, WrongPassword };
    Kind kind;
    std::string name{};    // Part: the part or step
    std::string detail{};  // NotZip: the archive's text; Part: the detail
    // Part "EncryptionInfo": what the decryption refused.
    std::optional<offcrypto::OffCryptoError::Kind> crypto{};

    static DocxError part(std::string_view name, std::string_view detail) {
        return {Kind::Part, std::string(name), std::string(detail)};
    }
    std::string display() const;
    bool operator==(const DocxError&) const = default;
    friend std::ostream& operator<<(std::ostream& os, const DocxError& e) { return os << e.display(); }
};

// What a read that succeeded wants its caller to tell the user.
struct Notice {
    enum class Kind : uint8_t {
        DamagedPart,            // read although its CRC-32 did not match
        MediaLeftOut,           // not loaded: the media total was reached
        PartsLeftOut,           // the first part a kept-part limit left out
        PropertiesUnread,       // the document properties could not be read; `detail` says why
        StylesLeftOut,          // styles past MAX_STYLES not read
        RecoveredArchive,       // no directory: the parts were found by their local headers
        LostPart,               // referred to and not in a recovered archive
        MarginsReduced,         // `part` is the section's number: its margins left no text area
        StyleCircleCut,         // `part` is the style whose base closed a circle
        CommentCopied,          // `part` is a comment referred to from several places, now one copy each
        NoteCopied,             // `part` is a note referred to from several places, now one copy each
        ForbiddenCharacters,    // characters XML 1.0 forbids in `part`, read as U+FFFD
        KeptPartDropped,        // a kept XML part that is not well-formed, left out of saves
        GroupPicturesUnplaced,  // `detail` pictures of VML groups with no place to have, kept in their group
    };
    Kind kind;
    std::string part;
    std::string detail{};

    std::string text() const;
    bool operator==(const Notice&) const = default;
};

struct DocxRead {
    tavrinel_text_model::Document document;
    std::vector<Notice> notices;
};

template <typename T>
using Result = std::expected<T, DocxError>;

// Media of one document are loaded up to this total.
inline constexpr uint64_t MAX_MEDIA_BYTES = uint64_t{512} << 20;

Result<tavrinel_text_model::Document> read_docx(std::span<const uint8_t> bytes);
Result<tavrinel_text_model::Document> read_docx_with_password(std::span<const uint8_t> bytes,
                                                              std::string_view password);
// The same reads with the notices a damaged or oversized file gives.
Result<DocxRead> read_docx_with_notices(std::span<const uint8_t> bytes);
Result<DocxRead> read_docx_with_password_and_notices(std::span<const uint8_t> bytes, std::string_view password);

// The calls the driver makes into the readers of other stories and of the
// round-trip extensions, in one place so that a test can watch the order.
class Steps {
  public:
    virtual ~Steps() = default;
    // Called as each of the 32 numbered steps begins.
    virtual void begin(int step) {}

    virtual std::expected<properties::Import, std::string> property_import(const opc::Package& package);
    // `properties` is step 3's import: a custom-properties part it indexed
    // is not parsed again, and its index is taken over.
    virtual std::optional<alignment_intent::Import> alignment_import(const opc::Package& package,
                                                                     properties::Import& properties);
    virtual std::vector<tavrinel_text_model::Block> chunk_blocks(std::span<const uint8_t> bytes, std::string_view part);
    virtual std::expected<void, HeaderFooterOverflow> headers_footers(
        const opc::Package& package, const std::vector<opc::Relationship>& main_rels,
        std::vector<tavrinel_text_model::Section>& sections, const std::vector<SectRefs>& refs,
        std::vector<std::string>& media, const ThemeColors& colors, const std::shared_ptr<SharedState>& shared);
    virtual Notes notes(const opc::Package& package, const std::string& part, std::string_view element,
                        std::vector<std::string>& media, const ThemeColors& colors,
                        const std::shared_ptr<SharedState>& shared);
    // `held` are step 3's parts, which are not unpacked again.
    virtual KeptParts foreign_parts(const opc::Package& package, std::string_view main_part,
                                    const std::vector<std::string>& targets, std::span<const HeldPart> held);
    virtual void install_properties(const properties::Import& import, tavrinel_text_model::Document& document);
    virtual std::map<std::string, tavrinel_text_model::Comment, std::less<>> comments(
        const opc::Package& package, const std::string& part, const std::vector<opc::Relationship>& main_rels,
        std::vector<std::string>& media, const ThemeColors& colors, const std::shared_ptr<SharedState>& shared);
    virtual void outline(tavrinel_text_model::Document& document);
    virtual void restore_alignment(alignment_intent::Observations& observations,
                                   const std::optional<alignment_intent::Import>& import,
                                   tavrinel_text_model::Document& document);
    virtual std::vector<std::string> foreign_targets(const tavrinel_text_model::Document& document);
    virtual void strip_alignment(const std::optional<alignment_intent::Import>& import,
                                 tavrinel_text_model::Document& document);
    virtual std::expected<void, std::string> attach_properties(const properties::Import& import,
                                                               tavrinel_text_model::Document& document);
};

Result<DocxRead> read_docx_with(std::span<const uint8_t> bytes, Steps& steps);

}  // namespace codec_ooxml::docx
