#pragma once

#include <cstddef>
#include <iterator>
#include <utility>

namespace Vantor {

/** A doubly linked list of values addressed by index, index 0 being the first element.

    Each value lives in its own heap node, so values never move while they are in the list: a reference from `get`
    stays valid until that element is removed, whatever else is added, moved or removed. Access by index walks from
    the nearer end, so it costs up to count / 2 steps; `add`, `addFirst` and iteration are constant per element.
    Indices outside 0..count - 1 never reach outside the list: the operation changes nothing and gives an empty value.
    Adding allocates (and throws std::bad_alloc when the heap refuses, as new does); removing frees. Not thread-safe:
    an owner that shares a list between threads guards it.
*/
template <typename T>
class LinkedList
{
public:
    /** One element: its value and its neighbours at the next lower and next higher index (null at the ends). */
    struct Node
    {
        T value;
        Node* next = nullptr;
        Node* previous = nullptr;
    };

    /** Forward iteration from index 0 to the last element, reading (and, for a non-const list, writing) values. */
    template <bool IsConst>
    class Iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = std::conditional_t<IsConst, const T*, T*>;
        using reference = std::conditional_t<IsConst, const T&, T&>;

        Iterator() noexcept = default;
        explicit Iterator(Node* at) noexcept : node(at) {}

        reference operator*() const noexcept { return node->value; }
        pointer operator->() const noexcept { return &node->value; }
        Iterator& operator++() noexcept
        {
            node = node->next;
            return *this;
        }
        Iterator operator++(int) noexcept
        {
            Iterator before = *this;
            node = node->next;
            return before;
        }
        bool operator==(const Iterator& other) const noexcept { return node == other.node; }

    private:
        Node* node = nullptr;
    };

    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

    /** An empty list. Does not allocate. */
    LinkedList() noexcept = default;

    /** A list holding copies of the values of `other` in the same order. Allocates one node per value. */
    LinkedList(const LinkedList& other)
    {
        try {
            for (const T& value : other)
                add(value);
        } catch (...) {
            clear();
            throw;
        }
    }

    /** Takes over the nodes of `other`, which is left empty. Does not allocate. */
    LinkedList(LinkedList&& other) noexcept
        : numElements(std::exchange(other.numElements, 0)), firstNode(std::exchange(other.firstNode, nullptr)),
          lastNode(std::exchange(other.lastNode, nullptr))
    {}

    /** Replaces the contents with copies of (or, from an rvalue, the nodes of) `other`. When copying fails the list
        keeps its old contents. */
    LinkedList& operator=(LinkedList other) noexcept
    {
        std::swap(numElements, other.numElements);
        std::swap(firstNode, other.firstNode);
        std::swap(lastNode, other.lastNode);
        return *this;
    }

    /** Frees every node from the last one backwards, destroying each value. */
    virtual ~LinkedList() { clear(); }

    /** Number of elements. */
    int count() const noexcept { return numElements; }

    /** True when the list holds no element. */
    bool isEmpty() const noexcept { return numElements == 0; }

    /** Appends a copy of `value` as the new last element (index count). `value` may be an element of this list.
        Allocates. */
    void add(const T& value) { link(new Node{value}, lastNode, nullptr); }

    /** Inserts a copy of `value` as the new element 0, moving every other element one index up. Allocates. */
    void addFirst(const T& value) { link(new Node{value}, nullptr, firstNode); }

    /** The value at `index`. An index outside the list gives a per-thread scratch value reset to T(), so neither
        reading nor writing it reaches the list. */
    T& get(int index) noexcept
    {
        if (Node* node = nodeAt(index)) [[likely]]
            return node->value;
        thread_local T scratch{};
        scratch = T();
        return scratch;
    }

    /** The value at `index`; an index outside the list gives a shared empty value. */
    const T& get(int index) const noexcept
    {
        if (const Node* node = nodeAt(index)) [[likely]]
            return node->value;
        static const T empty{};
        return empty;
    }

    /** Takes the element at `index` out of the list, frees its node and gives the value back; the later elements
        move one index down. An index outside the list gives T() and changes nothing. */
    T remove(int index)
    {
        Node* node = nodeAt(index);
        if (node == nullptr)
            return T();
        unlink(node);
        T removed(std::move(node->value));
        delete node;
        return removed;
    }

    /** Takes the element at `from` out and puts it back so that it ends at index `to` (counted after the removal, so
        `to` equal to count - 1 makes it the last). The value stays in its node, so references to it stay valid.
        Positions outside 0..count - 1 change nothing. Does not allocate. */
    void move(int from, int to) noexcept
    {
        if (from == to || to < 0 || to >= numElements)
            return;
        Node* moved = nodeAt(from);
        if (moved == nullptr)
            return;
        unlink(moved);
        if (to == numElements) {
            link(moved, lastNode, nullptr);
        } else {
            Node* successor = nodeAt(to);
            link(moved, successor->previous, successor);
        }
    }

    /** Removes the last element until the list is empty, destroying each value. */
    void clear() noexcept
    {
        while (lastNode != nullptr) {
            Node* node = lastNode;
            unlink(node);
            delete node;
        }
    }

    iterator begin() noexcept { return iterator(firstNode); }
    iterator end() noexcept { return iterator(); }
    const_iterator begin() const noexcept { return const_iterator(firstNode); }
    const_iterator end() const noexcept { return const_iterator(); }

private:
    Node* nodeAt(int index) const noexcept
    {
        if (index < 0 || index >= numElements)
            return nullptr;
        Node* node;
        if (index < numElements / 2) {
            node = firstNode;
            for (int i = 0; i < index; ++i)
                node = node->next;
        } else {
            node = lastNode;
            for (int i = numElements - 1; i > index; --i)
                node = node->previous;
        }
        return node;
    }

    // Places a node that belongs to no list between two neighbours (either may be null at an end).
    void link(Node* node, Node* before, Node* after) noexcept
    {
        node->previous = before;
        node->next = after;
        (before != nullptr ? before->next : firstNode) = node;
        (after != nullptr ? after->previous : lastNode) = node;
        ++numElements;
    }

    void unlink(Node* node) noexcept
    {
        (node->previous != nullptr ? node->previous->next : firstNode) = node->next;
        (node->next != nullptr ? node->next->previous : lastNode) = node->previous;
        node->next = nullptr;
        node->previous = nullptr;
        --numElements;
    }

    int numElements = 0;
    Node* firstNode = nullptr;
    Node* lastNode = nullptr;
};

} // namespace Vantor
