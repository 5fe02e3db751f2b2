// The change history of a part: every changed region with its revision and,
// for a deletion, the removed content the point mark puts back.
#include <string>
#include <vector>

#include "codec-odf/read/reader.h"
#include "tavrinel-base/try.h"
#include "tavrinel-core/trim.h"

namespace codec_odf::read {

using tavrinel_text_model::Revision;
using tavrinel_text_model::RevisionKind;
using tavrinel_xml::Element;

namespace {}  // namespace

// Walks the tree under root and fills `changes`, keyed by region id. The stack hands back the last
// child first, so sibling histories are visited in reverse document order, while regions inside
// one history keep their order. The first failure ends the load and leaves the entries added so
// far.
std::expected<void, OdtError> Reader::load_changes(const Element& root) {
    // A stack, not recursion: a deeply nested part cannot exhaust the call
    // stack here.
    std::vector<const Element*> stack = {&root};
    while (!stack.empty()) {
        const Element* at = stack.back();
        stack.pop_back();
        if (at->name != "text:tracked-changes") {
            for (const Element& child : at->elements()) stack.push_back(&child);
            continue;
        }
        for (const Element& region : at->elements()) {
            TAVRINEL_TRY(spend());
            if (region.name != "text:changed-region") return fail("неверный элемент истории исправлений");
            auto xml_id = region.attr("xml:id");
            auto text_id = region.attr("text:id");
            auto id = xml_id ? xml_id : text_id;
            if (!id || id->empty()) return fail("исправление без идентификатора");
            // Only one of the two ids becomes the key, so a region giving both must give the same
            // one; otherwise marks using the other id would find nothing.
            if (xml_id && text_id && *xml_id != *text_id) return fail("противоречивые идентификаторы исправления");
            // LibreOffice writes regions holding more than one kind, and
            // empty ones: an insertion or deletion wins over a format change,
            // and a region of none marks text left as it stands.
            const Element* change = nullptr;
            std::size_t elements = 0;
            for (const Element& child : region.elements()) {
                ++elements;
                bool text = child.name == "text:insertion" || child.name == "text:deletion";
                // The first child is kept, and only a format change gives way to a later text
                // change: format-change, deletion, insertion yields the deletion. An unknown kind
                // in first place also stays, and is refused below.
                if (!change || (text && change->name == "text:format-change")) change = &child;
            }
            if (!change) {
                warn("Пустая запись истории исправлений ODT пропущена; текст оставлен как есть.");
                // The empty entry still claims the id, so a mark naming it is known and a second
                // region with that id is refused.
                if (!changes.emplace(std::string(*id), Change{}).second)
                    return fail("повторный идентификатор исправления");
                continue;
            }
            if (elements > 1)
                warn("Запись истории исправлений ODT с несколькими видами прочитана по первому изменению текста.");
            std::string_view kind = change->name;
            if (kind == "text:format-change") {
                warn("История изменения оформления ODT не перенесена; текущее оформление сохранено.");
            } else if (kind != "text:insertion" && kind != "text:deletion") {
                return fail("неподдержанный тип исправления");
            }
            const Element* info = change->child("office:change-info");
            if (info) {
                for (const Element& p : info->children_named("text:p")) {
                    if (!tavrinel_core::trim::trim_white_space(p.text()).empty()) {
                        warn("Комментарий к исправлению ODT пока не перенесён.");
                        break;
                    }
                }
            }
            // A format change is stored with no revision, which tells it apart from an insertion
            // or deletion.
            Change entry;
            if (kind != "text:format-change") {
                Revision revision;
                revision.kind = kind == "text:insertion" ? RevisionKind::Insert : RevisionKind::Delete;
                // The number counts the entries already stored, including those without a
                // revision, so it can skip: after one empty region the first insertion gets "2".
                revision.id = std::to_string(changes.size() + 1);
                if (info) {
                    if (const Element* creator = info->child("dc:creator")) revision.author = creator->text();
                    if (const Element* date = info->child("dc:date")) revision.date = date->text();
                }
                entry.revision = std::move(revision);
            }
            // A deletion's text lives inside its own element and not in the body, so the element
            // is kept for the point mark.
            if (kind == "text:deletion") entry.deletion = *change;
            if (!changes.emplace(std::string(*id), std::move(entry)).second) {
                return fail("повторный идентификатор исправления");
            }
        }
    }
    return {};
}

}  // namespace codec_odf::read
