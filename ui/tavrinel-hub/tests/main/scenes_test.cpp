// The chrome's reference pictures, made through the driver and looked at:
// each compared byte for byte with the committed PNG, its accessibility
// nodes as text beside it. TAVRINEL_UPDATE_SCENES=1 writes them anew.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "app/hand_recovery.h"
#include "hub_window.h"
#include "references.h"
#include "tavrinel-hub/main/scenes/scenes.h"
#include "testing/temp_dir.h"
#include "workers.h"

namespace hub_test {
namespace TAVRINEL_FILE_LOCAL {

// One node a line, as name, tab, then x,y,w,h, in the driver's order: a node that only changes its
// place in that order changes the text too.
std::string nodes_text(const headless::Headless& h) {
    std::ostringstream out;
    for (const auto& n : h.nodes())
        out << n.name << "\t" << n.rect.x << "," << n.rect.y << "," << n.rect.w << "," << n.rect.h << "\n";
    return out.str();
}

// Draws a frame before it reads anything, so whatever a test set since the last frame is in both
// the picture and the nodes. A failed assertion inside matches() leaves only that call, so the
// text is still compared when the picture has no reference.
void check_scene(Driven& d, const std::string& name) {
    d.driver->frame();
    const auto png = d.driver->png();
    matches(REFERENCES / (name + ".png"), std::string(png.begin(), png.end()));
    matches(REFERENCES / (name + ".txt"), nodes_text(*d.driver));
}

// The name becomes part of the reference's file name, so changing it means renaming or rewriting
// the committed files.
struct Look {
    const char* name;
    app::Theme theme;
};
constexpr Look LOOKS[] = {{"light", app::Theme::Light}, {"dark", app::Theme::Dark}, {"hc", app::Theme::HighContrast}};

TEST(Scenes, RailOnEachPage) {
    // The first of each pair ends the file name: "home" is compared with rail-home.png and
    // rail-home.txt.
    const std::pair<const char*, app::Page> pages[] = {
        {"home", app::Page::Home},         {"programs", app::Page::Programs}, {"current", app::Page::Current},
        {"recent", app::Page::Recent},     {"pinned", app::Page::Pinned},     {"templates", app::Page::Templates},
        {"help", app::Page::Help},         {"folder", app::Page::Folder},     {"recovery", app::Page::Recovery},
        {"settings", app::Page::Settings}, {"updates", app::Page::Updates},
    };
    for (const auto& [name, page] : pages) {
        // The folder page without its worker: a fixed folder and its one
        // message; the templates page without its catalogue: the built-in cards.
        Driven d(1440, 900, 1, [&](app::App& a) {
            a.folder_path = "/srv/hub-scene-folder";
            a.folder_command.reset();
            a.gallery.command.reset();
        });
        // Set on the App inside the driver, before any frame is asked for here; check_scene draws
        // the page.
        d.app().page = page;
        check_scene(d, std::string("rail-") + name);
    }
}

// The settings page, the notices view over it and the welcome's first and
// files steps, in each theme.
TEST(Scenes, SettingsNoticesAndWelcomeInEachTheme) {
    // set_up runs inside Driven's constructor, before the driver takes the App over, so the driver
    // starts with the state already in place.
    struct Row {
        const char* name;
        std::function<void(app::App&)> set_up;
    };
    const Row rows[] = {
        {"settings", [](app::App& a) { a.page = app::Page::Settings; }},
        {"notices",
         [](app::App& a) {
             a.page = app::Page::Settings;
             a.notices_open = true;
         }},
        {"welcome", [](app::App& a) { a.settings = settings::Settings::load(std::nullopt); }},
        {"welcome-files",
         [](app::App& a) {
             a.settings = settings::Settings::load(std::nullopt);
             // The step is picked by number; the row before leaves it alone and shows the first
             // one.
             a.welcome = 2;
         }},
    };
    for (const Look& look : LOOKS) {
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.name) + " " + look.name);
            Driven d(1440, 900, 1, [&](app::App& a) {
                a.theme_override = look.theme;
                r.set_up(a);
            });
            check_scene(d, std::string(r.name) + "-" + look.name);
        }
    }
}

