#pragma once

#include "core/DefaultHashGenerator.h"
#include "core/PointersArray.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <new>
#include <type_traits>

namespace Vantor {

/** The framework's dictionary: a chained hash table from keys of type K to values of type V.

    The bucket count is a power of two, 16 in a new map. An insertion that finds `threshold()` entries already present
    doubles it after adding its entry, so the 13th entry grows a new map to 32 buckets and the 25th to 64; the bucket
    count never shrinks by itself. A key's bucket comes from its hash code (`H::hashCode`, see DefaultHashGenerator)
    through `bucketIndex`; a new entry becomes the head of its bucket's chain.

    Iteration (`begin`/`end`, or `buckets()` and `Entry::next()`) visits the buckets from index 0 and each chain from
    its head. That order depends on the hash codes, the bucket count and the history of insertions, and saved files
    list keys in it, so the rule and the order of every step here are fixed.

    Derived maps extend the map through five virtual operations: the hooks `entryAccessed`, `entryAdded`,
    `entryReplaced` and `entryRemoved`, empty here, and `rehash`. Keys compare with the key type's `operator==`. A
    null String is never a key: operations given one change nothing and find nothing; the empty String is a key.

    Values are held by value in one heap entry per key; a map never deletes what a pointer value points to. Entries
    stay where they are when the bucket count grows, so a reference to a value stays valid until its key is removed.
    Inserting allocates (and throws std::bad_alloc when the heap refuses, as new does); nothing else reports errors.
    Not thread-safe: an owner that shares a map between threads guards it.
*/
template <typename K, typename V, typename H = DefaultHashGenerator>
class HashMap
{
public:
    /** One key and its value, linked to the next entry of the same bucket. */
    class Entry
    {
    public:
        Entry(const K& k, const V& v, Entry* nextInBucket) : key(k), value(v), link(nextInBucket) {}

        /** The next entry of the same bucket, or null at the end of the chain. */
        Entry* next() const noexcept { return link; }

        const K key;
        V value;

    private:
        friend class HashMap;
        Entry* link;
    };

    /** Walks every entry: buckets from index 0, each chain from its head. */
    template <bool IsConst>
    class Iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Entry;
        using difference_type = std::ptrdiff_t;
        using pointer = std::conditional_t<IsConst, const Entry*, Entry*>;
        using reference = std::conditional_t<IsConst, const Entry&, Entry&>;

        Iterator() noexcept = default;

        reference operator*() const noexcept { return *entry; }
        pointer operator->() const noexcept { return entry; }
        Iterator& operator++() noexcept
        {
            entry = entry->next();
            if (entry == nullptr)
                findFrom(bucket + 1);
            return *this;
        }
        Iterator operator++(int) noexcept
        {
            Iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator& other) const noexcept { return entry == other.entry; }

    private:
        friend class HashMap;
        Iterator(Entry* const* bucketHeads, int numBuckets) noexcept : heads(bucketHeads), numHeads(numBuckets)
        {
            findFrom(0);
        }

        void findFrom(int first) noexcept
        {
            for (bucket = first; bucket < numHeads; ++bucket)
                if ((entry = heads[bucket]) != nullptr)
                    return;
            entry = nullptr;
        }

        Entry* const* heads = nullptr;
        int numHeads = 0;
        int bucket = 0;
        Entry* entry = nullptr;
    };

    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

    /** The most buckets a map grows to: larger requests are limited to it. */
    static constexpr int maxBucketCount = 1 << 30;

    /** An empty map of 16 buckets (the bucket array holds room for exactly 16), `threshold()` 12, `loadFactor()`
        0.75. Allocates the bucket array. */
    HashMap() : table(makeBuckets(initialBucketCount)), nextGrowthAt(thresholdFor(initialBucketCount)) {}

    /** A copy with the same bucket count, count, threshold and load factor; each chain is copied entry by entry into
        the same bucket in the same order. Calls no hook. Allocates. */
    HashMap(const HashMap& other)
        : table(other.table), numEntries(other.numEntries), nextGrowthAt(other.nextGrowthAt), fillRatio(other.fillRatio)
    {
        if (table.count() != other.table.count())
            throw std::bad_alloc();
        Entry** heads = table.data();
        for (int i = 0; i < table.count(); ++i)
            heads[i] = nullptr;
        try {
            for (int i = 0; i < table.count(); ++i) {
                Entry** tail = &heads[i];
                for (const Entry* source = other.table.data()[i]; source != nullptr; source = source->link) {
                    *tail = new Entry(source->key, source->value, nullptr);
                    tail = &(*tail)->link;
                }
            }
        } catch (...) {
            destroyEntries();
            throw;
        }
    }

    /** Makes this map hold copies of the entries of `other`: `clear` (which calls `entryRemoved` for each present
        entry) followed by `setAll`. The bucket count is kept unless the insertions grow it. Assigning a map to itself
        changes nothing. Allocates. */
    HashMap& operator=(const HashMap& other)
    {
        if (this != &other) {
            clear();
            setAll(other);
        }
        return *this;
    }

