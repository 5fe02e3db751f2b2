// The state one DOCX XML part is written with (main document, header,
// footer, notes, comments), and the block, table, paragraph and run writers
// that append to the part's text.
#pragma once

#include "codec-ooxml/alignment_intent/export.h"
#include "codec-ooxml/docx_write/kept_namespaces.h"
#include "codec-ooxml/docx_write/rels.h"
#include "tavrinel-text-model/document.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace codec_ooxml::docx_write {

// The id a note is written under, and the number it sorts by.
struct NoteId {
    int64_t number = 0;
    std::string text;
};

// State every part writer of one package shares.
struct PackageState {
    const tavrinel_text_model::Document& document;
    alignment_intent::Export& alignment;
    uint32_t drawing_counter = 1;
    // Comment key to the number its w:comment carries.
    std::map<std::string, uint64_t, std::less<>> comment_numbers;
    // Change ids that are not decimal numbers, to the number written instead.
    std::map<std::string, std::string, std::less<>> change_numbers;
    // Note key to the w:id its note and every reference to it carry.
    std::map<std::string, NoteId, std::less<>> footnote_ids;
    std::map<std::string, NoteId, std::less<>> endnote_ids;
    // The character style a link's unstyled runs carry, so that other
    // programs take them for a link (none when empty), and whether a run did.
    std::string link_look;
    bool link_look_used = false;
};

// Numbers for comments (a key that is a non-negative decimal keeps it, and
// of keys naming one number the plain form or else the first; the others
// follow the largest in key order), and for change ids that are not decimal
// integers (above the largest numeric id, one number per id).
std::map<std::string, uint64_t, std::less<>> comment_numbers(const tavrinel_text_model::Document& document);
// Ids for notes: a decimal key keeps its number and text, as for comments;
// the others take numbers above the largest (and above 0) in key order.
std::map<std::string, NoteId, std::less<>> note_ids(
    const std::map<std::string, std::vector<tavrinel_text_model::Block>, std::less<>>& notes);
// `census`, when given, also takes every bookmark id and name of the document
// in the same walk: a pass over the whole model costs more in memory traffic
// than in the work done.
std::map<std::string, std::string, std::less<>> change_numbers(const tavrinel_text_model::Document& document,
                                                               alignment_intent::BookmarkCensus* census = nullptr);

// The members of a paragraph's cascade the writer reads for the flag word and
// the alignment carrier, each taken as the cascade takes it: direct formatting
// over the list level over the style layers.
struct ParaIntent {
    std::optional<tavrinel_text_model::styles::Alignment> align;
    std::optional<bool> bidi;
    std::optional<tavrinel_text_model::styles::NumRef> numbering;
};
ParaIntent para_intent(const tavrinel_text_model::styles::ParaProps& styles,
                       const tavrinel_text_model::styles::ParaProps* level,
                       const tavrinel_text_model::styles::ParaProps& direct);

// Room to reserve for the XML of blocks: a long part would otherwise be
// copied into fresh memory at every doubling, and each fresh page costs a
// fault. Counted from the block and inline lists, without reading the runs.
size_t xml_size_guess(std::span<const tavrinel_text_model::Block> blocks);

class PartWriter {
  public:
    PartWriter(PackageState& state, std::string rels_prefix) : state_(state), rels_(std::move(rels_prefix)) {}

    void blocks(std::string& out, std::span<const tavrinel_text_model::Block> blocks);
    // One w:p; `sect_pr` goes into its w:pPr when the paragraph ends a section.
    void paragraph(std::string& out, const tavrinel_text_model::Paragraph& paragraph,
                   std::optional<std::string_view> sect_pr = std::nullopt);

    Rels& rels() { return rels_; }
    const Rels& rels() const { return rels_; }
    // A package path as this part's relationships name it.
    std::string internal_target(std::string_view path) const;

    // Declares the namespaces of the kept XML written here on the part's
    // root element, which starts at `root`.
    void declare_kept_namespaces(std::string& xml, size_t root) const { kept_namespaces_.declare(xml, root); }

  private:
    struct Open;
    class Ranges;

    void table(std::string& out, const tavrinel_text_model::Table& table);
    void inline_item(std::string& out, const tavrinel_text_model::Inline& item, Ranges& ranges);
    void text_run(std::string& out, std::string_view text, const tavrinel_text_model::styles::CharProps& props,
                  bool deleted);
    void plain_run(std::string& out, std::string_view text, const tavrinel_text_model::styles::CharProps& props,
                   bool deleted);
    void picture(std::string& out, const tavrinel_text_model::Inline::Picture& picture);
    void shape(std::string& out, const tavrinel_text_model::Shape& shape);
    void foreign(std::string& out, const tavrinel_text_model::Foreign& foreign);
    void close_ruby(std::string& out);
    void carrier(std::string& out, const tavrinel_text_model::Paragraph& paragraph, const ParaIntent& cascade,
                 bool list_known, uint32_t flag_word);
    const tavrinel_text_model::styles::StyleSheet::ParaBase& para_base(std::optional<std::string_view> table_style,
                                                                       std::optional<std::string_view> para_style);
    std::string change_id(const std::string& id) const;

    PackageState& state_;
    Rels rels_;
    std::vector<bool> fields_;  // per open field: its begin was written
    std::optional<std::string> table_style_;
    // The style layers of a paragraph, merged once per (table style, style).
    std::map<std::pair<std::optional<std::string>, std::optional<std::string>>,
             tavrinel_text_model::styles::StyleSheet::ParaBase>
        bases_;
    // The last (table style, style) asked for: neighbouring paragraphs mostly share it.
    const tavrinel_text_model::styles::StyleSheet::ParaBase* last_base_ = nullptr;
    std::optional<std::string> last_table_style_;
    std::optional<std::string> last_style_;
    // A run's w:rPr, kept while its text is split around w:sym runs.
    std::string rpr_;
    // What closes the ruby whose base is being written; empty when none is.
    std::string ruby_end_;
    KeptNamespaces kept_namespaces_;
};

}  // namespace codec_ooxml::docx_write
