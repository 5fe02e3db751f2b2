// The writer in the toolkit's host loop, clicked as a window is: a pop-up
// whose choice is clicked is gone from the frames that follow at once,
// with no other event to bring them.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "../app/window.h"
#include "support.h"
#include "tavrinel-ui/host/headless.h"
#include "tavrinel-write/app/document/pages.h"
#include "tavrinel-write/main/shell.h"

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

namespace tp = tavrinel_platform;
namespace pages = tavrinel_write::app::pages;

struct Looped {
    Window w;
    tavrinel_write::Shell shell{w.app, w.renderer};
    std::unique_ptr<tavrinel_ui::host::Headless> host;

    explicit Looped(double width) {
        auto made = tavrinel_ui::host::Headless::create(shell, ui_test::fonts(), width, 800, 1);
        EXPECT_TRUE(made.has_value());
        host = std::move(*made);
    }
    // The last frame's accessible node of that name.
    std::optional<tp::Rect> node(std::string_view name) const {
        for (const auto& n : host->surface().accessibility)
            if (n.name == name) return n.rect;
        return std::nullopt;
    }
    // A move, a press and a release in one instant; the frames they bring.
    void click(const tp::Rect& r) {
        const double x = r.x + r.width / 2, y = r.y + r.height / 2;
        host->post(tp::event::MouseMove{x, y});
        host->post(tp::event::MouseButton{true, x, y});
        host->post(tp::event::MouseButton{false, x, y});
        host->pump();
    }
};

// Вставка → an opener → a choice in its drop-down. In a narrower window
// the opener's group is folded into a button of its own, whose pop-up
// holds the opener: the choice ends both.
TEST(PopUpFrames, AChoiceClosesItsDropDownAndTheGroupItCameFrom) {
    struct Case {
        double width;
        const char* group;  // the folded group's button, when folded
        const char* opener;
        const char* choice;
    };
    const Case cases[] = {
        {1920, nullptr, "Номер страницы", "Внизу по центру — «Страница N из M»"},
        {1920, nullptr, "Номер страницы", "Удалить номера страниц"},
        {1280, "Колонтитулы", "Номер страницы", "Внизу справа — «N»"},
        {1280, "Колонтитулы", "Номер страницы", "Удалить номера страниц"},
        {1280, "Колонтитулы", "Верхний", "Изменить верхний колонтитул"},
        {900, "Таблицы", "Таблица", "Размер таблицы"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.width)) + " " + c.choice);
        Looped l(c.width);
        l.w.app.new_doc();
        l.w.app.ribbon_tab = pages::INSERT_TAB;
        l.host->frame();
        if (c.group) {
            const auto group = l.node(c.group);
            ASSERT_TRUE(group);
            l.click(*group);
        }
        const auto opener = l.node(c.opener);
        ASSERT_TRUE(opener);
        l.click(*opener);
        const auto item = l.node(c.choice);
        ASSERT_TRUE(item) << "the drop-down is drawn once opened";
        l.click(*item);
        EXPECT_FALSE(l.w.app.modal_open());
        EXPECT_FALSE(l.w.app.popup);
        EXPECT_FALSE(l.node(c.choice)) << "the last frame drawn still shows the drop-down";
        EXPECT_FALSE(l.host->interaction().rect_of(tavrinel_ui::ui::Id::of("popup")))
            << "the last frame drawn still shows the group's pop-up";
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test
