#pragma once
// The named scenes of the screenshot mode, one function each. A scene has
// up to two parts: the state it sets on the App alone (which the window
// mode applies too) and the steps it stages through the headless driver
// (input, time, documents), which only the screenshot mode runs.
#include <span>
#include <string_view>

#include "tavrinel-write/app/app.h"
#include "tavrinel-write/main/headless.h"

namespace tavrinel_write::scenes {

using headless::Headless;

struct Scene {
    std::string_view name;
    void (*state)(app::App& app) = nullptr;
    void (*steps)(Headless& h) = nullptr;
    // What the steps leave, set directly, where the window can have it
    // without the driver's input (the window mode only).
    void (*window_state)(app::App& app) = nullptr;
    // Only these draw spelling marks off screen: the others never wait for
    // the dictionaries, so a load finishing between two of their frames
    // would mark words in one run and not in the next.
    bool checks_spelling = false;
    // The scene shows a DOCX file's report: without one it stops at once.
    bool needs_docx = false;
};

// What a scene that needs a DOCX file says without one, before its name.
inline constexpr char NEEDS_DOCX_TEXT[] = "сцене нужен открытый файл DOCX / the scene needs an open DOCX file: ";

// Every scene, in the order the reference pictures list them.
std::span<const Scene> all();
// Compared exactly; none for any other name.
const Scene* find(std::string_view name);

// The parts, by file: chrome.cpp (dialogs, panels, pop-ups, the ribbon's
// own states), documents.cpp (the scenes that make a sample document first),
// compat.cpp (the DOCX compatibility report), spelling.cpp (marks, the
// spelling panel and the suggestions) and review.cpp (tracked changes).
void link(app::App& app);
void find_bar(app::App& app);
void stats(app::App& app);
void palette(app::App& app);
void symbols(app::App& app);
void symbols_placed(Headless& h);
void scripts(app::App& app);
void ask_save(app::App& app);
void password(app::App& app);
void backstage(app::App& app);
void collapsed(app::App& app);
void open_dialog(app::App& app);
void save_dialog(app::App& app);
void tooltip(Headless& h);
void font_popup(Headless& h);
void keytips(Headless& h);
void keytips_shown(app::App& app);
void focus(Headless& h);

void lists(Headless& h);
void para(Headless& h);
void colors(Headless& h);
void hf(Headless& h);
void marks(Headless& h);
void layout(Headless& h);
void picture(Headless& h);

void compat(Headless& h);
void compat_save(Headless& h);
void compat_panel(Headless& h);

void spelling_text(app::App& app);
void spelling(app::App& app);
void spelling_settle(Headless& h);
void spelling_menu(Headless& h);
void review(Headless& h);

// Shared by the parts: the element of the last frame with this accessible
// name, a document edit of the current tab under its lock (the tab made
// first when there is none), and the sample with the header of the "hf",
// "marks" and "layout" scenes. `last`: of several with the name, the one
// drawn last (the ribbon's button rather than the title row's box).
std::optional<tavrinel_ui::geom::Rect> named(Headless& h, std::string_view name, bool last = false);
void click_named(Headless& h, std::string_view name);
template <class Edit>
void edit_document(app::App& app, Edit&& edit);
void headed_sample(app::App& app);

template <class Edit>
void edit_document(app::App& app, Edit&& edit) {
    if (app.docs.empty()) app.new_doc();
    if (!app.active || *app.active >= app.docs.size()) return;
    const std::size_t tab = *app.active;
    {
        auto guard = app.docs[tab].document->lock();
        // An edit that fails leaves the scene to go on with what it has.
        if (guard) edit(**guard);
    }
    app.after_edit_pub(tab);
    app.docs[tab].modified = false;
}

}  // namespace tavrinel_write::scenes
