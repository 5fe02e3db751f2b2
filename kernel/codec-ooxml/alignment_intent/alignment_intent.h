// The alignment intent our own DOCX writer stores (a bookmark token per
// paragraph whose own alignment is left or right, and a catalogue of rows),
// and the record of what the story readers see of those tokens. Restoring
// from the record and the catalogue comes with the round-trip extensions.
#pragma once

#include "codec-ooxml/package/opc.h"
#include "tavrinel-text-model/document.h"
#include "tavrinel-xml/element.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace codec_ooxml::alignment_intent {

// The one-letter code of a "w:jc" word: S for left and start, E for right
// and end, C, B (both) and D (distribute).
std::optional<char> carrier_token(std::optional<std::string_view> jc);

// (kind, code) of a carrier token "_zqalign1_" K C "_" and 24 hex digits.
std::optional<std::pair<char, char>> carrier(std::string_view name);

// What a package carries for the restore: the catalogue element, when the
// package is one our writer made. Reading it from the custom properties
// comes with the round-trip extensions; until then no package has one.
struct Import {
    std::optional<tavrinel_xml::Element> catalogue;

    static std::optional<Import> read(const opc::Package& package);
    static void styles(const std::optional<Import>& import, const tavrinel_xml::Element& styles_root,
                       tavrinel_text_model::styles::StyleSheet& sheet);
    static void restore(const std::optional<Import>& import, std::string_view kind, std::string_view id,
                        std::string_view level, const tavrinel_xml::Element* ppr,
                        std::optional<tavrinel_text_model::styles::Alignment>& alignment);
    static void strip_parts(const std::optional<Import>& import, tavrinel_text_model::Document& document);
};

// A code recorded per paragraph: the letter of its "w:jc", this for an
// ambiguous or unknown declaration, or NO_ALIGNMENT.
inline constexpr int32_t AMBIGUOUS = '?';
inline constexpr int32_t NO_ALIGNMENT = -1;

class Observations {
  public:
    static Observations make(const std::optional<Import>& import);

    // Counts a bookmark start of an expected token.
    void start(const tavrinel_xml::Element& marker);
    // Records the paragraph's alignment code under each expected token whose
    // bookmark starts directly in it.
    void record_paragraph(const tavrinel_xml::Element& paragraph);
    static void restore(Observations& observations, const std::optional<Import>& import,
                        tavrinel_text_model::Document& document);

    const std::set<std::string, std::less<>>& expected() const { return expected_; }
    const std::map<std::string, std::vector<int32_t>, std::less<>>& observed() const { return observed_; }
    const std::map<std::string, uint32_t, std::less<>>& starts() const { return starts_; }

  private:
    std::set<std::string, std::less<>> expected_;
    std::map<std::string, std::vector<int32_t>, std::less<>> observed_;
    std::map<std::string, uint32_t, std::less<>> starts_;
};

}  // namespace codec_ooxml::alignment_intent
