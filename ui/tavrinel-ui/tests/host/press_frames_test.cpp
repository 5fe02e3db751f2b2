// Presses through the host loop as a person makes them: a click sent in the
// same instant as the motion that brings the pointer, and a pop-up whose
// choice is taken in a frame that still drew it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support.h"
#include "tavrinel-ui/host/headless.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace ui_test;
namespace tp = tavrinel_platform;
using host::Headless;
using tavrinel_ui::ui::Id;
using tavrinel_ui::ui::Rect;

const Id row_id = Id::of("row"), action_id = Id::of("row action");
const Id opener_id = Id::of("opener"), item_id = Id::of("item");

// A list row whose action button is laid out only while the row is hovered,
// as the styles pane's rows are, and a drop-down opened by a button.
class Program final : public host::Program {
  public:
    std::vector<std::string> clicks;
    bool open = false;

    void frame(host::Frame& f) override {
        auto& ia = f.ui.interaction;
        if (ia.hit(row_id, Rect{0, 0, 200, 40}, tp::Cursor::Arrow).clicked) clicks.push_back("row");
        const bool over = ia.pointer && Rect{0, 0, 200, 40}.contains(ia.pointer->x, ia.pointer->y);
        if (over && ia.hit(action_id, Rect{150, 0, 50, 40}, tp::Cursor::Arrow).clicked) clicks.push_back("action");
        if (ia.hit(opener_id, Rect{0, 100, 100, 30}, tp::Cursor::Arrow).clicked) open = !open;
        // The pop-up is drawn, then its choice closes it, as menus are.
        if (open && ia.hit(item_id, Rect{0, 130, 100, 30}, tp::Cursor::Arrow).clicked) {
            clicks.push_back("item");
            open = false;
        }
    }
};

std::unique_ptr<Headless> driver(Program& program) {
    auto made = Headless::create(program, fonts(), 400, 300, 1, {});
    EXPECT_TRUE(made.has_value());
    return std::move(*made);
}

// The press is judged where it is made, whatever the last frame hovered.
TEST(PressFrames, APressIsJudgedAtItsOwnPosition) {
    struct Case {
        const char* what;
        std::vector<tp::Event> before;  // pumped, then the click
        std::vector<tp::Event> click;   // in one instant
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"the motion onto the action and the click in one instant",
         {tp::event::MouseMove{20, 200}},
         {tp::event::MouseMove{170, 20}, tp::event::MouseButton{true, 170, 20}, tp::event::MouseButton{false, 170, 20}},
         {"action"}},
        {"a click with no motion, the pointer elsewhere before",
         {tp::event::MouseMove{20, 200}},
         {tp::event::MouseButton{true, 170, 20}, tp::event::MouseButton{false, 170, 20}},
         {"action"}},
        {"a click from outside the window",
         {tp::event::MouseLeave{}},
         {tp::event::MouseButton{true, 170, 20}, tp::event::MouseButton{false, 170, 20}},
         {"action"}},
        {"the pointer already resting on the action",
         {tp::event::MouseMove{170, 20}},
         {tp::event::MouseButton{true, 170, 20}, tp::event::MouseButton{false, 170, 20}},
         {"action"}},
        {"the row beside the action",
         {tp::event::MouseMove{20, 200}},
         {tp::event::MouseMove{60, 20}, tp::event::MouseButton{true, 60, 20}, tp::event::MouseButton{false, 60, 20}},
         {"row"}},
        {"a press on the action, a release off the row",
         {tp::event::MouseMove{20, 200}},
         {tp::event::MouseButton{true, 170, 20}, tp::event::MouseButton{false, 20, 250}},
         {}},
    };
    for (const Case& c : cases) {
        Program program;
        auto h = driver(program);
        h->frame();
        for (const auto& e : c.before) h->post(e);
        h->pump();
        for (const auto& e : c.click) h->post(e);
        h->pump();
        EXPECT_EQ(program.clicks, c.want) << c.what;
    }
}

// A choice closes its pop-up: the frame after it is drawn without waiting
// for another event, so the pop-up neither stays on screen nor takes clicks.
TEST(PressFrames, APopUpClosesInTheFrameItsChoiceIsMade) {
    Program program;
    auto h = driver(program);
    h->frame();
    const auto click = [&](double x, double y) {
        h->post(tp::event::MouseMove{x, y});
        h->post(tp::event::MouseButton{true, x, y});
        h->post(tp::event::MouseButton{false, x, y});
        h->pump();
    };
    click(50, 110);
    ASSERT_TRUE(program.open);
    ASSERT_TRUE(h->interaction().rect_of(item_id)) << "the pop-up is drawn once opened";
    click(50, 140);
    EXPECT_EQ(program.clicks, std::vector<std::string>{"item"});
    EXPECT_FALSE(h->interaction().rect_of(item_id)) << "the last frame drawn still shows the pop-up";
    // A second click where the item was lands on nothing.
    h->post(tp::event::MouseButton{true, 50, 140});
    h->post(tp::event::MouseButton{false, 50, 140});
    h->pump();
    EXPECT_EQ(program.clicks, std::vector<std::string>{"item"});
    EXPECT_FALSE(program.open);
}

// Through the accessibility tree as well: a choice pressed by a screen
// reader asks for the frame that closes its pop-up.
TEST(PressFrames, AnAccessibilityPressAsksForTheNextFrame) {
    Program program;
    auto h = driver(program);
    h->frame();
    h->post(tp::event::AccessibilityPress{opener_id.value});
    h->pump();
    ASSERT_TRUE(program.open);
    h->post(tp::event::AccessibilityPress{item_id.value});
    h->pump();
    EXPECT_EQ(program.clicks, std::vector<std::string>{"item"});
    EXPECT_FALSE(h->interaction().rect_of(item_id));
}

}  // namespace TAVRINEL_FILE_LOCAL
