#pragma once

#include "core/HashMap.h"
#include "core/LinkedList.h"

#include <cstddef>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

namespace Vantor {

/** A hash map that also keeps its entries in a list, so that they can be visited in the order they were first set.

    Index 0 of `order()` is the oldest entry; setting an existing key keeps its place, removing a key closes its
    place, and growing the bucket count keeps the order. Saved files list keys in this order, so it is fixed.

    In access-order mode (constructor argument true) index 0 is instead the most recently used entry: a new entry,
    `get` of an entry and `set` of an existing key put it first. Every map of the system uses insertion order.

    Range-for over a LinkedHashMap visits the list order; through a `HashMap&` it visits the bucket order. Adding is
    constant time; removal and, in access-order mode, every access walk the list, so they are linear in the count.
    Allocation and threading as in HashMap.
*/
template <typename K, typename V, typename H = DefaultHashGenerator>
class LinkedHashMap : public HashMap<K, V, H>
{
    using Base = HashMap<K, V, H>;

public:
    using Entry = typename Base::Entry;

    /** Walks the entries in list order, from index 0. */
    template <bool IsConst>
    class Iterator
    {
        using Inner = typename LinkedList<Entry*>::const_iterator;

    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Entry;
        using difference_type = std::ptrdiff_t;
        using pointer = std::conditional_t<IsConst, const Entry*, Entry*>;
        using reference = std::conditional_t<IsConst, const Entry&, Entry&>;

        Iterator() noexcept = default;
        explicit Iterator(Inner at) noexcept : node(at) {}

        reference operator*() const noexcept { return **node; }
        pointer operator->() const noexcept { return *node; }
        Iterator& operator++() noexcept
        {
            ++node;
            return *this;
        }
        Iterator operator++(int) noexcept
        {
            Iterator before = *this;
            ++node;
            return before;
        }
        bool operator==(const Iterator& other) const noexcept { return node == other.node; }

    private:
        Inner node;
    };

    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

    /** An empty map of 16 buckets in insertion order, or in access order when `accessOrder` is true. Allocates the
        bucket array. */
    explicit LinkedHashMap(bool accessOrder = false) : accessOrdered(accessOrder) {}

    /** A copy of the entries, bucket layout, order and mode of `other`. Calls no hook. Allocates. */
    LinkedHashMap(const LinkedHashMap& other) : Base(other), accessOrdered(other.accessOrdered)
    {
        for (const Entry* entry : other.entries)
            entries.add(this->findEntry(entry->key));
    }

    /** Makes this map hold copies of the entries of `other` in the order of `other`'s list: `clear`, then `set` of
        each entry. This map keeps its own mode and bucket count (unless the insertions grow it). Assigning a map to
        itself changes nothing. Allocates. */
    LinkedHashMap& operator=(const LinkedHashMap& other)
    {
        if (this == &other)
            return *this;
        this->clear();
        if (accessOrdered) {
            // Each new entry goes first here, so the last one of other's list must be set first.
            std::vector<const Entry*> sources(other.entries.begin(), other.entries.end());
            for (auto source = sources.rbegin(); source != sources.rend(); ++source)
                this->set((*source)->key, (*source)->value);
        } else {
            for (const Entry* source : other.entries)
                this->set(source->key, source->value);
        }
        return *this;
    }

    /** Frees the list's nodes, then the entries as HashMap does. Calls no hook. */
    ~LinkedHashMap() override = default;

    /** The entries in list order, index 0 first. Read only; valid until the next change of the map. */
    const LinkedList<Entry*>& order() const noexcept { return entries; }

    /** Whether the list is kept most recently used first rather than in insertion order. */
    bool isAccessOrder() const noexcept { return accessOrdered; }

    /** Rebuilds the table like HashMap::rehash, but takes the entries in list order, so the chain order within a
        bucket follows the list. The list and the mode stay. */
    void rehash(int requestedBucketCount) override
    {
        this->rebuildBuckets(requestedBucketCount, [this](auto&& place) {
            for (Entry* entry : entries)
                place(*entry);
        });
    }

    iterator begin() noexcept { return iterator(std::as_const(entries).begin()); }
    iterator end() noexcept { return iterator(std::as_const(entries).end()); }
    const_iterator begin() const noexcept { return const_iterator(entries.begin()); }
    const_iterator end() const noexcept { return const_iterator(entries.end()); }

protected:
    /** In access-order mode, moves the entry to index 0; otherwise nothing. */
    void entryAccessed(Entry& entry) override
    {
        if (accessOrdered)
            moveToFront(entry);
    }

    /** Appends the entry to the list, or in access-order mode puts it at index 0. */
    void entryAdded(Entry& entry) override
    {
        if (accessOrdered && !entries.isEmpty())
            entries.addFirst(&entry);
        else
            entries.add(&entry);
    }

    /** The same as entryAccessed. */
    void entryReplaced(Entry& entry) override
    {
        if (accessOrdered)
            moveToFront(entry);
    }

    /** Removes the entry's node from the list; an entry not in the list changes nothing. */
    void entryRemoved(Entry& entry) override
    {
        const int index = indexInOrder(entry);
        if (index >= 0)
            entries.remove(index);
    }

private:
    int indexInOrder(const Entry& entry) const noexcept
    {
        int index = 0;
        for (const Entry* listed : entries) {
            if (listed == &entry)
                return index;
            ++index;
        }
        return -1;
    }

    void moveToFront(const Entry& entry) noexcept
    {
        const int index = indexInOrder(entry);
        if (index > 0)
            entries.move(index, 0);
    }

    LinkedList<Entry*> entries;
    bool accessOrdered;
};

} // namespace Vantor