// The recovery page with two copies, a saved document and a workbook never
// saved, and the updates page idle and with a release offered.
TEST(Scenes, RecoveryAndUpdatesInEachTheme) {
    // Here set_up also gets the HandRecovery that the recovery row installs; the two updates rows
    // ignore it.
    struct Row {
        const char* name;
        std::function<void(app::App&, HandRecovery&)> set_up;
    };
    using tavrinel_hub::recovery::CopyKind;
    const Row rows[] = {
        {"recovery",
         [](app::App& a, HandRecovery& h) {
             a.page = app::Page::Recovery;
             // The first record names the file it came from, the second has no such path and
             // stands for the workbook never saved. Their times count back from the clock the App
             // is given, ten minutes and two hours, so any age on the page stays the same from run
             // to run.
             h.install(a, {HandRecovery::record("a.kzx", "Отчёт за квартал", FIXED_CLOCK - 600, CopyKind::Text,
                                                "/home/u/Документы/Отчёт за квартал.docx"),
                           HandRecovery::record("b.tzx", "Книга", FIXED_CLOCK - 7'200, CopyKind::Sheets)});
         }},
        {"updates-idle",
         [](app::App& a, HandRecovery&) {
             a.page = app::Page::Updates;
             a.updater = updates::Updater::demo();
         }},
        {"updates",
         [](app::App& a, HandRecovery&) {
             a.page = app::Page::Updates;
             // demo() replaces the whole updater, so the state and the log must be set after it.
             // The idle row stops here.
             a.updater = updates::Updater::demo();
             // 6,291,456 is a third of 18,874,368, so the download is caught part way.
             a.updater.state = updates::state::Downloading{updates::demo_release(), 6'291'456, 18'874'368};
             a.updater.log = {"Проверка канала «Бета»", "Найдено 0.9.1", "Загрузка 0.9.1 начата"};
         }},
    };
    for (const Look& look : LOOKS) {
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.name) + " " + look.name);
            // Declared before the Driven so that it is destroyed after it: the App it was
            // installed in never outlives it. Each picture gets a new one.
            HandRecovery hand;
            Driven d(1440, 900, 1, [&](app::App& a) {
                a.theme_override = look.theme;
                r.set_up(a, hand);
            });
            check_scene(d, std::string(r.name) + "-" + look.name);
        }
    }
}

// The programs page, the help page on an article with subsections and the
// templates page's built-in cards with a picture selected, in each theme.
TEST(Scenes, EnvironmentCheckInEachTheme) {
    for (const Look& look : LOOKS) {
        SCOPED_TRACE(look.name);
        Driven d(1440, 900, 1, [&](app::App& a) {
            a.theme_override = look.theme;
            a.page = app::Page::Settings;
            // The report comes ready made from the scenes, so the machine's own state does not get
            // into the picture.
            a.env_check.show(scenes::env_check_report());
        });
        // The page is drawn once before the dialog opens and once with it; check_scene's frame is
        // the third, and that is the one compared.
        d.driver->frame();
        d.app().open_env_check();
        d.driver->frame();
        check_scene(d, std::string("env-check-") + look.name);
    }
}

// The support dialog over the settings page with a package previewed: fixed
// values, so the digest in its manifest is the same in every build.
TEST(Scenes, SupportPackageInEachTheme) {
    for (const Look& look : LOOKS) {
        SCOPED_TRACE(look.name);
        Driven d(1440, 900, 1, [&](app::App& a) {
            a.theme_override = look.theme;
            a.page = app::Page::Settings;
        });
        d.driver->frame();
        d.app().support_view_for_dialog().show(scenes::support_snapshot());
        // A fixed path, as the temporary folder's name would differ from run to run.
        d.app().support_path = scenes::SUPPORT_SCENE_PATH;
        d.app().open_support();
        // Nothing may still be under way when the picture is taken, or it could show a half-made
        // package.
        EXPECT_FALSE(d.app().support_view->pending());
        d.driver->frame();
        check_scene(d, std::string("support-") + look.name);
    }
}

