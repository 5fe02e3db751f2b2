/*
 * Carries out the review commands on the active document: tracking, moving between revisions,
 * resolving them, and opening the link, bookmark and comment forms. Kernel calls run under the
 * document's lock, inside a block that ends before `after_edit` or `open_form` is called. Editing
 * commands report failures through `edit.last_error`, while the lookups answer with an empty
 * result. The form functions only fill in a form and tag it with the document's serial and a
 * `FormKind`; they change no document text.
 */
#include "tavrinel-write/app/review/review.h"

#include <cstdlib>

#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-write/app/app.h"
#include "tavrinel-write/app/form/form.h"

namespace tavrinel_write::app {

namespace review {

// Takes the first character after each separator until it has two: "print-room_2" gives "PR" and
// the rest isn't read. Repeated separators count as one, so "a--b" gives "AB". A name that is
// empty or all separators gives an empty string.
std::string initials_of(std::string_view name) {
    std::u32string out;
    std::size_t pieces = 0, pos = 0;
    bool at_start = true;
    while (pos < name.size() && pieces < 2) {
        const char32_t c = tavrinel_unicode::utf::next_utf8(name, pos);
        if (c == U' ' || c == U'-' || c == U'.' || c == U'_') {
            at_start = true;
            continue;
        }
        if (at_start) {
            tavrinel_unicode::casing::append_upper(out, c);
            ++pieces;
        }
        at_start = false;
    }
    std::string text;
    for (char32_t c : out) tavrinel_unicode::utf::append_utf8(text, c);
    return text;
}

// An unset or badly encoded variable passes the turn to the next one, but a blank one ends the
// search and leaves `DEFAULT_AUTHOR`. With "QUOBRIX_USER" set to two spaces, "USER" is not
// consulted. The name is kept untrimmed.
Author user_name() {
    std::string name(DEFAULT_AUTHOR);
    for (const char* variable : {"QUOBRIX_USER", "USER", "USERNAME"}) {
        const char* value = std::getenv(variable);
        if (value == nullptr || !tavrinel_unicode::utf::valid_utf8(value)) continue;
        const std::string_view v(value);
        if (!tavrinel_unicode::props::trim_white_space(v).empty()) name = v;
        break;
    }
    // Computed before `name` is moved into the result; afterwards the string would no longer hold
    // the name.
    std::string initials = initials_of(name);
    return {std::move(name), std::move(initials)};
}

}  // namespace review

// The author name doubles as the switch: tracking that is on gets an empty name, tracking that is
// off gets the user's.
void App::toggle_tracking() {
    const bool on = tracking_on();
    const review::Author author = review::user_name();
    if (!active) return;
    const std::size_t i = *active;
    {
        auto guard = docs[i].document->lock();
        if (!guard) {
            edit.last_error = guard.error().text;
        } else if (auto done = (*guard)->set_tracking(on ? std::string() : author.name); !done) {
            edit.last_error = done.error().text;
        } else {
            edit.last_error.reset();
        }
    }
    // Runs after a failure too, once the lock is released.
    after_edit(i, now);
}

// `found` stays false with no active document, after an error and when no revision is left, so the
// notice appears in all three cases.
void App::goto_revision(bool forward) {
    bool found = false;
    if (active) {
        const std::size_t i = *active;
        {
            auto guard = docs[i].document->lock();
            if (!guard) {
                edit.last_error = guard.error().text;
            } else if (auto moved = (*guard)->select_revision(forward); !moved) {
                edit.last_error = moved.error().text;
            } else {
                edit.last_error.reset();
                found = *moved;
            }
        }
        after_edit(i, now);
    }
    if (!found) notices.emplace_back(review::NO_CHANGES_TEXT);
}

// Only a single resolution moves on to the next revision. Finding none there is no error and gives
// no notice.
void App::resolve_revisions(bool accept, bool all) {
    if (!active) return;
    const std::size_t i = *active;
    {
        auto guard = docs[i].document->lock();
        edit.last_error.reset();
        if (!guard) {
            edit.last_error = guard.error().text;
        } else if (auto done = (*guard)->resolve_revisions(accept, all); !done) {
            edit.last_error = done.error().text;
        } else if (!all) {
            // On to the next change, so repeated choices walk the document.
            if (auto moved = (*guard)->select_revision(true); !moved) edit.last_error = moved.error().text;
        }
    }
    after_edit(i, now);
}

// A document that can't be locked looks the same to callers as one without bookmarks.
std::vector<std::string> App::bookmarks_now() const {
    if (!active) return {};
    auto guard = docs[*active].document->lock();
    if (!guard) return {};
    return (*guard)->bookmarks();
}

std::optional<std::string> App::link_under(std::uint32_t page, std::int64_t x, std::int64_t y) const {
    if (!active) return std::nullopt;
    auto guard = docs[*active].document->lock();
    if (!guard) return std::nullopt;
    return (*guard)->link_at(page, x, y);
}

// A non-empty link target at the caret decides between editing and inserting, and with it the
// title, the buttons and the form kind. If the lock fails, both strings stay empty and the form
// opens for a new link.
void App::open_link_form() {
    if (!active) return;
    std::string target, tip;
    {
        auto guard = docs[*active].document->lock();
        if (guard) {
            target = (*guard)->link_at_caret(0);
            tip = (*guard)->link_at_caret(1);
        }
    }
    const bool editing = !target.empty();
    // Without a target there is no link to edit, so a leftover tip must not be carried into a new
    // one.
    if (!editing) tip.clear();
    form::Form f;
    f.document = docs[*active].serial;
    f.title = editing ? "Изменить ссылку" : "Вставить ссылку";
    f.hint = "Адрес https://… или mailto:…, либо закладка из списка.";
    f.fields = {form::Field{std::move(target), "Адрес"}, form::Field{std::move(tip), "Подсказка (необязательно)"}};
    // `bookmarks_now` takes the document's lock itself, so it is called only after the block above
    // has released it.
    f.choices = bookmarks_now();
    f.choice_label = "Место в документе";
    f.choice_prefix = "#";
    f.target = 0;
    if (editing)
        f.buttons = {"Изменить", "Удалить ссылку"};
    else
        f.buttons = {"Вставить"};
    open_form(review::FormKind::link(editing), std::move(f));
}

// Adding and removing share this one form; the existing bookmarks are offered as choices, and the
// list is empty if the document can't be locked.
void App::open_bookmark_form() {
    if (!active) return;
    form::Form f;
    f.document = docs[*active].serial;
    f.title = "Закладка";
    f.hint = "Имя: буква в начале, затем буквы, цифры и «_», до 40 знаков.";
    f.fields = {form::Field{{}, "Имя закладки"}};
    f.choices = bookmarks_now();
    f.choice_label = "Закладки документа";
    f.target = 0;
    f.buttons = {"Добавить", "Удалить"};
    open_form(review::FormKind::of(review::FormKind::Tag::Bookmark), std::move(f));
}

// Turns the comments pane on before the form opens, so it stays shown even if the form is
// dismissed.
void App::open_comment_form() {
    if (!active) return;
    comments_pane_shown = true;
    form::Form f;
    f.document = docs[*active].serial;
    f.title = "Новое примечание";
    f.hint = "К выделенному тексту, от имени «" + review::user_name().name + "».";
    f.fields = {form::Field{{}, "Текст примечания"}};
    f.buttons = {"Добавить"};
    open_form(review::FormKind::of(review::FormKind::Tag::Comment), std::move(f));
}

}  // namespace tavrinel_write::app
