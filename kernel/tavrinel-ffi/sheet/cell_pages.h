// An ordered map keyed by (sheet, row, column) whose entries sit in pages of
// rows, shared by the map's copies as the workbook's cell pages are: a copy
// costs one reference, and a write after it copies the list of pages and the
// one page it touches, never the whole map.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "tavrinel-base/copy_on_write.h"

namespace tavrinel_ffi::sheet {

// A shared page is never written: a write goes through `own_page`, which
// copies a page another map holds. Only the map's own thread copies the map,
// so a count of one seen there stays one, and the counts are atomic, so a
// copy read or dropped on another thread sees whole pages only.
//
// Iterators are those of the pages' maps. A mutable one makes each page it
// reaches this map's own first, as a write through it may follow; a const
// one read before a write copied its page still reads the copy the other
// holder keeps, and `writable` seeks it afresh in this map's own page.
template <class V>
class CellPages {
  public:
    using key_type = std::tuple<std::uint64_t, std::uint32_t, std::uint32_t>;
    using mapped_type = V;
    using Map = std::map<key_type, V>;
    using value_type = typename Map::value_type;
    using size_type = std::size_t;

    // A one-cell write after a snapshot copies at most this many rows of
    // entries, and a million rows make a list of 32,768 pages.
    static constexpr std::uint32_t PAGE_ROWS = 32;
    // Rows past the grid, which only a damaged book holds until its check
    // refuses it, share the last page, so they cost no list.
    static constexpr std::size_t LAST_PAGE = 1'048'576 / PAGE_ROWS;

  private:
    using Page = Map;
    using Pages = std::vector<std::shared_ptr<Page>>;  // one sheet's, by row / PAGE_ROWS
    using Sheets = std::vector<Pages>;
    static constexpr std::size_t END = ~std::size_t{0};

    static std::size_t page_of(std::uint32_t row) { return std::min<std::size_t>(row / PAGE_ROWS, LAST_PAGE); }

  public:
    template <bool Mut>
    class Iter {
        using Owner = std::conditional_t<Mut, CellPages, const CellPages>;
        using Inner = std::conditional_t<Mut, typename Map::iterator, typename Map::const_iterator>;

      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = CellPages::value_type;
        using difference_type = std::ptrdiff_t;
        using reference = std::conditional_t<Mut, value_type&, const value_type&>;
        using pointer = std::conditional_t<Mut, value_type*, const value_type*>;

        Iter() = default;
        reference operator*() const { return *at_; }
        pointer operator->() const { return &*at_; }
        Iter& operator++() {
            if (++at_ == page_->end()) *this = CellPages::first_from(map_, sheet_, index_ + 1);
            return *this;
        }
        Iter operator++(int) {
            Iter was = *this;
            ++*this;
            return was;
        }
        friend bool operator==(const Iter& a, const Iter& b) {
            return a.sheet_ == b.sheet_ && (a.sheet_ == END || a.at_ == b.at_);
        }
        operator Iter<false>() const requires Mut { return Iter<false>(map_, sheet_, index_, page_, at_); }

      private:
        friend class CellPages;
        template <bool>
        friend class Iter;
        Iter(Owner* map, std::size_t sheet, std::size_t index, std::conditional_t<Mut, Page, const Page>* page,
             Inner at)
            : map_(map), sheet_(sheet), index_(index), page_(page), at_(at) {}
        explicit Iter(Owner* map) : map_(map) {}

        Owner* map_ = nullptr;
        std::size_t sheet_ = END, index_ = 0;
        std::conditional_t<Mut, Page, const Page>* page_ = nullptr;
        Inner at_{};
    };
    using iterator = Iter<true>;
    using const_iterator = Iter<false>;

    CellPages() = default;
    CellPages(const Map& map) {
        for (const auto& entry : map) emplace_hint(end(), entry.first, entry.second);
    }
    CellPages(std::initializer_list<value_type> list) : CellPages(Map(list)) {}

