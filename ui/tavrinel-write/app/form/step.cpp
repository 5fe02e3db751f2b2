// Opening a form, its pass in the frame, and what a submit does.
#include "tavrinel-unicode/props.h"
#include "tavrinel-write/app/app.h"
#include "tavrinel-write/app/form/format.h"
#include "tavrinel-write/bridge/bridge.h"

namespace tavrinel_write::app {

namespace {

using tavrinel_unicode::props::trim_white_space;
using Tag = review::FormKind::Tag;

// Trims by whole characters, since white space may take several bytes. For E2 80 83 the inner loop
// steps back over the two continuation bytes to E2, and the character is decoded from there.
std::string_view trim_end(std::string_view s) {
    while (!s.empty()) {
        // Step back over one character and test it.
        std::size_t start = s.size() - 1;
        while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
        // next_utf8 advances its position, so a copy is passed and start stays usable for the cut.
        std::size_t pos = start;
        if (!tavrinel_unicode::props::is_white_space(tavrinel_unicode::utf::next_utf8(s, pos))) break;
        s = s.substr(0, start);
    }
    return s;
}

// Copies the text into a string, so that constants and literals alike can be returned as the error
// of form_step.
std::unexpected<std::string> refused(std::string_view text) {
    return std::unexpected(std::string(text));
}

}  // namespace

// Replaces a form that is already open, along with whatever was typed in it.
void App::open_form(review::FormKind kind, form::Form f) {
    form.emplace(kind, std::move(f));
}

// The form is moved out of the member for the length of the pass and put back only if it should
// stay open. A cancelled form, or one whose step succeeded, is simply not put back. A refused one
// returns with its fields intact and the message in its error line.
void App::form_pass(Ui& ui) {
    if (!form) return;
    auto open = std::move(*form);
    // A moved-from optional still holds a value, so it must be emptied by hand. Without this the
    // test after form_step would always find a form and drop the refused one.
    form.reset();
    const form::Outcome out = open.second.frame(ui);
    // Sent with this frame: the window's own clipboard request was taken before the modal passes.
    if (open.second.copied) edit_clipboard_out = std::exchange(open.second.copied, std::nullopt);
    if (out.code == form::Outcome::Code::Nothing) {
        form = std::move(open);
    } else if (out.code == form::Outcome::Code::Submitted) {
        if (auto done = form_step(open.first, open.second, out.button); !done) {
            open.second.error = std::move(done.error());
            // A form opened by the step itself wins over the one it came from.
            if (!form) form = std::move(open);
        }
    }
}

// Carries out a submit: an empty result lets form_pass close the form, an error keeps it open with
// that text. Button 0 is the primary one, and the link and bookmark forms give the other button a
// removal.
std::expected<void, std::string> App::form_step(const review::FormKind& kind, const form::Form& f, std::size_t button) {
    const review::Author author = review::user_name();
    const std::string first(trim_white_space(f.field(0)));
    const std::string second(trim_white_space(f.field(1)));
    // Comes before the document test, so this kind closes even when it has no document.
    if (kind.tag == Tag::Stats) return {};
    if (!f.document) return refused(form::NO_DOCUMENT_TEXT);
    // The form holds the tab's serial, not its index, because tabs may have been closed while it
    // was open. The index is looked up afresh at each submit.
    const auto tab = index_of(*f.document);
    if (!tab) return refused(form::CLOSED_TEXT);
    const std::uint64_t at = now;
    switch (kind.tag) {
        case Tag::Link: {
            if (button == 0) {
                if (first.empty()) return refused("Введите адрес или выберите закладку");
                // An empty second field is passed as no tip at all, not as an empty one.
                const std::optional<std::string> tip = second.empty() ? std::nullopt : std::optional(second);
                return form_op(*tab, at, [&](kernel::KernelDoc& d) {
                    return kind.editing ? d.edit_link(first, tip) : d.insert_link(first, tip);
                });
            }
            // Outside editing there is no link to remove, so the other button just closes the
            // form.
            if (!kind.editing) return {};
            return form_op(*tab, at, [](kernel::KernelDoc& d) { return d.remove_link(); });
        }
        case Tag::Bookmark: {
            if (first.empty()) return refused("Введите имя или выберите закладку");
            // The name rule applies only to adding. For a removal the trimmed name goes to the
            // kernel unchecked.
            if (button == 0) {
                if (!kernel::valid_bookmark_name(first))
                    return refused("«" + first +
                                   "» не годится: буква в начале, затем буквы, цифры и «_», до 40 знаков");
                return form_op(*tab, at, [&](kernel::KernelDoc& d) { return d.insert_bookmark(first); });
            }
            return form_op(*tab, at, [&](kernel::KernelDoc& d) { return d.remove_bookmark(first); });
        }
        case Tag::Comment:
            if (first.empty()) return refused(form::ENTER_TEXT);
            return form_op(*tab, at,
                           [&](kernel::KernelDoc& d) { return d.add_comment(first, author.name, author.initials); });
        case Tag::Reply:
            if (first.empty()) return refused(form::ENTER_TEXT);
            return form_op(*tab, at, [&](kernel::KernelDoc& d) {
                return d.reply_comment(kind.comment, first, author.name, author.initials);
            });
        case Tag::EditComment: {
            // The trimmed copy only proves that there is some text. What is stored is cut again
            // from the raw field.
            if (first.empty()) return refused(form::ENTER_TEXT);
            // Leading white space is the user's; only the end is trimmed.
            const std::string text(trim_end(f.field(0)));
            return form_op(*tab, at, [&](kernel::KernelDoc& d) { return d.set_comment_text(kind.comment, text); });
        }
        case Tag::Paragraph: {
            std::vector<std::string> values;
            // Values go over untrimmed and in field order, since the paragraph parsers trim for
            // themselves and find each entry by its index.
            for (const form::Field& field : f.fields) values.push_back(field.value);
            return para_form_submit(*tab, values, at);
        }
        case Tag::Picture: {
            std::vector<std::string> values;
            for (const form::Field& field : f.fields) values.push_back(field.value);
            return picture_form_submit(values);
        }
        case Tag::Stats:
            break;
    }
    return {};
}

// Fills the form from the active tab's paragraph. With no active tab, or when the document can't
// be locked, nothing opens.
void App::open_para_form() {
    if (!active) return;
    kernel::ParaProps props;
    std::vector<kernel::TabInfo> tabs;
    {
        // The inner scope ends the guard before any text is formatted, so the document is held
        // only while the properties and stops are copied out.
        auto guard = docs[*active].document->lock();
        if (!guard) return;
        props = (*guard)->para_props().value_or(kernel::ParaProps{});
        tabs = (*guard)->tabs();
    }
    // One label for each value of para_fields, in the same order. The loop below indexes this
    // array by the number of values, so a new field needs its label here too.
    static constexpr std::string_view LABELS[] = {"Отступ слева, см",     "Отступ справа, см",  "Первая строка, см",
                                                  "Интервал перед, пт",   "Интервал после, пт", "Междустрочный",
                                                  "Позиции табуляции, мм"};
    const std::vector<std::string> values = format::para_fields(props, tabs);
    form::Form f;
    f.document = docs[*active].serial;
    f.title = "Абзац";
    f.hint =
        "Отступы — в сантиметрах (выступ первой строки — с минусом), интервалы — в пунктах. Табуляция — миллиметры "
        "от левого поля: «120 справа точки; 20».";
    for (std::size_t i = 0; i < values.size(); ++i) f.fields.push_back(form::Field{values[i], LABELS[i]});
    f.buttons = {"Применить"};
    open_form(review::FormKind::of(Tag::Paragraph), std::move(f));
}

std::expected<void, std::string> App::para_form_submit(std::size_t tab, const std::vector<std::string>& fields,
                                                       std::uint64_t at) {
    // The entries are checked before the document is read: a refusal needs no lock.
    if (auto checked = format::para_change(fields, {}, {}); !checked) return std::unexpected(checked.error());
    // The check above compared with empty properties, so its result is dropped. The properties are
    // read again here, at submit, because the document may have changed since the form opened.
    kernel::ParaProps current;
    std::vector<kernel::TabInfo> current_tabs;
    {
        auto guard = docs[tab].document->lock();
        if (!guard) return std::unexpected(guard.error().text);
        current = (*guard)->para_props().value_or(kernel::ParaProps{});
        current.mask = 0;
        current_tabs = (*guard)->tabs();
    }
    // The same fields have already passed, so this run is for its comparison: it yields the mask
    // and the stops measured against the current paragraph.
    auto change = format::para_change(fields, current, current_tabs);
    if (!change) return std::unexpected(change.error());
    return form_op(
        tab, at,
        [&](kernel::KernelDoc& d) -> kernel::Result<void> {
            // Stops the kernel will refuse go first, so a refusal leaves the paragraph as it was.
            const bool too_many = change->tabs && change->tabs->size() > kernel::MAX_TABS;
            if (too_many)
                if (auto set = d.set_tabs(*change->tabs); !set) return set;
            // With no bit set the call is skipped, so a submit that changed only the stops leaves
            // the other properties alone.
            if (change->props.mask != 0)
                if (auto set = d.set_para_props(change->props); !set) return set;
            // A list within the limit is set after the properties, and its result becomes that of
            // the whole operation.
            if (change->tabs && !too_many) return d.set_tabs(*change->tabs);
            return {};
        },
        true);
}

}  // namespace tavrinel_write::app
