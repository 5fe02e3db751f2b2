/*
 * Lists, as Russian sentences for the user, what a document will lose when exported to ODT. Walk
 * goes once through the block lists of the document, including those nested in table cells and
 * shapes, and gathers its findings in Counts; export_warnings then turns each nonzero finding into
 * a message. Changes and fields are judged by functions of the write namespace, not by rules of
 * their own here. The document is only read, and must stay unchanged during the walk, which holds
 * pointers into it.
 */
#include "codec-odf/report/export_warnings.h"

#include <cstdint>
#include <vector>

#include "codec-odf/pictures/image_crop.h"
#include "codec-odf/ruby_marks.h"
#include "codec-odf/write/changes.h"

namespace codec_odf::report {

namespace {

namespace tm = tavrinel_text_model;

// A kept inline of no size that is one empty element: a mark, no content.
bool holds_nothing(const tm::Foreign& f) {
    const std::string_view xml = f.xml;
    // The first ">" must also be the last character, which leaves room for a single tag: "<a/>"
    // passes, "<a><b/></a>" does not.
    return f.width.emu == 0 && f.height.emu == 0 && !f.anchor && f.rels.empty() && xml.starts_with('<') &&
           xml.ends_with("/>") && xml.find('>') == xml.size() - 1;
}

using tm::Block;
using tm::Inline;

// Kerning is only a flag because its message carries no number; the other fields are the numbers
// shown to the user.
struct Counts {
    bool kerning = false;
    std::uint64_t bad_crops = 0;
    std::uint64_t unsupported_objects = 0;
    std::uint64_t ole_objects = 0;
    std::uint64_t unsupported_fields = 0;
    std::uint64_t moves = 0;
    std::uint64_t bad_change_paragraphs = 0;
};

// Asks only whether the property is set, whatever its value.
bool kerned(const tm::CharProps& props) {
    return props.kern.has_value();
}

// Shapes and foreign objects keep their properties behind a pointer and need branches of their
// own. Any other kind with a `props` member is picked up by the requires test, and the rest give
// null. The visitor takes its argument by reference, so the returned pointer leads into the inline
// itself.
const tm::CharProps* props_of(const Inline& i) {
    return std::visit(
        [](const auto& v) -> const tm::CharProps* {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Inline::Shape>) {
                return &v.shape->props;
            } else if constexpr (std::is_same_v<T, Inline::Foreign>) {
                return &v.foreign->props;
            } else if constexpr (requires { v.props; }) {
                return &v.props;
            } else {
                return nullptr;
            }
        },
        i.value);
}

// Looks at definitions whether or not any text uses them, so an unused style with kerning is
// enough for the warning.
bool kerning_in_definitions(const tm::Document& d) {
    if (kerned(d.styles.char_defaults)) return true;
    for (const auto& [id, style] : d.styles.styles)
        if (kerned(style.char_props)) return true;
    for (const auto& [id, abstract] : d.numbering.abstracts)
        for (const auto& [n, level] : abstract.levels)
            if (kerned(level.char_props)) return true;
    for (const auto& [id, num] : d.numbering.nums)
        for (const auto& [n, level] : num.level_overrides)
            if (kerned(level.char_props)) return true;
    return false;
}

bool cropped(const Inline::Picture& p) {
    for (std::int32_t side : p.crop)
        if (side != 0) return true;
    return false;
}

// False both for a key with no media behind it and for data whose size can't be read.
bool measurable(const tm::Document& d, const std::string& key) {
    auto media = d.media.find(key);
    return media != d.media.end() && image_crop::natural_size(media->second.data).has_value();
}

// The stories of the document, each a block list walked on its own.
std::vector<const std::vector<Block>*> stories(const tm::Document& d) {
    // Pointers to lists inside the document, not copies. Headers, footers and the separator are
    // optional, and absent ones are left out, so no null gets into the result.
    std::vector<const std::vector<Block>*> out;
    auto optional = [&](const std::optional<std::vector<Block>>& blocks) {
        if (blocks) out.push_back(&*blocks);
    };
    for (const tm::Section& s : d.sections) {
        out.push_back(&s.blocks);
        for (const tm::HeaderFooterSet* set : {&s.headers, &s.footers}) {
            optional(set->default_page);
            optional(set->first_page);
            optional(set->even_page);
        }
    }
    for (const auto* notes : {&d.footnotes, &d.endnotes})
        for (const auto& [id, blocks] : *notes) out.push_back(&blocks);
    optional(d.footnote_separator);
    for (const auto& [id, comment] : d.comments) out.push_back(&comment.blocks);
    return out;
}

// Meant for a single run: the counts are not reset, so a second one would add to the first.
class Walk {
  public:
    explicit Walk(const tm::Document& d) : doc_(d) {}

