#include "tavrinel-ffi/sandbox/check.h"

#include <vector>

#include "tavrinel-text-model/numbering.h"

namespace tavrinel_ffi::sandbox {

namespace {

namespace tm = tavrinel_text_model;

struct Checker {
    const tm::Document& doc;
    std::optional<std::string> fault;

    void blocks(const std::vector<tm::Block>& list) {
        for (const auto& block : list) {
            if (fault) return;
            if (const auto* p = block.paragraph()) {
                paragraph(*p);
            } else if (const auto* t = block.table()) {
                for (const auto& row : t->rows)
                    for (const auto& cell : row.cells) blocks(cell.blocks);
            }
        }
    }

    void paragraph(const tm::Paragraph& p) {
        if (p.props.numbering && p.props.numbering->level >= tm::numbering::Numberer::LEVELS) {
            fault = "уровень списка вне диапазона / list level out of range";
            return;
        }
        for (const auto& item : p.inlines) {
            if (fault) return;
            std::visit([&](const auto& v) { inline_item(v); }, item.value);
        }
    }

    template <class T>
    void inline_item(const T& v) {
        using I = tm::Inline;
        if constexpr (std::is_same_v<T, I::Picture>) {
            if (!doc.media.contains(v.media)) fault = "рисунок без данных / picture without media: " + v.media;
        } else if constexpr (std::is_same_v<T, I::NoteRef>) {
            const auto& notes = v.endnote ? doc.endnotes : doc.footnotes;
            if (v.id && !notes.contains(*v.id)) fault = "сноска без текста / note not found: " + *v.id;
        } else if constexpr (std::is_same_v<T, I::CommentStart> || std::is_same_v<T, I::CommentEnd> ||
                             std::is_same_v<T, I::CommentRef>) {
            if (!doc.comments.contains(v.id)) fault = "примечание не найдено / comment not found: " + v.id;
        } else if constexpr (std::is_same_v<T, I::Shape>) {
            blocks(v.shape->blocks);
        }
    }

    void header_footer(const tm::HeaderFooterSet& set) {
        for (const auto* list : {&set.default_page, &set.first_page, &set.even_page})
            if (*list) blocks(**list);
    }
};

}  // namespace

std::optional<std::string> document_fault(const tm::Document& document) {
    if (document.sections.empty()) return "в документе нет разделов / no sections";
    Checker c{document, std::nullopt};
    for (const auto& section : document.sections) {
        c.blocks(section.blocks);
        c.header_footer(section.headers);
        c.header_footer(section.footers);
    }
    for (const auto* notes : {&document.footnotes, &document.endnotes})
        for (const auto& [id, list] : *notes) c.blocks(list);
    for (const auto& [id, comment] : document.comments) c.blocks(comment.blocks);
    return c.fault;
}

}  // namespace tavrinel_ffi::sandbox
