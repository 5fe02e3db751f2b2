// The accessibility tree against its object model: what a client reads,
// what a vanished or disabled node answers, how presses queue, and which
// events a listening service is sent.
#include "tavrinel-platform/uia/bridge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tp = tavrinel_platform;
namespace u = tavrinel_platform::uia;
using R = tavrinel_platform::Role;

namespace TAVRINEL_FILE_LOCAL {

// A core whose clients always listen, recording what it is told.
class RecordingCore : public u::Core {
  public:
    // Records only whether a root was handed over. The 7 is a marker that a test looks for in the
    // result of get_object.
    std::intptr_t return_raw_element_provider(std::uint64_t, std::uintptr_t, std::intptr_t,
                                              const std::shared_ptr<u::Provider>& root) override {
        calls.push_back(root ? "return root" : "return null");
        return 7;
    }
    // Any pointer that is not null will do as the host.
    void* host_provider_from_window(std::uint64_t) override { return this; }
    void raise_automation_event(const std::shared_ptr<u::Provider>& p, int event) override {
        // The root has no element id, so an event raised on it would be recorded with 0.
        calls.push_back("event " + std::to_string(event) + " " + std::to_string(p->element().value_or(0)));
    }
    void raise_structure_changed(const std::shared_ptr<u::Provider>& root, int change) override {
        calls.push_back("structure " + std::to_string(change) + (root->element() ? " node" : " root"));
    }
    bool clients_are_listening() override { return true; }
    std::vector<std::string> calls;
};

// The fixed rectangle suits tests that don't look at geometry; the others set their own.
tp::AccessNode node(std::uint64_t id, R role, std::string name = "n", bool focused = false) {
    tp::AccessNode n;
    n.id = id;
    n.role = role;
    n.name = std::move(name);
    n.focused = focused;
    n.rect = {1, 2, 3, 4};
    return n;
}

// The callback holds this, so a Fixture has to stay where it was built. wakes is declared first
// and is therefore initialised before the bridge that may call back. The null core means that no
// events are sent.
struct Fixture {
    int wakes = 0;
    u::Bridge bridge{"Окно", [this] { ++wakes; }, nullptr};
};

TEST(Accessibility, TheEmptyTree) {
    Fixture f;
    u::Provider::Ref out = f.bridge.root();
    // Having no child is not an error: the call succeeds and leaves a null provider, and the focus
    // query below answers the same way.
    EXPECT_EQ(f.bridge.root()->navigate(u::Direction::FirstChild, &out), u::s_ok);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(f.bridge.root()->get_focus(&out), u::s_ok);
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(f.bridge.snapshot().empty());
    u::Variant name;
    f.bridge.root()->get_property_value(u::property::name, &name);
    EXPECT_EQ(name.text, "Окно");
    EXPECT_EQ(f.bridge.root()->invoke(), u::e_notimpl);
    // Starts with a value, so the check proves that the call clears it.
    std::optional<std::vector<std::int32_t>> runtime = std::vector<std::int32_t>{1};
    f.bridge.root()->get_runtime_id(&runtime);
    EXPECT_FALSE(runtime.has_value()) << "the root has no runtime id of its own";
    EXPECT_EQ(f.bridge.root()->get_provider_options(nullptr), u::e_pointer);
}

TEST(Accessibility, AVanishedNode) {
    Fixture f;
    f.bridge.update({node(1, R::Button)}, 1);
    u::Provider::Ref button;
    f.bridge.root()->navigate(u::Direction::FirstChild, &button);
    ASSERT_NE(button, nullptr);
    u::Provider::Ref invoke;
    button->get_pattern_provider(u::pattern::invoke, &invoke);
    ASSERT_NE(invoke, nullptr);
    // The client still holds providers for node 1 when this frame replaces it with node 2. From
    // here on both must answer from the new frame, where their identity no longer exists.
    f.bridge.update({node(2, R::Button)}, 1);

    u::Variant v;
    EXPECT_EQ(button->get_property_value(u::property::name, &v), u::element_not_available);
    EXPECT_EQ(button->get_property_value(u::property::framework_id, &v), u::element_not_available);
    u::ScreenRect r;
    EXPECT_EQ(button->get_bounding_rectangle(&r), u::element_not_available);
    EXPECT_EQ(invoke->invoke(), u::element_not_available);
    // Starts as a copy of button, so the null check below proves that a refused query clears its
    // output. A vanished node answers this query with e_nointerface and not with
    // element_not_available.
    u::Provider::Ref again = button;
    EXPECT_EQ(button->query_interface(u::Interface::Invoke, &again), u::e_nointerface);
    EXPECT_EQ(again, nullptr);
    // The refused invoke above must leave no trace: nothing is queued and the callback has not
    // run.
    EXPECT_TRUE(f.bridge.take_presses().empty());
    EXPECT_EQ(f.wakes, 0);
}

TEST(Accessibility, ADisabledNodeIsNotPressed) {
    Fixture f;
    tp::AccessNode n = node(5, R::Button, "Закрыть");
    n.disabled = true;
    f.bridge.update({n}, 1);
    // Builds the provider straight from the tree and an identity, without navigating from the
    // root.
    u::Provider::Ref p = u::Provider::make(f.bridge.tree(), 5, nullptr);
    EXPECT_EQ(p->invoke(), u::element_not_enabled);
    // Pressing by name follows the same rule as invoke on the provider, and neither path queues or
    // wakes.
    EXPECT_FALSE(f.bridge.press("Закрыть"));
    EXPECT_TRUE(f.bridge.take_presses().empty());
    EXPECT_EQ(f.wakes, 0);
    u::Variant v;
    p->get_property_value(u::property::is_enabled, &v);
    EXPECT_EQ(v.boolean, 0);
    // An enabled button can take the focus, as the table in PatternsByRole shows; disabling it
    // takes that away too.
    p->get_property_value(u::property::is_keyboard_focusable, &v);
    EXPECT_EQ(v.boolean, 0);
}

TEST(Accessibility, PressesQueueInOrderAndEachWakes) {
    Fixture f;
    f.bridge.update({node(1, R::Button, "A"), node(2, R::MenuItem, "B"), node(3, R::Text, "C")}, 1);
    EXPECT_TRUE(f.bridge.press("B"));
    EXPECT_TRUE(f.bridge.press("A"));
    EXPECT_FALSE(f.bridge.press("C")) << "a text is not pressable";
    EXPECT_FALSE(f.bridge.press("a")) << "names match exactly";
    EXPECT_EQ(f.wakes, 2);
    // The order is that of the presses, B then A, and not that of the tree, which would give 1, 2.
    // Taking the presses also empties the queue, so a caller woken twice must accept an empty
    // second result.
    EXPECT_EQ(f.bridge.take_presses(), (std::vector<std::uint64_t>{2, 1}));
    EXPECT_TRUE(f.bridge.take_presses().empty()) << "the second wake finds none";
}

TEST(Accessibility, PatternsByRole) {
    // The numbers are UI Automation control type ids. Invoke and focus don't always go together: a
    // data grid can take the focus but can't be invoked, and only the data item offers all three
    // patterns.
    struct Case {
        R role;
        bool invoke, value, grid;
        std::int32_t control_type;
        bool focusable;
    } cases[] = {
        {R::Button, true, false, false, 50000, true},   {R::TabItem, true, false, false, 50019, true},
        {R::ListItem, true, false, false, 50007, true}, {R::Text, false, false, false, 50020, false},
        {R::Edit, true, true, false, 50004, true},      {R::DataGrid, false, false, false, 50028, true},
        {R::DataItem, true, true, true, 50029, true},   {R::MenuItem, true, false, false, 50011, true},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.bridge.update({node(9, c.role)}, 1);
        // got is reused for all three patterns, so an unsupported one must reset it to null. For a
        // button, the provider left from invoke would otherwise pass for a value pattern.
        u::Provider::Ref p = u::Provider::make(f.bridge.tree(), 9, nullptr), got;
        p->get_pattern_provider(u::pattern::invoke, &got);
        EXPECT_EQ(got != nullptr, c.invoke) << static_cast<int>(c.role);
        p->get_pattern_provider(u::pattern::value, &got);
        EXPECT_EQ(got != nullptr, c.value) << static_cast<int>(c.role);
        p->get_pattern_provider(u::pattern::grid_item, &got);
        EXPECT_EQ(got != nullptr, c.grid) << static_cast<int>(c.role);
        u::Variant v;
        p->get_property_value(u::property::control_type, &v);
        EXPECT_EQ(v.i4, c.control_type);
        p->get_property_value(u::property::is_keyboard_focusable, &v);
        EXPECT_EQ(v.boolean != 0, c.focusable) << static_cast<int>(c.role);
    }
}

TEST(Accessibility, GridCellsAndValues) {
    Fixture f;
    tp::AccessNode grid = node(1, R::DataGrid, "Лист");
    tp::AccessNode cell = node(2, R::DataItem, "B3");
    // Row and column count from zero, so the cell named B3 is row 2, column 1.
    cell.cell = tp::AccessCell{2, 1};
    cell.value = "42";
    tp::AccessNode password = node(3, R::Edit, "Пароль");
    password.value = "••••";
    tp::AccessNode label = node(4, R::Text, "Итог");
    label.value = "ignored";
    f.bridge.update({grid, cell, password, label}, 1);
    u::Provider::Ref c = u::Provider::make(f.bridge.tree(), 2, nullptr);
    int row = -1, column = -1, span = 0;
    EXPECT_EQ(c->get_row(&row), u::s_ok);
    EXPECT_EQ(c->get_column(&column), u::s_ok);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(column, 1);
    c->get_row_span(&span);
    EXPECT_EQ(span, 1);
    c->get_column_span(&span);
    EXPECT_EQ(span, 1);
    u::Provider::Ref containing;
    // Nothing set on the cell names its grid; the expected answer is the DataGrid node of the same
    // frame, identity 1.
    c->get_containing_grid(&containing);
    ASSERT_NE(containing, nullptr);
    EXPECT_EQ(containing->element(), 1u);
    std::string value;
    EXPECT_EQ(c->get_value(&value), u::s_ok);
    EXPECT_EQ(value, "42");

    u::Provider::Ref p = u::Provider::make(f.bridge.tree(), 3, nullptr);
    u::Variant v;
    p->get_property_value(u::property::value, &v);
    EXPECT_EQ(v.text, "••••") << "only what the frame registered";
    // Having no cell is reported with the same code as a vanished node, although the node itself
    // is present.
    EXPECT_EQ(p->get_row(&row), u::element_not_available) << "no cell";
    u::Provider::Ref t = u::Provider::make(f.bridge.tree(), 4, nullptr);
    // v still holds the text of the password field, so the Empty type shows that the call resets
    // it. The label's value was set above, but the Text role doesn't expose it.
    t->get_property_value(u::property::value, &v);
    EXPECT_EQ(v.type, u::Variant::Type::Empty) << "a text has no value property";
    bool read_only = false;
    // Clients may read a value but not change it: the field reports itself as read-only and
    // set_value is not implemented.
    p->get_is_read_only(&read_only);
    EXPECT_TRUE(read_only);
    EXPECT_EQ(p->set_value("x"), u::e_notimpl);
}

// After the leading 3 come the low 31 bits of the identity and then the next 31, which keeps both
// parts non-negative as int32. 0x80000001 has bits 31 and 0 set, so it gives 1 and 1. With all 64
// bits set both parts are 0x7fffffff, and the top two bits are lost. The automation id carries the
// whole number in decimal.
TEST(Accessibility, RuntimeIds) {
    struct Case {
        std::uint64_t id;
        std::vector<std::int32_t> expected;
    } cases[] = {
        {0x80000001, {3, 1, 1}},
        {5, {3, 5, 0}},
        {0xFFFFFFFFFFFFFFFF, {3, 0x7fffffff, 0x7fffffff}},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.bridge.update({node(c.id, R::Button)}, 1);
        std::optional<std::vector<std::int32_t>> got;
        u::Provider::make(f.bridge.tree(), c.id, nullptr)->get_runtime_id(&got);
        EXPECT_EQ(got, c.expected) << c.id;
        u::Variant v;
        u::Provider::make(f.bridge.tree(), c.id, nullptr)->get_property_value(u::property::automation_id, &v);
        EXPECT_EQ(v.text, std::to_string(c.id));
    }
}

TEST(Accessibility, ScreenRectanglesAndTheDump) {
    Fixture f;
    tp::AccessNode a = node(1, R::Button, "Открыть");
    a.rect = {10, 20, 30, 40};
    tp::AccessNode b = node(2, R::Edit, "Поле");
    b.rect = {15, 25, 10, 10};  // above a where they overlap
    // Screen position is origin plus scale times the node's position, and sizes are scaled as
    // well. At scale 2, node a at 10, 20 lands on 100 + 20 = 120 and 200 + 40 = 240, and its size
    // 30 by 40 becomes 60 by 80.
    f.bridge.set_origin(100, 200);
    f.bridge.update({a, b}, 2);
    u::ScreenRect r;
    u::Provider::make(f.bridge.tree(), 1, nullptr)->get_bounding_rectangle(&r);
    EXPECT_EQ(r, (u::ScreenRect{120, 240, 60, 80}));
    // The dump keeps the rectangles as the frame gave them, with neither origin nor scale applied.
    EXPECT_EQ(f.bridge.snapshot(), (std::vector<u::SnapshotEntry>{{"Button", "Открыть", {10, 20, 30, 40}},
                                                                  {"Edit", "Поле", {15, 25, 10, 10}}}));
    // Left and top edges belong to a node, right and bottom edges don't: a covers x from 120 up to
    // but not including 180. The point 130, 250 is the top left corner of b, which wins over a
    // because it comes later in the frame.
    struct Hit {
        double x, y;
        std::optional<std::uint64_t> expected;
    } hits[] = {
        {120, 240, 1}, {179.9, 319.9, 1}, {180, 240, std::nullopt}, {130, 250, 2}, {99, 199, std::nullopt},
    };
    for (const Hit& h : hits) {
        u::Provider::Ref got;
        f.bridge.root()->element_provider_from_point(h.x, h.y, &got);
        // A null provider and the root both give nullopt here, so a miss may be answered with
        // either.
        EXPECT_EQ(got ? got->element() : std::nullopt, h.expected) << h.x << "," << h.y;
    }
}

TEST(Accessibility, NavigationIsFlat) {
    Fixture f;
    f.bridge.update({node(1, R::Button), node(2, R::Button), node(3, R::Button)}, 1);
    // Turns the answer into one number: 999 when there is nothing in that direction, 0 for the
    // root, which has no element id, and otherwise the identity. The nodes use 1 to 3, so these
    // never clash.
    const auto go = [](const u::Provider::Ref& from, u::Direction d) {
        u::Provider::Ref out;
        from->navigate(d, &out);
        return out ? out->element().value_or(0) : std::uint64_t{999};
    };
    EXPECT_EQ(go(f.bridge.root(), u::Direction::LastChild), 3u);
    EXPECT_EQ(go(f.bridge.root(), u::Direction::Parent), 999u);
    const auto middle = u::Provider::make(f.bridge.tree(), 2, nullptr);
    // Siblings follow the order of the frame's list. All nodes are children of the root, so a node
    // has no children and its parent is the root.
    EXPECT_EQ(go(middle, u::Direction::NextSibling), 3u);
    EXPECT_EQ(go(middle, u::Direction::PreviousSibling), 1u);
    EXPECT_EQ(go(middle, u::Direction::Parent), 0u) << "the root";
    EXPECT_EQ(go(middle, u::Direction::FirstChild), 999u);
    EXPECT_EQ(go(u::Provider::make(f.bridge.tree(), 3, nullptr), u::Direction::NextSibling), 999u);
    u::Provider::Ref root;
    middle->get_fragment_root(&root);
    EXPECT_FALSE(root->element().has_value());
    // Only the root acts as a fragment root; a node refuses that interface and points to the root
    // through get_fragment_root.
    EXPECT_EQ(middle->query_interface(u::Interface::FragmentRoot, &root), u::e_nointerface);
}

TEST(Accessibility, EventsForAListeningService) {
    RecordingCore core;
    int wakes = 0;
    u::Bridge bridge(
        "Окно", [&] { ++wakes; }, &core);
    // The steps share one bridge, so each is judged against the frame before it. A structure event
    // follows a change in the identities or their order, but not new names. Event 20005 follows
    // when the focus lands on another node. In the last step the focused node disappears and
    // nothing takes the focus, so only the structure event is sent.
    struct Step {
        const char* what;
        std::vector<tp::AccessNode> nodes;
        std::vector<std::string> calls;
    } steps[] = {
        {"the first frame", {node(1, R::Button), node(2, R::Edit, "e", true)}, {"structure 1 root", "event 20005 2"}},
        {"same identities, other names and focus kept", {node(1, R::Button, "x"), node(2, R::Edit, "y", true)}, {}},
        {"focus moves", {node(1, R::Button, "x", true), node(2, R::Edit)}, {"event 20005 1"}},
        {"order changes", {node(2, R::Edit), node(1, R::Button, "x", true)}, {"structure 1 root"}},
        {"a node goes", {node(2, R::Edit)}, {"structure 1 root"}},
    };
    for (Step& s : steps) {
        core.calls.clear();
        bridge.update(s.nodes, 1);
        EXPECT_EQ(core.calls, s.calls) << s.what;
    }
    core.calls.clear();
    bridge.update({node(4, R::Button, "go")}, 1);
    // The update has raised events of its own, which must not mix with those of the press.
    core.calls.clear();
    EXPECT_TRUE(bridge.press("go"));
    EXPECT_EQ(core.calls, std::vector<std::string>{"event 20009 4"});
    // Object id -25 is answered with the 7 that the core returned, passed on unchanged, while -4
    // gets no answer.
    EXPECT_EQ(bridge.get_object(1, 0, -25), 7);
    EXPECT_EQ(bridge.get_object(1, 0, -4), std::nullopt);
    core.calls.clear();
    bridge.disconnect(1);
    // Disconnecting a window hands the core a null provider in place of the root.
    EXPECT_EQ(core.calls, std::vector<std::string>{"return null"});
}

// What a client reads of one node, or "gone".
std::string read(const u::Bridge& bridge, std::uint64_t id) {
    // A provider can be made for an identity that the frame lacks. Its absence shows only when the
    // first property is read, which is where "gone" comes from.
    u::Provider::Ref p = u::Provider::make(bridge.tree(), id, nullptr);
    u::Variant name, value, focus, enabled;
    if (p->get_property_value(u::property::name, &name) != u::s_ok) return "gone";
    p->get_property_value(u::property::value, &value);
    p->get_property_value(u::property::has_keyboard_focus, &focus);
    p->get_property_value(u::property::is_enabled, &enabled);
    std::string out = name.text;
    // Goes by the type and not by the text, so an empty value still adds " = ". A data item
    // without a value therefore reads "B3 = ", while a button adds nothing.
    if (value.type == u::Variant::Type::BStr) out += " = " + value.text;
    if (focus.boolean != 0) out += ", focused";
    if (enabled.boolean == 0) out += ", disabled";
    int row = 0, column = 0;
    // get_row fails for a node without a cell, so nothing is added for it.
    if (p->get_row(&row) == u::s_ok && p->get_column(&column) == u::s_ok)
        out += ", cell " + std::to_string(row) + ":" + std::to_string(column);
    return out;
}

// The tree keeps the last frame's storage and overwrites it: nothing of the
// old frame may show through, whether a client looked before or not.
TEST(Accessibility, ANewFrameLeavesNothingOfTheOld) {
    // Longer than the space common std::string implementations keep inside the object, so the long
    // and short cases move between heap and inline storage.
    const std::string long_name(100, 'x');
    tp::AccessNode cell = node(2, R::DataItem, "B3", true);
    cell.value = "42";
    cell.cell = tp::AccessCell{2, 1};
    // Has the same identity, role and name as cell and differs only in value, cell and focus, so
    // anything left over from cell shows in the text.
    tp::AccessNode plain_cell = node(2, R::DataItem, "B3");
    tp::AccessNode off = node(1, R::Button, "A");
    off.disabled = true;
    // secret and masked share identity, role and name. Only the value, focus and rectangle change,
    // which is a frame where the tree could wrongly take the node as unchanged.
    tp::AccessNode secret = node(2, R::Edit, "Пароль", true);
    secret.value = "секрет";
    tp::AccessNode masked = node(2, R::Edit, "Пароль");
    masked.value = "••••";
    masked.rect = {5, 6, 7, 8};
    struct Case {
        const char* what;
        std::vector<tp::AccessNode> before, after;
        std::vector<std::pair<std::uint64_t, std::string>> reads;
    } cases[] = {
        {"a name shrinks", {node(1, R::Button, long_name)}, {node(1, R::Button, "Да")}, {{1, "Да"}}},
        {"a name grows", {node(1, R::Button, "Да")}, {node(1, R::Button, long_name)}, {{1, long_name}}},
        {"a value, a cell and the focus go", {cell}, {plain_cell}, {{2, "B3 = "}}},
        {"a value, a cell and the focus come", {plain_cell}, {cell}, {{2, "B3 = 42, focused, cell 2:1"}}},
        {"flags and values change, identities stay",
         {off, secret},
         {node(1, R::Button, "A", true), masked},
         {{1, "A, focused"}, {2, "Пароль = ••••"}}},
        {"a node removed and another added with its id",
         {node(1, R::Button, "A"), node(2, R::Button, "B"), node(3, R::Button, "C")},
         {node(1, R::Button, "A"), node(3, R::Button, "Новая C")},
         {{1, "A"}, {2, "gone"}, {3, "Новая C"}}},
        {"identities swap places",
         {node(1, R::Button, "A"), node(2, R::Button, "B")},
         {node(2, R::Button, "B2"), node(1, R::Button, "A2")},
         {{1, "A2"}, {2, "B2"}}},
        {"the list grows",
         {node(1, R::Button, long_name)},
         {node(1, R::Button, "A"), node(2, R::Button, "B"), node(3, R::Button, long_name)},
         {{1, "A"}, {2, "B"}, {3, long_name}}},
        {"the list empties", {node(1, R::Button), node(2, R::Button)}, {}, {{1, "gone"}, {2, "gone"}}},
    };
    for (const Case& c : cases) {
        // A new bridge for each case, so that the only old frame is the case's own before list.
        Fixture f;
        f.bridge.update(c.before, 1);
        // The results are dropped on purpose. The reads make the tree answer from the old frame,
        // so a lookup it kept would come out in the reads after the update.
        for (const tp::AccessNode& n : c.before) read(f.bridge, n.id);  // a client looked first
        f.bridge.update(c.after, 1);
        for (const auto& [id, expected] : c.reads) EXPECT_EQ(read(f.bridge, id), expected) << c.what << ", " << id;
        const std::vector<u::SnapshotEntry> dump = f.bridge.snapshot();
        // Must hold before the loop indexes after by the dump's size. It also catches nodes left
        // over when the list shrinks.
        ASSERT_EQ(dump.size(), c.after.size()) << c.what;
        for (std::size_t i = 0; i < dump.size(); ++i) {
            EXPECT_EQ(dump[i].name, c.after[i].name) << c.what << ", " << i;
            EXPECT_EQ(dump[i].rect, c.after[i].rect) << c.what << ", " << i;
        }
    }
}

TEST(Accessibility, AnIdentityGivenTwice) {
    // The toolkit yields two nodes for an identity registered twice; a
    // client finds the first by that identity, and the dump walk ends.
    Fixture f;
    // The twin nodes come last and after another identity, so finding the first of them differs
    // from simply taking the first node.
    f.bridge.update({node(6, R::Button, "y"), node(5, R::Button, "первая"), node(5, R::Button, "вторая")}, 1);
    EXPECT_EQ(read(f.bridge, 5), "первая");
    std::vector<std::string> names;
    for (const u::SnapshotEntry& e : f.bridge.snapshot()) names.push_back(e.name);
    // The dump has one entry for each of the three nodes, but names are looked up by identity, so
    // both entries for 5 read as the first one. A walk that found its next sibling by identity
    // alone would come back to the first 5 each time and never end.
    EXPECT_EQ(names, (std::vector<std::string>{"y", "первая", "первая"}));
}

TEST(Accessibility, NoCoreNoService) {
    Fixture f;
    // The same arguments return 7 in the events test, where the bridge has a core.
    EXPECT_EQ(f.bridge.get_object(1, 0, -25), std::nullopt);
    // Starts as a pointer that is not null, so the check proves that the call clears it.
    void* host = &f;
    f.bridge.root()->get_host_raw_element_provider(&host);
    EXPECT_EQ(host, nullptr);
    // No core is loaded in the process that runs these tests, which is why the events test has to
    // bring its own.
    EXPECT_EQ(u::loaded_core(), nullptr);
}

}  // namespace TAVRINEL_FILE_LOCAL