    Counts run() {
        counts_.kerning = kerning_in_definitions(doc_);
        // The stack replaces recursion, so deeply nested tables and shapes don't deepen the call
        // stack. Lists are taken from its end, out of document order, which doesn't matter for
        // sums.
        stack_ = stories(doc_);
        while (!stack_.empty()) {
            const std::vector<Block>* blocks = stack_.back();
            stack_.pop_back();
            // Changes still open at a paragraph's end carry on into the next
            // paragraph of the same list.
            std::vector<tm::Revision> carried;
            for (const Block& block : *blocks) {
                if (const tm::Table* table = block.table()) {
                    // Cells are only queued here. Each is later walked with an empty `carried` of
                    // its own, while changes open before the table carry on to the paragraph after
                    // it.
                    for (const tm::TableRow& row : table->rows)
                        for (const tm::TableCell& cell : row.cells) stack_.push_back(&cell.blocks);
                } else if (const tm::Paragraph* p = block.paragraph()) {
                    carried = paragraph(*p, carried);
                }
            }
        }
        return counts_;
    }

  private:
    std::vector<tm::Revision> paragraph(const tm::Paragraph& p, const std::vector<tm::Revision>& carried) {
        // An insertion opened in one paragraph and ended in the next arrives here through
        // `carried`, so its end finds its start.
        auto pairs = write::revision_pairs(p.inlines, carried);
        // Only an end matching no open change loses its history.
        if (!pairs.dropped.empty()) ++counts_.bad_change_paragraphs;
        auto fields = write::odf_field_regions(p.inlines);
        counts_.kerning = counts_.kerning || kerned(p.mark);
        for (std::size_t i = 0; i < p.inlines.size(); ++i) {
            const Inline& in = p.inlines[i];
            if (const tm::CharProps* props = props_of(in)) counts_.kerning = counts_.kerning || kerned(*props);
            if (const auto* picture = in.as<Inline::Picture>()) {
                // The crop is tested first, so the image data is examined only for cropped
                // pictures.
                if (cropped(*picture) && !measurable(doc_, picture->media)) ++counts_.bad_crops;
            } else if (const auto* shape = in.as<Inline::Shape>()) {
                // Text in a shape is walked later as a list of its own, which also reaches shapes
                // within shapes.
                stack_.push_back(&shape->shape->blocks);
            } else if (in.as<Inline::FieldStart>()) {
                // `fields` is looked up by position in p.inlines, so `i` must index the same list
                // that odf_field_regions was given.
                if (!fields.contains(i)) ++counts_.unsupported_fields;
            } else if (const auto* start = in.as<Inline::RevisionStart>()) {
                auto kind = start->revision.kind;
                if (kind != tm::RevisionKind::Insert && kind != tm::RevisionKind::Delete) ++counts_.moves;
            } else if (const auto* foreign = in.as<Inline::Foreign>()) {
                // Tested before the others, so an OLE object is never counted among the
                // unsupported objects as well.
                if (foreign->foreign->kind == tm::ForeignKind::Object) {
                    ++counts_.ole_objects;
                } else if (ruby::guide_of(*foreign->foreign) || holds_nothing(*foreign->foreign)) {
                    // A ruby's guide is written as the ruby; an empty mark of
                    // no size (a ruby's or a kept group's end) shows nothing.
                } else {
                    ++counts_.unsupported_objects;
                }
            }
        }
        // A member of a local is not moved implicitly on return; without std::move the list would
        // be copied.
        return std::move(pairs.open);
    }

    const tm::Document& doc_;
    Counts counts_;
    std::vector<const std::vector<Block>*> stack_;
};

// One reply or one resolved comment is enough.
bool threaded_comments(const tm::Document& d) {
    for (const auto& [id, comment] : d.comments)
        if (comment.parent || comment.resolved) return true;
    return false;
}

}  // namespace

std::vector<std::string> export_warnings(const tm::Document& document) {
    Counts c = Walk(document).run();
    std::vector<std::string> out;
    // Zero gives no message. The number goes between the two parts, so each `before` ends with its
    // own space.
    auto count = [&](std::uint64_t n, std::string before, std::string_view after) {
        if (n > 0) out.push_back(std::move(before) + std::to_string(n) + std::string(after));
    };
    if (c.kerning)
        out.emplace_back(
            "Порог кегля парного кернинга Word не переносится в ODT; расстояние между отдельными парами знаков может "
            "измениться. DOCX и родной KZX сохраняют это свойство.");
    count(c.bad_crops, "Обрезка изображений неподдержанного типа или с повреждённым заголовком — ",
          ": в ODT останутся исходные байты без обрезки. Для стандартной обрезки поддерживаются PNG и JPEG.");
    count(c.unsupported_objects,
          "Не попадут в ODT: диаграммы, SmartArt, формулы OMML и прочие неподдержанные объекты — ", ".");
    count(c.ole_objects, "Встроенные объекты OLE — ", ": останется только изображение-превью, если оно есть.");
    count(c.unsupported_fields, "Неподдержанные или повреждённые поля — ",
          ": останется текущий текст, без дальнейшего обновления поля.");
    count(c.moves, "Перемещения текста — ", ": сохранятся как вставка/удаление без связи перемещения.");
    count(c.bad_change_paragraphs, "Непарные, пересекающиеся или разрывающие абзац исправления в ",
          " абзацах: останется текст без истории.");
    // Taken straight from the document, as the walk sees only blocks.
    count(document.raw_parts.size(), "Необработанные части исходного пакета не переносятся: ", ".");
    if (threaded_comments(document))
        out.emplace_back("Ответы и статусы обсуждений не сохраняют исходную структуру Word.");
    return out;
}

}  // namespace codec_odf::report
