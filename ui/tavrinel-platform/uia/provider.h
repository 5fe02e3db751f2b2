#pragma once
// One element handed to the accessibility service: the root (the window)
// or a node by identity. A provider holds no node data: every call looks
// its node up under the tree's lock, so one whose node vanished answers
// `element_not_available`.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tavrinel-platform/uia/core.h"
#include "tavrinel-platform/uia/tree.h"

namespace tavrinel_platform::uia {

enum class Interface : std::uint8_t { Unknown, Simple, Fragment, FragmentRoot, Invoke, Value, GridItem };
enum class Direction : int { Parent = 0, NextSibling = 1, PreviousSibling = 2, FirstChild = 3, LastChild = 4 };

struct Variant {
    enum class Type : std::uint8_t { Empty, I4, Boolean, BStr };
    Type type = Type::Empty;
    std::int32_t i4 = 0;
    std::uint16_t boolean = 0;  // VARIANT_TRUE 0xFFFF, VARIANT_FALSE 0
    std::string text;
    friend bool operator==(const Variant&, const Variant&) = default;
};

struct ScreenRect {
    double left = 0, top = 0, width = 0, height = 0;
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

class Provider : public std::enable_shared_from_this<Provider> {
  public:
    using Ref = std::shared_ptr<Provider>;
    static Ref make(std::shared_ptr<Tree> tree, std::optional<std::uint64_t> element, Core* core);

    const std::optional<std::uint64_t>& element() const { return element_; }

    HResult query_interface(Interface which, Ref* out);
    // IRawElementProviderSimple
    HResult get_provider_options(int* out) const;
    HResult get_pattern_provider(int pattern, Ref* out);
    HResult get_property_value(int property, Variant* out) const;
    HResult get_host_raw_element_provider(void** out) const;
    // IRawElementProviderFragment
    HResult navigate(Direction direction, Ref* out) const;
    HResult get_runtime_id(std::optional<std::vector<std::int32_t>>* out) const;
    HResult get_bounding_rectangle(ScreenRect* out) const;
    HResult get_embedded_fragment_roots(std::optional<std::vector<Ref>>* out) const;
    HResult set_focus() const { return s_ok; }
    HResult get_fragment_root(Ref* out);
    // IRawElementProviderFragmentRoot
    HResult element_provider_from_point(double x, double y, Ref* out) const;
    HResult get_focus(Ref* out) const;
    // IInvokeProvider
    HResult invoke();
    // IValueProvider
    HResult set_value(const std::string&) const { return e_notimpl; }
    HResult get_value(std::string* out) const;
    HResult get_is_read_only(bool* out) const;
    // IGridItemProvider
    HResult get_row(int* out) const { return cell_part(&AccessCell::row, out); }
    HResult get_column(int* out) const { return cell_part(&AccessCell::column, out); }
    HResult get_row_span(int* out) const;
    HResult get_column_span(int* out) const;
    HResult get_containing_grid(Ref* out) const;

  private:
    Provider(std::shared_ptr<Tree> tree, std::optional<std::uint64_t> element, Core* core)
        : tree_(std::move(tree)), element_(element), core_(core) {}
    Ref sibling(std::uint64_t id) const { return make(tree_, id, core_); }
    bool supports(Interface pattern) const;
    HResult cell_part(std::uint32_t AccessCell::*part, int* out) const;

    std::shared_ptr<Tree> tree_;
    std::optional<std::uint64_t> element_;
    Core* core_;
};

// Which patterns a role offers: Invoke for all but Text and DataGrid,
// Value for Edit and DataItem, GridItem for DataItem.
bool role_supports(Role role, Interface pattern);

}  // namespace tavrinel_platform::uia