    /** Destroys every entry (value, then key), buckets from index 0 and each chain from its head, then the bucket
        array. Calls no hook. */
    virtual ~HashMap() { destroyEntries(); }

    /** Number of entries. */
    int count() const noexcept { return numEntries; }

    /** True when the map holds no entry. */
    bool isEmpty() const noexcept { return numEntries == 0; }

    /** Number of buckets: a power of two, at least 16 unless `rehash` asked for fewer. */
    int bucketCount() const noexcept { return table.count(); }

    /** The entry count at which the next insertion of a new key doubles the bucket count. */
    int threshold() const noexcept { return nextGrowthAt; }

    /** The ratio of threshold to bucket count: 0.75. */
    float loadFactor() const noexcept { return fillRatio; }

    /** The bucket array: element i is the head of bucket i's chain, or null. Read only; valid until the next
        insertion or rehash. */
    const PointersArray<Entry>& buckets() const noexcept { return table; }

    /** Gives `key` the value `value`. An existing entry with an equal key has its value assigned and `entryReplaced`
        called; the count stays. Otherwise a new entry holding copies of both becomes the head of the key's bucket,
        `entryAdded` is called with it, the count goes up and, when the count before was at least `threshold()`,
        `rehash` is called with twice the bucket count. A null String key changes nothing. May allocate. */
    void set(const K& key, const V& value)
    {
        if (!isUsableKey(key))
            return;
        Entry*& head = table.data()[bucketIndex(key, table.count())];
        for (Entry* entry = head; entry != nullptr; entry = entry->link) {
            if (entry->key == key) {
                entry->value = value;
                entryReplaced(*entry);
                return;
            }
        }
        Entry* added = new Entry(key, value, head);
        head = added;
        entryAdded(*added);
        if (numEntries++ >= nextGrowthAt)
            rehash(table.count() < maxBucketCount ? table.count() * 2 : maxBucketCount);
    }

    /** `set` of every entry of `other`, visiting its buckets from index 0 and each chain from its head. May
        allocate. */
    void setAll(const HashMap& other)
    {
        for (const Entry& entry : other)
            set(entry.key, entry.value);
    }

    /** Whether an entry with a key equal to `key` exists. Calls no hook. */
    bool containsKey(const K& key) const { return findEntry(key) != nullptr; }

    /** The value of the entry whose key equals `key`, after calling `entryAccessed` with that entry. Callers ask
        `containsKey` first: for an absent key it calls no hook and gives a per-thread scratch value reset to V(), so
        neither reading nor writing it reaches the map. */
    V& get(const K& key)
    {
        if (Entry* entry = findEntry(key)) {
            entryAccessed(*entry);
            return entry->value;
        }
        thread_local V scratch{};
        scratch = V();
        return scratch;
    }

    /** The value of the entry whose key equals `key`, read without calling `entryAccessed` (a const map cannot
        reorder itself). An absent key gives a shared empty value. */
    const V& get(const K& key) const
    {
        if (const Entry* entry = findEntry(key))
            return entry->value;
        static const V empty{};
        return empty;
    }

    /** Removes the entry whose key equals `key`: it is unlinked, the count goes down, `entryRemoved` is called with
        it, and then its value and key are destroyed. True when an entry was removed; false, with no change, for an
        absent key. The bucket count stays. */
    bool remove(const K& key)
    {
        if (!isUsableKey(key))
            return false;
        for (Entry** link = &table.data()[bucketIndex(key, table.count())]; *link != nullptr; link = &(*link)->link) {
            Entry* entry = *link;
            if (entry->key == key) {
                *link = entry->link;
                --numEntries;
                entryRemoved(*entry);
                delete entry;
                return true;
            }
        }
        return false;
    }

    /** Removes every entry, buckets from index 0 and each chain from its head: `entryRemoved` with the entry, the
        count goes down, the entry is destroyed. The bucket count, threshold and load factor stay. */
    void clear()
    {
        Entry** heads = table.data();
        for (int i = 0; i < table.count(); ++i) {
            while (Entry* entry = heads[i]) {
                heads[i] = entry->link;
                entryRemoved(*entry);
                --numEntries;
                delete entry;
            }
        }
    }

    /** Rebuilds the table with `bucketCountFor(requestedBucketCount)` buckets and `threshold()` of that count times
        the load factor. The entries are taken from the old buckets from index 0 and each chain from its head, and
        each becomes the head of its new bucket; no hook is called. Entries are relinked, not copied, so references to
        values stay valid. When the new bucket array cannot be allocated the map stays as it was. */
    virtual void rehash(int requestedBucketCount)
    {
        rebuildBuckets(requestedBucketCount, [this](auto&& place) {
            Entry** heads = table.data();
            for (int i = 0; i < table.count(); ++i) {
                for (Entry* entry = heads[i]; entry != nullptr;) {
                    Entry* const following = entry->link;
                    place(*entry);
                    entry = following;
                }
            }
        });
    }