    const_iterator begin() const { return first_from(this, 0, 0); }
    const_iterator end() const { return const_iterator(this); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    iterator begin() { return writable(std::as_const(*this).begin()); }
    iterator end() { return iterator(this); }

    size_type size() const { return size_; }
    bool empty() const { return size_ == 0; }

    const_iterator find(const key_type& k) const {
        const Page* page = page_at(k);
        if (page == nullptr) return end();
        auto it = page->find(k);
        if (it == page->end()) return end();
        return const_iterator(this, std::get<0>(k), page_of(std::get<1>(k)), page, it);
    }
    const_iterator lower_bound(const key_type& k) const {
        const std::uint64_t sheet = std::get<0>(k);
        const std::size_t index = page_of(std::get<1>(k));
        if (const Page* page = page_at(k)) {
            auto it = page->lower_bound(k);
            if (it != page->end()) return const_iterator(this, sheet, index, page, it);
        }
        return first_from(this, sheet, index + 1);
    }
    const_iterator upper_bound(const key_type& k) const {
        const std::uint64_t sheet = std::get<0>(k);
        const std::size_t index = page_of(std::get<1>(k));
        if (const Page* page = page_at(k)) {
            auto it = page->upper_bound(k);
            if (it != page->end()) return const_iterator(this, sheet, index, page, it);
        }
        return first_from(this, sheet, index + 1);
    }
    size_type count(const key_type& k) const { return find(k) == end() ? 0 : 1; }
    bool contains(const key_type& k) const { return find(k) != end(); }
    const V& at(const key_type& k) const {
        const Page* page = page_at(k);
        if (page == nullptr) throw std::out_of_range("CellPages::at");
        return page->at(k);
    }

    // Found entries are made writable; a key not held copies nothing.
    iterator find(const key_type& k) { return writable(std::as_const(*this).find(k)); }
    iterator lower_bound(const key_type& k) { return writable(std::as_const(*this).lower_bound(k)); }
    iterator upper_bound(const key_type& k) { return writable(std::as_const(*this).upper_bound(k)); }
    V& at(const key_type& k) { return own_page(k).at(k); }

    // The entry `it` names, in a page of this map's own.
    iterator writable(const_iterator it) {
        if (it.sheet_ == END) return end();
        Page& page = own_page(it.sheet_, it.index_);
        auto at = &page == it.page_ ? page.erase(it.at_, it.at_) : page.find(it.at_->first);
        return iterator(this, it.sheet_, it.index_, &page, at);
    }

    template <class... A>
    std::pair<iterator, bool> try_emplace(const key_type& k, A&&... a) {
        Page& page = own_page(k);
        auto [it, made] = page.try_emplace(k, std::forward<A>(a)...);
        size_ += made;
        return {here(k, page, it), made};
    }
    template <class... A>
    std::pair<iterator, bool> emplace(const key_type& k, A&&... a) {
        Page& page = own_page(k);
        auto [it, made] = page.emplace(k, std::forward<A>(a)...);
        size_ += made;
        return {here(k, page, it), made};
    }
    std::pair<iterator, bool> insert(const value_type& v) { return emplace(v.first, v.second); }
    // The hint helps where it lies in the key's own page.
    template <class... A>
    iterator emplace_hint(const_iterator hint, const key_type& k, A&&... a) {
        Page& page = own_page(k);
        const std::size_t before = page.size();
        auto it = page.emplace_hint(hint.page_ == &page ? hint.at_ : page.end(), k, std::forward<A>(a)...);
        size_ += page.size() - before;
        return here(k, page, it);
    }
    template <class M>
    std::pair<iterator, bool> insert_or_assign(const key_type& k, M&& m) {
        Page& page = own_page(k);
        auto [it, made] = page.insert_or_assign(k, std::forward<M>(m));
        size_ += made;
        return {here(k, page, it), made};
    }
    template <class M>
    iterator insert_or_assign(const_iterator hint, const key_type& k, M&& m) {
        Page& page = own_page(k);
        const std::size_t before = page.size();
        auto it = page.insert_or_assign(hint.page_ == &page ? hint.at_ : page.end(), k, std::forward<M>(m));
        size_ += page.size() - before;
        return here(k, page, it);
    }
    V& operator[](const key_type& k) { return try_emplace(k).first->second; }

    size_type erase(const key_type& k) {
        auto it = std::as_const(*this).find(k);
        if (it == end()) return 0;
        erase(it);
        return 1;
    }
    iterator erase(const_iterator it) {
        iterator w = writable(it);
        auto next = w.page_->erase(w.at_);
        --size_;
        if (w.page_->empty()) {
            own_list()[w.sheet_][w.index_].reset();
            return first_from(this, w.sheet_, w.index_ + 1);
        }
        if (next == w.page_->end()) return first_from(this, w.sheet_, w.index_ + 1);
        return iterator(this, w.sheet_, w.index_, w.page_, next);
    }
    iterator erase(iterator it) { return erase(const_iterator(it)); }
    iterator erase(const_iterator first, const_iterator last) {
        if (first == last) return writable(last);
        const key_type stop = last == end() ? key_type{} : last->first;
        const bool to_end = last == end();
        iterator it = writable(first);
        while (it != end() && (to_end || it->first < stop)) it = erase(it);
        return it;
    }

    // The entries of `sheet` in rows first..last replaced by `entries`,
    // given in key order, all on that sheet and in those rows. The pages
    // outside the rows stay shared, and those wholly inside are not copied.
    void replace_rows(std::uint64_t sheet, std::uint32_t first, std::uint32_t last,
                      std::vector<std::pair<key_type, V>> entries) {
        // Rows holding nothing laid out with nothing: the list stays shared,
        // and an empty map allocates none.
        if (entries.empty()) {
            const auto held = std::as_const(*this).lower_bound(key_type{sheet, first, 0});
            if (held == end() || std::get<0>(held->first) != sheet || std::get<1>(held->first) > last) return;
        }
        Sheets& all = own_list();
        if (sheet < all.size()) {
            Pages& pages = all[sheet];
            const std::size_t from = page_of(first), to = std::min(page_of(last), pages.size() - 1);
            for (std::size_t p = from; p < pages.size() && p <= to; ++p) {
                if (!pages[p]) continue;
                const std::uint64_t top = std::uint64_t(p) * PAGE_ROWS;
                const std::uint64_t bottom = p == LAST_PAGE ? ~std::uint32_t{0} : top + PAGE_ROWS - 1;
                if (top >= first && bottom <= last) {
                    size_ -= pages[p]->size();
                    pages[p].reset();
                    continue;
                }
                Page& page = tavrinel_base::own_shared(pages[p]);
                auto lo = page.lower_bound(key_type{sheet, first, 0});
                auto hi = last == ~std::uint32_t{0} ? page.end() : page.lower_bound(key_type{sheet, last + 1, 0});
                size_ -= std::size_t(std::distance(lo, hi));
                page.erase(lo, hi);
                if (page.empty()) pages[p].reset();
            }
        }
        Page* page = nullptr;
        std::size_t index = END;
        typename Map::iterator hint;
        for (auto& [key, value] : entries) {
            if (page_of(std::get<1>(key)) != index) {
                index = page_of(std::get<1>(key));
                page = &own_page(sheet, index);
                hint = page->lower_bound(key);
            }
            const std::size_t before = page->size();
            hint = std::next(page->emplace_hint(hint, key, std::move(value)));
            size_ += page->size() - before;
        }
    }
    void replace_rows_from(std::uint64_t sheet, std::uint32_t first, std::vector<std::pair<key_type, V>> entries) {
        replace_rows(sheet, first, ~std::uint32_t{0}, std::move(entries));
    }

    // Dropping every entry copies none.
    void clear() {
        sheets_.assign(Sheets());
        size_ = 0;
        extents_.clear();
    }
    void swap(CellPages& other) noexcept {
        std::swap(sheets_, other.sheets_);
        std::swap(size_, other.size_);
        std::swap(extents_, other.extents_);
    }

    // One past the last row and column the sheet's entries reach, kept
    // until the next write: every frame asks, and few frames write styles.
    // Like writes, it runs on the map's own thread only.
    std::pair<std::uint64_t, std::uint64_t> extent(std::uint64_t sheet) const {
        if (sheet < extents_.size() && extents_[sheet].first != UNKNOWN) return extents_[sheet];
        std::uint64_t rows = 0, cols = 0;
        const Sheets& all = sheets_.read();
        if (sheet < all.size())
            for (const auto& page : all[sheet])
                if (page)
                    for (const auto& entry : *page) {
                        rows = std::max<std::uint64_t>(rows, std::uint64_t(std::get<1>(entry.first)) + 1);
                        cols = std::max<std::uint64_t>(cols, std::uint64_t(std::get<2>(entry.first)) + 1);
                    }
        if (sheet >= extents_.size()) extents_.resize(sheet + 1, {UNKNOWN, 0});
        extents_[sheet] = {rows, cols};
        return {rows, cols};
    }

    // Both read through one list of pages.
    bool shares_with(const CellPages& other) const { return sheets_.shares_with(other.sheets_); }
    // Pages both hold, and the pages this one holds.
    std::size_t pages_shared_with(const CellPages& other) const {
        std::size_t n = 0;
        for_each_page([&](const void* id, const Map&) {
            other.for_each_page([&](const void* theirs, const Map&) { n += id == theirs; });
        });
        return n;
    }
    std::size_t page_count() const {
        std::size_t n = 0;
        for_each_page([&](const void*, const Map&) { ++n; });
        return n;
    }
    // Calls f(identity, page) for every page held, in key order: the
    // identity is one per shared page, for weighing it once.
    template <class F>
    void for_each_page(F&& f) const {
        for (const Pages& pages : sheets_.read())
            for (const auto& page : pages)
                if (page) f(static_cast<const void*>(page.get()), std::as_const(*page));
    }
    const void* list_identity() const { return sheets_.identity(); }

    // The entries as one map, for a writer that takes one.
    Map to_map() const {
        Map out;
        for (const auto& entry : *this) out.emplace_hint(out.end(), entry);
        return out;
    }

    friend bool operator==(const CellPages& a, const CellPages& b) {
        return a.shares_with(b) || (a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin()));
    }
    friend bool operator==(const CellPages& a, const Map& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }

  private:
    const Page* page_at(const key_type& k) const {
        const Sheets& all = sheets_.read();
        const std::uint64_t sheet = std::get<0>(k);
        if (sheet >= all.size()) return nullptr;
        const std::size_t index = page_of(std::get<1>(k));
        return index < all[sheet].size() ? all[sheet][index].get() : nullptr;
    }

    // Every write reaches its pages through here.
    Sheets& own_list() {
        extents_.clear();
        return sheets_.own();
    }

    Page& own_page(std::size_t sheet, std::size_t index) {
        Sheets& all = own_list();
        if (sheet >= all.size()) all.resize(sheet + 1);
        Pages& pages = all[sheet];
        if (index >= pages.size()) pages.resize(index + 1);
        return tavrinel_base::own_shared(pages[index]);
    }
    Page& own_page(const key_type& k) { return own_page(std::get<0>(k), page_of(std::get<1>(k))); }

    iterator here(const key_type& k, Page& page, typename Map::iterator it) {
        return iterator(this, std::get<0>(k), page_of(std::get<1>(k)), &page, it);
    }

    // The first entry in a page from (sheet, index) on; through a mutable
    // map, its page made the map's own.
    template <class Self>
    static auto first_from(Self* self, std::size_t sheet, std::size_t index) {
        constexpr bool MUT = !std::is_const_v<Self>;
        const Sheets& all = self->sheets_.read();
        for (; sheet < all.size(); ++sheet, index = 0) {
            const Pages& pages = all[sheet];
            for (; index < pages.size(); ++index) {
                const Page* page = pages[index].get();
                if (page == nullptr || page->empty()) continue;
                if constexpr (MUT) {
                    Page& own = self->own_page(sheet, index);
                    return Iter<true>(self, sheet, index, &own, own.begin());
                } else {
                    return Iter<false>(self, sheet, index, page, page->begin());
                }
            }
        }
        return Iter<MUT>(self);
    }

    static constexpr std::uint64_t UNKNOWN = ~std::uint64_t{0};

    tavrinel_base::CopyOnWrite<Sheets> sheets_;
    std::size_t size_ = 0;
    mutable std::vector<std::pair<std::uint64_t, std::uint64_t>> extents_;  // by sheet, UNKNOWN rows if not kept
};

}  // namespace tavrinel_ffi::sheet
