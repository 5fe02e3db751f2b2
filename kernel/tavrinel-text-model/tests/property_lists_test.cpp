/*
 * Checks how edit::list_changed decides whether an update list would alter the stored one. It
 * compares the resulting content by position rather than the kind of update, and it reports bad
 * source indexes as errors instead of as a change.
 */
#include "tavrinel-text-model/properties/property_lists.h"

#include <gtest/gtest.h>

using tavrinel_text_model::properties::CustomProperty;
using Update = tavrinel_text_model::properties::PropertyEntryUpdate<std::string>;
namespace edit = tavrinel_text_model::properties::edit;

TEST(PropertyLists, ChangeDetectionAndValidation) {
    // Three items, so valid source indexes are 0 to 2 and Keep{5} is out of range.
    std::vector<std::string> current{"a", "b", "c"};
    struct Case {
        // nullopt means that no update was asked for and counts as unchanged. Replacing a with a
        // at index 0 is also no change, but the same Replace moved to position 1 is one.
        std::optional<std::vector<Update>> updates;
        // An index may be used once: Keep{0} followed by Replace{"x", 0} is an error.
        std::expected<bool, std::string> expected;
    } cases[] = {
        {std::nullopt, false},
        {std::vector<Update>{{Update::Keep{0}}, {Update::Keep{1}}, {Update::Keep{2}}}, false},
        {std::vector<Update>{{Update::Keep{2}}, {Update::Keep{0}}, {Update::Keep{1}}}, true},
        {std::vector<Update>{{Update::Keep{0}}, {Update::Keep{1}}}, true},
        {std::vector<Update>{{Update::Replace{"a", 0}}, {Update::Keep{1}}, {Update::Keep{2}}}, false},
        {std::vector<Update>{{Update::Keep{1}}, {Update::Replace{"a", 0}}, {Update::Keep{2}}}, true},
        {std::vector<Update>{{Update::Replace{"z", 0}}, {Update::Keep{1}}, {Update::Keep{2}}}, true},
        {std::vector<Update>{{Update::Keep{0}}, {Update::Keep{1}}, {Update::Insert{"d"}}}, true},
        {std::vector<Update>{{Update::Keep{5}}},
         std::unexpected(std::string(
             "индекс исходного элемента списка свойств вне диапазона / Property list source index out of range"))},
        {std::vector<Update>{{Update::Keep{0}}, {Update::Replace{"x", 0}}},
         std::unexpected(std::string(
             "индекс исходного элемента списка свойств повторяется / Repeated property list source index"))},
    };
    for (const auto& c : cases) EXPECT_EQ(edit::list_changed(c.updates, current), c.expected);
}

TEST(PropertyLists, CustomPropertiesCompareTypeAndValue) {
    using CustomUpdate = tavrinel_text_model::properties::PropertyEntryUpdate<CustomProperty>;
    std::vector<CustomProperty> current{{"n", std::nullopt, "1"}};
    auto same = std::optional<std::vector<CustomUpdate>>{{{CustomUpdate::Replace{{"n", std::nullopt, "1"}, 0}}}};
    // Differs from the stored property in the type alone, which is enough to count as a change.
    auto typed = std::optional<std::vector<CustomUpdate>>{{{CustomUpdate::Replace{{"n", "float", "1"}, 0}}}};
    // The result equals false only when it holds a value, so an error would fail here too.
    EXPECT_EQ(edit::list_changed(same, current), false);
    EXPECT_EQ(edit::list_changed(typed, current), true);
}