    /** The bucket of `key` in a map of `numBuckets` buckets (a power of two): the hash code's remainder by
        numBuckets, taking the sign of the hash code (computed in 64 bits, then taken as a signed 32-bit r), then
        r ^= (r >> 20) ^ (r >> 12) and r ^= (r >> 7) ^ (r >> 4) in arithmetic shifts, then r & (numBuckets - 1). */
    static int bucketIndex(const K& key, int numBuckets) noexcept
    {
        const std::int64_t hash = H::hashCode(key);
        auto r = static_cast<std::int32_t>(hash % numBuckets);
        r ^= (r >> 20) ^ (r >> 12);
        r ^= (r >> 7) ^ (r >> 4);
        return r & (numBuckets - 1);
    }

    /** The bucket count that `rehash` makes of a request: the smallest power of two not below it, after limiting it
        to maxBucketCount (1 for a request of 1 or less). */
    static constexpr int bucketCountFor(int requestedBucketCount) noexcept
    {
        const int limited = requestedBucketCount < maxBucketCount ? requestedBucketCount : maxBucketCount;
        int numBuckets = 1;
        while (numBuckets < limited)
            numBuckets <<= 1;
        return numBuckets;
    }

    /** The threshold of a map of `numBuckets` buckets: numBuckets times the load factor 0.75, truncated. */
    static constexpr int thresholdFor(int numBuckets) noexcept
    {
        return static_cast<int>(static_cast<float>(numBuckets) * defaultLoadFactor);
    }

    iterator begin() noexcept { return iterator(table.data(), table.count()); }
    iterator end() noexcept { return iterator(); }
    const_iterator begin() const noexcept { return const_iterator(table.data(), table.count()); }
    const_iterator end() const noexcept { return const_iterator(); }

protected:
    /** The entry whose key equals `key`, or null. Calls no hook. */
    Entry* findEntry(const K& key) const
    {
        if (!isUsableKey(key))
            return nullptr;
        for (Entry* entry = table.data()[bucketIndex(key, table.count())]; entry != nullptr; entry = entry->link)
            if (entry->key == key)
                return entry;
        return nullptr;
    }

    /** Called by `get` with the entry found, before its value is handed out. */
    virtual void entryAccessed(Entry& entry) {}
    /** Called by `set` with a new entry once it heads its bucket, before the count goes up. */
    virtual void entryAdded(Entry& entry) {}
    /** Called by `set` with an existing entry after its value was assigned. */
    virtual void entryReplaced(Entry& entry) {}
    /** Called by `remove` (after the count went down) and `clear` (before) with an unlinked entry, which is destroyed
        right after the call. */
    virtual void entryRemoved(Entry& entry) {}

    /** Replaces the bucket array with one of `bucketCountFor(requestedBucketCount)` buckets and places into it each
        entry that `visitEntries` hands to the placing function it is given, each one becoming the head of its new
        bucket. `visitEntries` must hand over every entry exactly once and may not rely on `next()` of an entry
        already handed over. Calls no hook; leaves the map unchanged when the bucket array cannot be allocated. */
    template <typename VisitEntries>
    void rebuildBuckets(int requestedBucketCount, VisitEntries&& visitEntries)
    {
        const int numBuckets = bucketCountFor(requestedBucketCount);
        PointersArray<Entry> rebuilt = tryMakeBuckets(numBuckets);
        if (rebuilt.count() != numBuckets)
            return;
        Entry** heads = rebuilt.data();
        visitEntries([heads, numBuckets](Entry& entry) {
            Entry*& head = heads[bucketIndex(entry.key, numBuckets)];
            entry.link = head;
            head = &entry;
        });
        table = std::move(rebuilt);
        nextGrowthAt = static_cast<int>(static_cast<float>(numBuckets) * fillRatio);
    }

private:
    static constexpr int initialBucketCount = 16;
    static constexpr float defaultLoadFactor = 0.75f;

    // Up to 16 buckets the array holds room for exactly 16 heads; larger ones get the array growth rule's room.
    static PointersArray<Entry> tryMakeBuckets(int numBuckets)
    {
        PointersArray<Entry> heads(numBuckets <= initialBucketCount ? initialBucketCount : 0);
        heads.setCount(numBuckets);
        return heads;
    }

    static PointersArray<Entry> makeBuckets(int numBuckets)
    {
        PointersArray<Entry> heads = tryMakeBuckets(numBuckets);
        if (heads.count() != numBuckets)
            throw std::bad_alloc();
        return heads;
    }

    static bool isUsableKey(const K& key) noexcept
    {
        if constexpr (std::is_same_v<K, String>)
            return !key.isNull();
        else
            return true;
    }

    void destroyEntries() noexcept
    {
        Entry** heads = table.data();
        for (int i = 0; i < table.count(); ++i) {
            while (Entry* entry = heads[i]) {
                heads[i] = entry->link;
                delete entry;
            }
        }
    }

    PointersArray<Entry> table;
    int numEntries = 0;
    int nextGrowthAt;
    float fillRatio = defaultLoadFactor;
};

} // namespace Vantor
