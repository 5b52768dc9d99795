#pragma once

namespace Vantor {

/** The ordering that the containers' sort uses for elements of type T.

    Concrete comparators hold no state, so one shared instance serves every thread. The sort relies on `compare`
    being a consistent order that answers 0 when an element is compared with a copy of itself.
*/
template <typename T>
class AbstractComparator
{
public:
    virtual ~AbstractComparator() = default;

    /** Negative when a orders before b, 0 when the two are equivalent, positive when a orders after b. */
    virtual int compare(const T& a, const T& b) const = 0;

    /** True when the comparator regards a and b as equal. The sort never calls it. */
    virtual bool equals(const T& a, const T& b) const = 0;

protected:
    AbstractComparator() = default;
    AbstractComparator(const AbstractComparator&) = default;
    AbstractComparator& operator=(const AbstractComparator&) = default;
};

} // namespace Vantor