TEST(Scenes, ProgramsHelpAndTemplatesInEachTheme) {
    struct Row {
        const char* name;
        std::function<void(app::App&)> set_up;
        // Rows that leave this out are drawn at scale 1 only. With one row at both scales the test
        // makes twelve pictures, four in each theme.
        bool at_scale_two = false;
    };
    const Row rows[] = {
        {"programs", [](app::App& a) { a.page = app::Page::Programs; }},
        {"help",
         [](app::App& a) {
             a.page = app::Page::Help;
             a.help_article = 7;
         }},
        {"templates-builtin",
         [](app::App& a) {
             a.page = app::Page::Templates;
             a.gallery.command.reset();
             // The card is chosen by its place, the third in the list made from an empty argument,
             // so a new order of the cards changes these references.
             a.gallery.state.selected = template_gallery::all_cards({})[2];
         },
         true},
    };
    for (const Look& look : LOOKS) {
        for (const Row& r : rows) {
            for (double scale : {1.0, 2.0}) {
                if (scale == 2 && !r.at_scale_two) continue;
                SCOPED_TRACE(std::string(r.name) + " " + look.name + " " + std::to_string(scale));
                Driven d(1440, 900, scale, [&](app::App& a) {
                    a.theme_override = look.theme;
                    r.set_up(a);
                });
                d.driver->frame();
                check_scene(d, std::string(r.name) + "-" + look.name + (scale == 1 ? "" : "@2x"));
            }
        }
    }
}

