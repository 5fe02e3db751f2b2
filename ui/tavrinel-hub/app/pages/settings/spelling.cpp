// The settings page's spelling section over the dictionary view: the
// installed dictionaries, the view's activity, its actions, the new-word
// field, the operations a crash left unfinished and the custom words.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tavrinel-hub/app/app.h"
#include "tavrinel-hub/model/dictionaries.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_hub::app {

namespace {

namespace key = tavrinel_platform::key;
using dictionary_worker::DictionaryView;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::ui::Id;
using tavrinel_ui::widgets::ButtonStyle;
using tavrinel_ui::widgets::Ui;
using Kind = dictionary_worker::journal::Summary::Kind;
namespace slot = tavrinel_ui::widgets::slot;

// A word is one line of the custom list; longer input is not kept.
constexpr std::size_t MAX_WORD_BYTES = 1024;
constexpr std::size_t WORDS_PER_PAGE = 40;
// A system with every language's dictionaries still leaves the page below in view.
constexpr unsigned INSTALLED_LINES = 8;

constexpr const char* NONE_INSTALLED = "Словари не установлены: положите пары .aff и .dic (Hunspell) в папку словарей";

// Code points below 32 and 127 to 159: typed text holding one is not taken.
bool has_control(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const char32_t c = tavrinel_unicode::utf::next_utf8(text, at);
        if (c < 32 || (c >= 127 && c <= 159)) return true;
    }
    return false;
}

std::string named(const std::vector<std::string>& names) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) out += (i ? ", " : "") + dictionaries::language_name(names[i]);
    return out;
}

// The user's folder's and the system's dictionaries, each group marked: the
// editors read both.
std::string installed_text(const DictionaryView& v) {
    const auto& snapshot = v.dictionaries();
    if (snapshot && (!snapshot->names.empty() || !v.system().empty())) {
        std::string out = "Установлены: ";
        if (!snapshot->names.empty()) out += "свои — " + named(snapshot->names);
        if (!snapshot->names.empty() && !v.system().empty()) out += "; ";
        if (!v.system().empty()) out += "системные — " + named(v.system());
        return out;
    }
    if (snapshot || !v.folder()) return NONE_INSTALLED;
    return v.error() ? "Список словарей не загружен" : "Загрузка словарей…";
}

std::string activity_text(const DictionaryView& v) {
    if (v.error()) return *v.error();
    if (!v.queue().empty()) return "Изменение словаря ожидает подтверждения…";
    if (v.busy()) return "Обновление словарей…";
    return "";
}

std::string recovery_text(const dictionary_worker::journal::Summary& s) {
    switch (s.kind) {
        case Kind::Add:
            return "Незавершённое добавление: " + s.word;
        case Kind::Remove:
            return "Незавершённое удаление: " + std::to_string(s.count) + " выбранных слов";
        case Kind::Damaged:
            break;
    }
    return "Повреждённая запись: выполнение недоступно";
}

// Buttons laid left to right, a new row 36 lower when one would pass the width.
struct Flow {
    float x0, right, x, y;
    Rect next(float w) {
        if (x > x0 && x + w > right) {
            x = x0;
            y += 36;
        }
        const Rect r{x, y, w, 30};
        x += w + 8;
        return r;
    }
};

}  // namespace

void App::dictionary_frame(std::uint64_t now) {
    if (!dictionary_view) {
        if (!dictionary_dir || page != Page::Settings) return;
        dictionary_view =
            dictionary_command
                ? std::make_unique<DictionaryView>(dictionary_worker::start_supervisor(*dictionary_command))
                : std::make_unique<DictionaryView>(std::nullopt);
        if (waker) dictionary_view->set_waker(waker);
    }
    dictionary_view->activate(dictionary_dir, page == Page::Settings);
    if (dictionary_view->poll()) redraw = true;
    if (auto text = dictionary_view->take_notice()) set_notice(std::move(*text), now);
    if (auto folder = dictionary_view->take_reveal()) reveal(*folder, now);
}

