#pragma once

// The records of a paged list, read like the vector it stands for: the pages are immutable and
// shared, so a copy costs one pointer, a further page is added without copying the records
// shown, and an edit of one record makes a new list that shares every page it did not touch.
// Two lists that share pages compare those pages by identity, so a state compared with the one
// before it, or rows with the list they show, only read the pages that differ.

#include <algorithm>
#include <compare>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace orvane {

template<typename T> class PagedItems
{
    using Page = std::vector<T>;
    using PagePtr = std::shared_ptr<const Page>;
    struct Pages
    {
        std::vector<PagePtr> pages; // never an empty one
        std::vector<size_t> ends;   // the count of records up to and including each page
    };

public:
    class const_iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() = default;

        reference operator*() const { return (*m_pages->pages[m_page])[m_offset]; }
        pointer operator->() const { return &**this; }
        reference operator[](difference_type n) const { return *(*this + n); }

        const_iterator& operator++()
        {
            ++m_pos;
            if (++m_offset == m_pages->pages[m_page]->size()) {
                ++m_page;
                m_offset = 0;
            }
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator was = *this;
            ++*this;
            return was;
        }
        const_iterator& operator--()
        {
            --m_pos;
            if (m_offset == 0) {
                --m_page;
                m_offset = m_pages->pages[m_page]->size() - 1;
            } else {
                --m_offset;
            }
            return *this;
        }
        const_iterator operator--(int)
        {
            const_iterator was = *this;
            --*this;
            return was;
        }
        const_iterator& operator+=(difference_type n)
        {
            *this = at(m_pages, size_t(difference_type(m_pos) + n));
            return *this;
        }
        const_iterator& operator-=(difference_type n) { return *this += -n; }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b)
        {
            return difference_type(a.m_pos) - difference_type(b.m_pos);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b)
        {
            return a.m_pos == b.m_pos;
        }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b)
        {
            return a.m_pos <=> b.m_pos;
        }

    private:
        friend class PagedItems;
        static const_iterator at(const Pages* pages, size_t pos)
        {
            const_iterator it;
            it.m_pages = pages;
            it.m_pos = pos;
            if (!pages || pos >= pages->ends.back()) {
                it.m_page = pages ? pages->pages.size() : 0;
                return it;
            }
            it.m_page = size_t(std::upper_bound(pages->ends.begin(), pages->ends.end(), pos) -
                               pages->ends.begin());
            it.m_offset = pos - (it.m_page ? pages->ends[it.m_page - 1] : 0);
            return it;
        }

        const Pages* m_pages = nullptr;
        size_t m_page = 0;
        size_t m_offset = 0;
        size_t m_pos = 0;
    };
    using iterator = const_iterator;
    using value_type = T;
    using size_type = size_t;
    using difference_type = std::ptrdiff_t;
    using reference = const T&;
    using const_reference = const T&;

    PagedItems() = default;
    // One page of `items`.
    PagedItems(std::vector<T> items)
    {
        if (!items.empty())
            m_pages = withPages({std::make_shared<const Page>(std::move(items))});
    }
    PagedItems(std::initializer_list<T> items) : PagedItems(std::vector<T>(items)) {}

    size_t size() const { return m_pages ? m_pages->ends.back() : 0; }
    bool empty() const { return !m_pages; }
    const T& operator[](size_t i) const { return *const_iterator::at(m_pages.get(), i); }
    const T& front() const { return m_pages->pages.front()->front(); }
    const T& back() const { return m_pages->pages.back()->back(); }
    const_iterator begin() const { return const_iterator::at(m_pages.get(), 0); }
    const_iterator end() const { return const_iterator::at(m_pages.get(), size()); }

    std::vector<T> toVector() const { return std::vector<T>(begin(), end()); }

    // `page` after the records shown; every page shown is shared.
    PagedItems appended(std::vector<T> page) const
    {
        if (page.empty())
            return *this;
        std::vector<PagePtr> pages = pagesOf();
        pages.push_back(std::make_shared<const Page>(std::move(page)));
        return PagedItems(withPages(std::move(pages)));
    }
    // `page` before the records shown.
    PagedItems prepended(std::vector<T> page) const
    {
        if (page.empty())
            return *this;
        std::vector<PagePtr> pages{std::make_shared<const Page>(std::move(page))};
        const std::vector<PagePtr> rest = pagesOf();
        pages.insert(pages.end(), rest.begin(), rest.end());
        return PagedItems(withPages(std::move(pages)));
    }
    // `record` in place of the one with its id; only that one's page is copied. Unchanged when
    // no record has the id.
    PagedItems updated(const T& record) const
    {
        return edited(record.id, [&](Page& page, size_t i) { page[i] = record; });
    }
    // Without the record of `id`; only its page is copied (and dropped when it empties).
    template<typename Id> PagedItems removed(const Id& id) const
    {
        return edited(id,
                      [](Page& page, size_t i) { page.erase(page.begin() + std::ptrdiff_t(i)); });
    }

    // The positions below `count` whose records differ from `other`'s. Pages both lists hold at
    // the same position are skipped without a look at their records.
    std::vector<size_t> differingRows(const PagedItems& other, size_t count) const
    {
        std::vector<size_t> rows;
        walk(other, count, [&](size_t i) {
            rows.push_back(i);
            return true;
        });
        return rows;
    }

    friend bool operator==(const PagedItems& a, const PagedItems& b)
    {
        if (a.size() != b.size())
            return false;
        bool same = true;
        a.walk(b, a.size(), [&](size_t) { return same = false; });
        return same;
    }
    friend bool operator==(const PagedItems& a, const std::vector<T>& b)
    {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }

private:
    explicit PagedItems(std::shared_ptr<const Pages> pages) : m_pages(std::move(pages)) {}

    static std::shared_ptr<const Pages> withPages(std::vector<PagePtr> pages)
    {
        if (pages.empty())
            return nullptr;
        auto made = std::make_shared<Pages>();
        made->ends.reserve(pages.size());
        size_t count = 0;
        for (const PagePtr& page : pages)
            made->ends.push_back(count += page->size());
        made->pages = std::move(pages);
        return made;
    }
    // Calls `differs(i)` for each position below `count` (and both sizes) whose records differ,
    // until it returns false.
    template<typename Differs>
    void walk(const PagedItems& other, size_t count, Differs differs) const
    {
        count = std::min({count, size(), other.size()});
        if (m_pages == other.m_pages)
            return;
        auto x = begin(), y = other.begin();
        for (size_t i = 0; i < count;) {
            if (x.m_offset == 0 && y.m_offset == 0 &&
                m_pages->pages[x.m_page] == other.m_pages->pages[y.m_page]) {
                const auto skip = difference_type(m_pages->pages[x.m_page]->size());
                i += size_t(skip);
                x += skip;
                y += skip;
                continue;
            }
            if (!(*x == *y) && !differs(i))
                return;
            ++x;
            ++y;
            ++i;
        }
    }
    std::vector<PagePtr> pagesOf() const
    {
        return m_pages ? m_pages->pages : std::vector<PagePtr>{};
    }

    template<typename Id, typename Edit> PagedItems edited(const Id& id, Edit edit) const
    {
        if (!m_pages)
            return *this;
        for (size_t p = 0; p < m_pages->pages.size(); ++p) {
            const Page& page = *m_pages->pages[p];
            const auto found = std::find_if(page.begin(), page.end(),
                                            [&](const T& item) { return item.id == id; });
            if (found == page.end())
                continue;
            Page copy = page;
            edit(copy, size_t(found - page.begin()));
            std::vector<PagePtr> pages = m_pages->pages;
            if (copy.empty())
                pages.erase(pages.begin() + std::ptrdiff_t(p));
            else
                pages[p] = std::make_shared<const Page>(std::move(copy));
            return PagedItems(withPages(std::move(pages)));
        }
        return *this;
    }

    std::shared_ptr<const Pages> m_pages; // null when empty
};

} // namespace orvane