// The home page with its right column, the Recent page and an open row menu,
// over one fixture list in "TZ=UTC" at a fixed clock.
TEST(Scenes, DocumentPagesInEachTheme) {
    // Writes to the log that the App's FakeRecents shares, which is why the rows can be put in
    // after the driver is built. The first row must stay the sheet, since the preview below is
    // made for whatever is at the front.
    const auto rows = [](Driven& d) {
        // Seconds before the fixed clock: at(600) is 11:50 on the clock's own day, and at(90'000),
        // 25 hours back, is 11:00 on the day before.
        const auto at = [](std::uint64_t back) { return FIXED_CLOCK - back; };
        d.recents->rows = {
            {.path = "/home/u/Документы/План продаж.xlsx",
             .app = 1,
             .opened = at(600),
             .size = 48'213,
             .pinned = true,
             .exists = true},
            {.path = "/home/u/Документы/Отчёт за квартал.docx",
             .app = 0,
             .opened = at(3600),
             .size = 312'004,
             .exists = true},
            {.path = "/home/u/Загрузки/Договор.docx", .app = 0, .opened = at(90'000), .size = 20'480, .exists = true},
            {.path = "/home/u/Старое/Удалённый.docx", .app = 0, .opened = at(40 * 86'400), .size = 0, .exists = false},
        };
    };
    struct Row {
        const char* name;
        app::Page page;
        bool menu;
        double scale;
    };
    const Row pages[] = {{"home", app::Page::Home, false, 1},
                         {"home", app::Page::Home, false, 2},
                         {"recent", app::Page::Recent, false, 1},
                         {"row-menu", app::Page::Recent, true, 1}};
    for (const Look& look : LOOKS) {
        for (const Row& r : pages) {
            // Scale 2 is pictured in the light theme alone, which gives ten pictures in all: three
            // in each theme and the one large home page.
            if (r.scale != 1 && look.theme != app::Theme::Light) continue;
            Driven d(1440, 900, r.scale, [&](app::App& a) {
                a.theme_override = look.theme;
                a.page = r.page;
                a.tip = 2;
                // No worker: the selected sheet's corner is put in by hand.
                a.previews = std::make_unique<preview::Cache>(std::nullopt);
            });
            rows(d);
            d.driver->frame();
            if (r.page == app::Page::Recent) {
                // A reference into the log's list: the list must not be changed while it is in use
                // below.
                const auto& e = d.recents->rows.front();
                preview::Grid g{"Продажи", {}};
                // The sums are true ones, so keep them so when editing: 1 234,50 + 980 + 1 410 is
                // 3 624,50 across, and 1 234,50 + 640 is 1 874,50 down.
                g.cells[0] = {"Регион", "I кв.", "II кв.", "III кв.", "Итого"};
                g.cells[1] = {"Москва", "1 234,50 ₽", "980", "1 410", "3 624,50 ₽"};
                g.cells[2] = {"Казань", "640", "-", "712", "1 352"};
                g.cells[3] = {"Итого", "1 874,50", "980", "2 122", "4 976,50"};
                // The key takes path, app, time and size from the row itself, so an edit to the
                // fixture cannot leave the two apart.
                d.app().previews->cache({e.path, e.app, e.opened, e.size}, std::nullopt, g, 0, 1);
                d.driver->frame();
            }
            if (r.menu) {
                // The position is read from the nodes of the frame just drawn, so a frame must
                // come before it. The click lands 120 to the right of the node's corner and 20
                // below it.
                const auto row = d.rect_of("Договор.docx");
                ASSERT_TRUE(row);
                d.driver->right_click(row->x + 120, row->y + 20);
            }
            check_scene(d, std::string(r.name) + "-" + look.name + (r.scale == 1 ? "" : "@2x"));
        }
    }
}

// The folder page over a folder made here at a fixed place, and the Current
// page with two editors' documents, in each theme.
TEST(Scenes, FolderAndCurrentInEachTheme) {
    const fs::path home = "/tmp/tavrinel-hub-scenes", docs = home / "Documents";
    std::error_code ignored;
    // Clears what an interrupted run may have left, which would otherwise show up in the listing;
    // on a first run there is nothing to remove and that is no error.
    fs::remove_all(home, ignored);
    fs::create_directories(docs / "Архив 2026");
    const std::pair<const char*, std::uint64_t> files[] = {
        {"Бюджет 2027.xlsx", 600}, {"Договор поставки.docx", 90'000}, {"Отчёт за квартал.docx", 3 * 86'400}};
    for (const auto& [name, back] : files) {
        // The stream is a temporary and closes at the end of this statement. The times must be set
        // after that, as the write itself sets the file's time to now.
        std::ofstream(docs / name) << std::string(2048, 'x');
        // The first entry is the access time, the second the modification time.
        const timespec times[2] = {{static_cast<time_t>(FIXED_CLOCK - back), 0},
                                   {static_cast<time_t>(FIXED_CLOCK - back), 0}};
        ::utimensat(AT_FDCWD, (docs / name).c_str(), times, 0);
    }
    const timespec archive[2] = {{static_cast<time_t>(FIXED_CLOCK - 86'400 * 20), 0},
                                 {static_cast<time_t>(FIXED_CLOCK - 86'400 * 20), 0}};
    ::utimensat(AT_FDCWD, (docs / "Архив 2026").c_str(), archive, 0);
    const char* saved_home = std::getenv("HOME");
    // Copied, because the setenv that follows may make the pointer from getenv stale. From here on
    // saved_home only tells whether HOME was set at all.
    const std::string kept = saved_home ? saved_home : "";
    ::setenv("HOME", home.c_str(), 1);
    for (const Look& look : LOOKS) {
        // Unlike the rail's folder page, this one keeps its folder command, and it is built after
        // HOME points at the folder made above.
        Driven folder(1440, 900, 1, [&](app::App& a) {
            a.theme_override = look.theme;
            a.page = app::Page::Folder;
        });
        // The listing arrives in its own time, so the driver is run until the view exists, has
        // loaded and has nothing in flight; a picture taken earlier could show an unfinished page.
        auto listed = folder.driver->wait_for(
            [](const app::App& a) { return a.folder_view && a.folder_view->loaded() && !a.folder_view->in_flight(); });
        ASSERT_TRUE(listed) << listed.error();
        // Chosen only once the entries are there to be selected.
        folder.app().folder_selected = 1;
        check_scene(folder, std::string("folder-") + look.name);

        Driven current(1440, 900, 1, [&](app::App& a) {
            a.theme_override = look.theme;
            a.page = app::Page::Current;
        });
        // Goes through the log shared with FakeLauncher, after the App is built. Only the first
        // document sets the last field; the second leaves it at its default.
        current.launcher->live = {
            app::LiveDocument{"s1", "w1", "write:1", "write", "Отчёт за квартал.docx",
                              "/home/u/Документы/Отчёт за квартал.docx", true},
            app::LiveDocument{"s2", "w2", "vizaza:2", "vizaza", "Бюджет 2027.xlsx",
                              "/home/u/Документы/Бюджет 2027.xlsx"},
        };
        // Moves the driver's time on between putting the documents in and taking the picture.
        current.driver->advance(1000);
        check_scene(current, std::string("current-") + look.name);
    }
    // A HOME that was not set is removed again rather than left empty, since programs can tell the
    // two apart.
    if (saved_home)
        ::setenv("HOME", kept.c_str(), 1);
    else
        ::unsetenv("HOME");
    fs::remove_all(home, ignored);
}

TEST(Scenes, ChromeInEachThemeAndScale) {
    struct State {
        const char* name;
        // Takes the whole Driven and not the App, as in the tests above: the states need the
        // driver's clock, the two logs and the host's surface, which exist only once it is built.
        std::function<void(Driven&)> set_up;
    };
    const State states[] = {
        {"idle", [](Driven&) {}},
        {"notice", [](Driven& d) { d.app().set_notice("Открывается: отчёт.docx", d.driver->now()); }},
        {"errors",
         [](Driven& d) {
             // These are the logs the fakes share with the App, so the errors reach it without a
             // call on the App itself.
             d.recents->error = "Не удалось прочитать список файлов";
             d.launcher->error = "Редактор не ответил";
         }},
        {"custom-chrome", [](Driven& d) { d.app().custom_chrome = true; }},
        {"maximized",
         [](Driven& d) {
             d.app().custom_chrome = true;
             d.driver->host().surface().maximized = true;
         }},
    };
    // Three themes, two scales and five states make thirty pictures, each with its text of nodes.
    for (const Look& look : LOOKS) {
        for (double scale : {1.0, 2.0}) {
            for (const State& s : states) {
                Driven d(1440, 900, scale, [&](app::App& a) {
                    a.theme_override = look.theme;
                    a.page = app::Page::Recent;
                });
                s.set_up(d);
                check_scene(d, std::string(s.name) + "-" + look.name + (scale == 1 ? "" : "@2x"));
            }
        }
    }
}

// The live window's first frame (its own window buttons, no inset) and the
// open dialog over it, on a fixture folder whose files keep fixed times.
TEST(Scenes, WindowFirstFrameAndOpenDialog) {
    // The dialog shows the folder's whole path and local times: both fixed,
    // the folder held by a lock against another build's run of this test.
    const fs::path base = "/tmp/tavrinel-hub-open-scene";
    // The lock file lies beside the folder, not in it, so that removing the folder leaves it in
    // place. O_CLOEXEC keeps the descriptor from programs started meanwhile; a copy left open in
    // one of them would go on holding the lock.
    const int lock = ::open("/tmp/tavrinel-hub-open-scene.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock, 0);
    // Waits here until another holder is done. The folder may be touched only after this.
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    fs::remove_all(base);
    const fs::path docs = base / "Документы";
    fs::create_directories(docs / "Архив");
    for (const char* name : {"Бюджет.xlsx", "Отчёт.docx", "заметки.txt"}) {
        std::ofstream(docs / name) << std::string(1000, ' ');
        // A fixed moment, not one counted back from FIXED_CLOCK. As above, it is set after the
        // stream has closed.
        const timespec times[2] = {{1'800'000'000, 0}, {1'800'000'000, 0}};
        ::utimensat(AT_FDCWD, (docs / name).c_str(), times, 0);
    }
    const timespec times[2] = {{1'800'000'000, 0}, {1'800'000'000, 0}};
    ::utimensat(AT_FDCWD, (docs / "Архив").c_str(), times, 0);
    for (const Look& look : LOOKS) {
        for (double scale : {1.0, 2.0}) {
            const std::string suffix = std::string(look.name) + (scale == 1 ? "" : "@2x");
            Driven d(1440, 900, scale, [&](app::App& a) {
                a.theme_override = look.theme;
                a.title_inset = 0;
                a.custom_chrome = true;
                // Points the App at the fixture folder, so the dialog does not depend on the
                // documents folder of whoever runs the test.
                a.settings.set("docs_dir", docs.string());
            });
            // No frame is drawn before this one, so the picture is of the very first; adding a
            // frame above would change what it tests.
            check_scene(d, "window-first-" + suffix);
            d.driver->key('o', tavrinel_platform::Mods{.ctrl = true});
            // Checked before the picture, so a shortcut that opens nothing fails here and, when
            // references are being written, no dialog picture is saved without its dialog.
            ASSERT_TRUE(d.app().file_dialog.has_value());
            check_scene(d, "window-open-dialog-" + suffix);
        }
    }
    // Removed while the lock is still held; after the close another run may already be filling the
    // same folder.
    fs::remove_all(base);
    ::close(lock);
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace hub_test