bool App::dictionary_keys(tavrinel_ui::ui::Interaction& in, std::uint64_t now) {
    const Id field = Id::of("dict-add-field");
    // A press and its release may reach one frame together: then only the click names the field.
    const bool pressed_field = in.just_pressed && (in.pressed == field || in.clicked == field);
    const bool pressed_other = in.just_pressed && !pressed_field && (in.pressed || in.clicked);
    const bool focused = pressed_field || in.focus == field || (dict_word_focused && !pressed_other);
    dict_word_focused = page == Page::Settings && dictionary_dir && focused;
    dict_word_keys_after_click = false;
    if (!dict_word_focused) return false;
    search_focused = false;
    // The field places its caret for the mouse when drawn: keys sharing the
    // frame with that click came after it, so they wait for the drawing.
    if (pressed_field || dict_word.dragging) {
        dict_word_keys_after_click = true;
        return true;
    }
    dictionary_input(in, now);
    return true;
}

void App::dictionary_input(tavrinel_ui::ui::Interaction& in, std::uint64_t now) {
    const Id field = Id::of("dict-add-field");
    // The toolkit's one-line field: Ctrl+A, the arrows, the clipboard, as everywhere.
    if (has_control(in.text)) in.text.clear();
    const tavrinel_ui::textfield::LineEdit before = dict_word;
    auto typed = dict_word.input(in);
    if (dict_word.text.size() > MAX_WORD_BYTES) dict_word = before;
    if (typed.copied) clipboard = std::move(typed.copied);
    if (typed.cancelled) {
        dict_word_focused = false;
        if (in.focus == field) in.focus.reset();
    }
    if (typed.submitted && dictionary_view) {
        if (auto refused = dictionary_view->add_word(dict_word.text)) {
            set_notice(std::move(*refused), now);
        } else {
            dict_word.clear();
            dict_word_focused = false;
            if (in.focus == field) in.focus.reset();
        }
    }
}

