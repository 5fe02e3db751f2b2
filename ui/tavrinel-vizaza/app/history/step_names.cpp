/*
 * Works out the names of undo steps and keeps them in place while steps are recorded. A command
 * takes its ribbon label first and an entry of a fixed table second. pending_step_name carries the
 * name while an action runs, so it is set before the action and put back afterwards. The list of
 * recorded names is handed out in reverse.
 */
#include "tavrinel-vizaza/app/history/step_names.h"

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/ribbon/table.h"

namespace tavrinel_vizaza::app {

// Both marks are multi-byte characters, so the whole suffix is cut by its byte size: "Границы ▾"
// becomes "Границы".
std::string label_name(std::string_view label) {
    constexpr std::string_view ELLIPSIS = "…";
    constexpr std::string_view ARROW = " ▾";
    while (label.ends_with(ELLIPSIS)) label.remove_suffix(ELLIPSIS.size());
    while (label.ends_with(ARROW)) label.remove_suffix(ARROW.size());
    return std::string(label);
}

std::optional<std::string> ribbon_label(const Cmd& command) {
    if (auto label = ribbon::label_of(command)) return std::string(*label);
    return std::nullopt;
}

namespace {

// std::visit picks an overload by the command's type, and an exact non-template match wins over
// the template at the end.
struct Name {
    std::string_view operator()(const cmd::PasteAs&) const { return "Вставка"; }
    std::string_view operator()(const cmd::ClearContents&) const { return "Очистка"; }
    std::string_view operator()(const cmd::ClearAll&) const { return "Очистка"; }
    std::string_view operator()(const cmd::NumberFormat&) const { return "Числовой формат"; }
    std::string_view operator()(const cmd::Bold&) const { return "Полужирный"; }
    std::string_view operator()(const cmd::Italic&) const { return "Курсив"; }
    std::string_view operator()(const cmd::Underline&) const { return "Подчёркнутый"; }
    std::string_view operator()(const cmd::AlignHorizontal&) const { return "Выравнивание"; }
    std::string_view operator()(const cmd::AlignVertical&) const { return "Выравнивание"; }
    std::string_view operator()(const cmd::FontSize&) const { return "Размер шрифта"; }
    std::string_view operator()(const cmd::FontSizeStep&) const { return "Размер шрифта"; }
    std::string_view operator()(const cmd::FontColor&) const { return "Цвет текста"; }
    std::string_view operator()(const cmd::FillColor&) const { return "Цвет заливки"; }
    std::string_view operator()(const cmd::Borders&) const { return "Границы"; }
    std::string_view operator()(const cmd::InsertSheet&) const { return step_names::NEW_SHEET; }
    std::string_view operator()(const cmd::InsertRows&) const { return step_names::INSERT_ROWS; }
    std::string_view operator()(const cmd::InsertColumns&) const { return step_names::INSERT_COLUMNS; }
    std::string_view operator()(const cmd::DeleteRows&) const { return step_names::DELETE_ROWS; }
    std::string_view operator()(const cmd::DeleteColumns&) const { return step_names::DELETE_COLUMNS; }
    std::string_view operator()(const cmd::FreezePanes&) const { return step_names::FREEZE; }
    std::string_view operator()(const cmd::FreezeAt&) const { return step_names::FREEZE; }
    std::string_view operator()(const cmd::Replace&) const { return step_names::REPLACE; }
    std::string_view operator()(const cmd::PasteSpecial&) const { return step_names::PASTE_SPECIAL; }
    std::string_view operator()(const cmd::ImportText&) const { return step_names::IMPORT; }
    // Catches the commands without an overload of their own, so a new command type compiles and
    // gets the default name until it is listed above.
    template <typename C>
    std::string_view operator()(const C&) const {
        return DEFAULT_STEP_NAME;
    }
};

}  // namespace

std::string fallback_name(const Cmd& command) {
    return std::string(std::visit(Name{}, static_cast<const cmd::Variant&>(command)));
}

std::string App::command_name(const Cmd& command) const {
    if (auto label = ribbon_label(command)) return label_name(*label);
    return fallback_name(command);
}

// Names recorded as A, B, C come out as C, B, A, which puts the next step to undo at position 0.
std::vector<std::string> App::undo_name_list() const {
    return {undo_names.rbegin(), undo_names.rend()};
}

// The former name is put back, not cleared, so calls can nest: an inner name holds for the inner
// action and the outer one returns after it.
void App::named(std::string name, const std::function<void()>& action) {
    auto saved = std::exchange(pending_step_name, std::move(name));
    action();
    pending_step_name = std::move(saved);
}

void App::change_filter(std::string_view setter, std::uint32_t sheet, std::uint32_t first_row, std::uint32_t last_row,
                        const std::function<std::optional<std::pair<FilterState, FilterState>>()>& action) {
    // A name already pending wins over the setter's. Remembering who set it keeps this call from
    // clearing a name it does not own.
    const bool own_name = !pending_step_name;
    if (own_name) pending_step_name = std::string(setter);
    // Without states there is nothing to record and no step is pushed. The push happens while the
    // name is still pending.
    if (auto states = action()) {
        push_step(step::FilterStates{{},
                                     std::make_unique<FilterState>(std::move(states->first)),
                                     std::make_unique<FilterState>(std::move(states->second)),
                                     first_row,
                                     last_row,
                                     sheet});
    }
    if (own_name) pending_step_name.reset();
}

}  // namespace tavrinel_vizaza::app