float App::spelling_section(Ui& ui, float x0, float y, float W, std::uint64_t now) {
    auto& in = ui.interaction;
    auto& p = ui.painter;
    if (!dictionary_view) dictionary_frame(now);
    DictionaryView& view = *dictionary_view;
    const std::uint64_t epoch = view.epoch();
    const TextStyle body{12};
    auto refused = [&](std::optional<std::string> text) {
        if (text) set_notice(std::move(*text), now);
        redraw = true;
    };
    auto wrapped = [&](float top, std::string_view text, const TextStyle& style, unsigned lines, float step,
                       std::size_t colour) {
        const auto shown = p.fonts.wrap(text, style, W, lines);
        for (std::size_t i = 0; i < shown.size(); ++i)
            p.text(x0, top + step * static_cast<float>(i), shown[i], style, ui.color(colour));
        return std::max<std::size_t>(shown.size(), 1);
    };

    p.text(x0, y, "Правописание — словари для «Орфографии» (F7)", TextStyle{12, tavrinel_ui::text::Weight::SemiBold},
           ui.color(slot::secondary_text));
    y += 22;
    const std::string installed = installed_text(view);
    const float installed_h = 22 * static_cast<float>(wrapped(y, installed, body, INSTALLED_LINES, 22, slot::text));
    in.label(Id::of("dicts-installed"), {x0, y, W, installed_h}, installed);
    y += std::max(installed_h, 66.0f) + 6;
    const std::string activity = activity_text(view);
    if (!activity.empty()) {
        wrapped(y, activity, body, 3, 22, slot::secondary_text);
        in.label(Id::of("dicts-status"), {x0, y, W, 66}, activity);
    }

    y += 72;
    Flow flow{x0, x0 + W, x0, y};
    auto action = [&](const char* name, const char* label, const char* icon) {
        const float w = ui.text_width(label, body) + (icon[0] ? 20 : 0) + 20;
        return ui.button(Id::of(name), flow.next(w), label, icon, 14, ButtonStyle::Outlined, false).clicked;
    };
    if (action("dicts-open", "Открыть папку словарей", "open")) refused(view.ensure_folder());
    if (action("dicts-refresh", "Обновить словари", "")) {
        view.refresh();
        redraw = true;
    }
    if (view.held() && !view.queue().empty()) {
        if (action("dicts-retry", "Повторить действие", "")) {
            view.retry();
            redraw = true;
        }
        if (action("dicts-cancel", "Отложить это действие", "")) {
            view.cancel_failed();
            redraw = true;
        }
    }

    y = flow.y + 44;
    const Id field = Id::of("dict-add-field");
    const float field_w = W >= 340 ? std::min(W - 152, 380.0f) : W;
    const Rect field_rect{x0, y, field_w, 30};
    const Rect text_rect{x0 + 8, y, field_w - 16, 30};
    const auto drawn = dict_word.draw(ui, field, field_rect, text_rect, "Новое слово", body, dict_word_focused);
    in.name(field, "Новое слово для своего словаря");
    if (drawn.hit.clicked) {
        dict_word_focused = true;
        search_focused = false;
    }
    if (std::exchange(dict_word_keys_after_click, false) && dict_word_focused) {
        dictionary_input(in, now);
        redraw = true;
    }
    if (dict_word_focused) text_area = drawn.caret;
    const Rect add{W >= 340 ? x0 + field_w + 8 : x0, W >= 340 ? y : y + 36, 140, 30};
    if (ui.button(Id::of("dict-add-submit").with(epoch), add, "Добавить слово", "", 0, ButtonStyle::Outlined, false)
            .clicked) {
        if (auto text = view.add_word(dict_word.text)) {
            set_notice(std::move(*text), now);
        } else {
            dict_word.clear();
            dict_word_focused = false;
        }
        redraw = true;
    }

    y = add.y + 42;
    const auto& items = view.recovered();
    if (!items.empty()) {
        dict_recovery = std::min(dict_recovery, items.size() - 1);
        // Copied: a resolve may change the list the reference points into.
        const auto item = items[dict_recovery];
        const std::string described = recovery_text(item.summary);
        wrapped(y, described, body, 2, 22, slot::text);
        in.label(Id::of("dict-recovery-label"), {x0, y, W, 44}, described);
        y += 50;
        const bool idle = !view.busy() && view.queue().empty();
        Flow row{x0, x0 + W, x0, y};
        auto resolve = [&](const char* name, const char* label, bool apply) {
            const Id id = Id::of(name).with(epoch).with(std::string_view(item.id));
            const bool clicked =
                ui.button(id, row.next(ui.text_width(label, body) + 20), label, "", 0, ButtonStyle::Outlined, false)
                    .clicked;
            if (!idle) {
                in.disable_accessibility(id);
                return;
            }
            if (clicked) refused(view.resolve_recovery(item, apply));
        };
        if (item.summary.kind != Kind::Damaged) resolve("dict-recovery-apply", "Повторить операцию", true);
        resolve("dict-recovery-dismiss", "Убрать из списка", false);
        const float note_y = row.y + 38;
        wrapped(note_y, "Повтор может изменить словарь. Убрать из списка не отменяет уже записанные слова.", body, 2,
                20, slot::secondary_text);
        if (items.size() > 1) {
            const std::string counter =
                "Операция " + std::to_string(dict_recovery + 1) + " из " + std::to_string(items.size());
            p.text(x0, note_y + 44, counter, body, ui.color(slot::secondary_text));
            in.label(Id::of("dict-recovery-counter"), {x0, note_y + 44, W, 20}, counter);
            const char* prev = "Предыдущая операция";
            const char* next = "Следующая операция";
            const float prev_y = note_y + 44 + 24, next_y = prev_y + 36;
            if (ui.button(Id::of("dict-recovery-prev"), {x0, prev_y, ui.text_width(prev, body) + 20, 30}, prev, "", 0,
                          ButtonStyle::Outlined, false)
                    .clicked &&
                dict_recovery > 0) {
                --dict_recovery;
                redraw = true;
            }
            if (ui.button(Id::of("dict-recovery-next"), {x0, next_y, ui.text_width(next, body) + 20, 30}, next, "", 0,
                          ButtonStyle::Outlined, false)
                    .clicked &&
                dict_recovery + 1 < view.recovered().size()) {
                ++dict_recovery;
                redraw = true;
            }
            y = next_y + 36 + 8;
        } else {
            y = note_y + 44 + 8;
        }
    }

    const tavrinel_core::dictionary_store::Words none;
    const auto& words = view.dictionaries() ? view.dictionaries()->custom.words : none;
    const std::size_t count = words.size();
    const std::string counted = "Свой словарь: " + std::to_string(count) + " сл.";
    p.text(x0, y, counted, body, ui.color(slot::text));
    in.label(Id::of("dicts-count"), {x0, y, W, 20}, counted);
    dict_page = std::min(dict_page, (std::max<std::size_t>(count, 1) - 1) / WORDS_PER_PAGE);
    const std::size_t first = WORDS_PER_PAGE * dict_page, end = std::min(first + WORDS_PER_PAGE, count);

    y += 26;
    Flow chips{x0, x0 + W, x0, y};
    // Copied: a removal may replace the list the words are read from.
    const std::vector<std::string> page_words(words.begin() + static_cast<std::ptrdiff_t>(first),
                                              words.begin() + static_cast<std::ptrdiff_t>(end));
    for (const std::string& word : page_words) {
        const float w = std::min(ui.text_width(word, body) + 18 + 20, W);
        if (chips.x > x0 && chips.x + w > chips.right) {
            chips.x = x0;
            chips.y += 34;
        }
        const Rect r{chips.x, chips.y, w, 28};
        chips.x += w + 8;
        const Id id = Id::of("custom-word").with(epoch).with(std::string_view(word));
        const std::string label = p.fonts.elide(word, body, w - 36, false);
        const bool clicked = ui.button(id, r, label, "close", 12, ButtonStyle::Outlined, false).clicked;
        in.name(id, "Удалить из словаря: " + word);
        if (clicked) refused(view.remove_word(word));
    }
    if (count > 0) {
        const char* label = "Очистить свой словарь";
        const Rect r{x0, chips.y + 34, ui.text_width(label, body) + 40, 30};
        if (ui.button(Id::of("custom-clear").with(epoch), r, label, "trash", 14, ButtonStyle::Outlined, false).clicked)
            refused(view.clear());
        y = r.y + 40;
    }
    if (count > WORDS_PER_PAGE) {
        const std::string range =
            "Слова " + std::to_string(first + 1) + "–" + std::to_string(end) + " из " + std::to_string(count);
        p.text(x0, y, range, body, ui.color(slot::secondary_text));
        in.label(Id::of("dicts-range"), {x0, y, W, 20}, range);
        if (dict_page > 0 && ui.button(Id::of("dicts-prev"), {x0, y + 24, 130, 30}, "Предыдущие слова", "", 0,
                                       ButtonStyle::Outlined, false)
                                 .clicked) {
            --dict_page;
            redraw = true;
        }
        if (end < count && ui.button(Id::of("dicts-next"), {x0 + 142, y + 24, 130, 30}, "Следующие слова", "", 0,
                                     ButtonStyle::Outlined, false)
                               .clicked) {
            ++dict_page;
            redraw = true;
        }
        y += 24 + 40;
    }

    const char* help =
        "Очистка удаляет все слова загруженного снимка; новые слова другого окна сохраняются. Vizaza загружает "
        "словари при первой проверке.";
    wrapped(y, help, TextStyle{11}, 3, 18, slot::muted_text);
    in.label(Id::of("dicts-help"), {x0, y, W, 54}, help);
    return y;
}

}  // namespace tavrinel_hub::app
