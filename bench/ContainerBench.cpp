// Arrays and owned pointer arrays against std::vector doing the same work. Each benchmark runs both sides in every
// iteration and reports the array's time as the iteration time and the ratio array / std::vector as "vsStdVector".

#include "core/AbstractComparator.h"
#include "core/Array.h"
#include "core/OwnedPointersArray.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

// Large enough that moving half the elements dominates a middle edit. 1000 edits change the size
// by only 1%, from 100000 to 101000 when inserting or to 99000 when removing, so the cost per edit
// stays nearly constant.
constexpr int numElements = 100000;
constexpr int numMiddleEdits = 1000;

struct Payload
{
    explicit Payload(int key) : key(key) {}
    int key;
    double weight = 1.0;
};

// Orders by comparisons rather than by a - b, which could overflow for ints of opposite sign.
// equals agrees with compare returning 0, and the two must stay in step.
class IntOrder final : public Vantor::AbstractComparator<int>
{
public:
    int compare(const int& a, const int& b) const override { return a < b ? -1 : (a > b ? 1 : 0); }
    bool equals(const int& a, const int& b) const override { return a == b; }
};

// The elements are pointers, so both methods look through them and order by key, not by address. A
// null element would be dereferenced, so arrays sorted with this must hold none.
class PayloadOrder final : public Vantor::AbstractComparator<Payload*>
{
public:
    int compare(Payload* const& a, Payload* const& b) const override
    {
        return a->key < b->key ? -1 : (a->key > b->key ? 1 : 0);
    }
    bool equals(Payload* const& a, Payload* const& b) const override { return a->key == b->key; }
};

// Xorshift generator with a fixed seed, so each call returns the same keys and every run sorts and
// edits identical data. The seed must not be zero, because the shifts and xors would then yield
// zero forever.
std::vector<int> pseudoRandomKeys()
{
    std::vector<int> keys(numElements);
    unsigned state = 2463534242u;
    for (int& key : keys) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The remainder is taken while the value is still unsigned, which keeps keys in 0 to
        // 999999. Duplicates can occur, so the sorts also meet equal keys.
        key = int(state % 1000000u);
    }
    return keys;
}

// Times one call on the monotonic clock, which system time adjustments do not disturb. Containers
// local to the work are destroyed before the second reading, so their teardown is counted.
template <typename Work>
double secondsOf(Work&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs the prepared work of both sides each iteration; `prepare` builds fresh inputs outside the timed part.
template <typename Prepare, typename Ours, typename Reference>
void compare(benchmark::State& state, Prepare prepare, Ours ours, Reference reference)
{
    double oursTotal = 0.0;
    double referenceTotal = 0.0;
    // The side that runs first alternates between iterations, so warm caches or allocator state
    // left by one side do not favour the other throughout.
    bool oursFirst = true;
    for (auto _ : state) {
        // One object serves both sides, each of which changes only its own container. It is
        // rebuilt every iteration because the work alters it, and it is destroyed at the end of
        // the loop body, outside both timings.
        auto inputs = prepare();
        double oursSeconds = 0.0;
        double referenceSeconds = 0.0;
        if (oursFirst) {
            oursSeconds = secondsOf([&] { ours(inputs); });
            referenceSeconds = secondsOf([&] { reference(inputs); });
        } else {
            referenceSeconds = secondsOf([&] { reference(inputs); });
            oursSeconds = secondsOf([&] { ours(inputs); });
        }
        oursFirst = !oursFirst;
        oursTotal += oursSeconds;
        referenceTotal += referenceSeconds;
        state.SetIterationTime(oursSeconds);
    }
    // Ratio of the totals, not a mean of ratios: 30 ms for the array against 20 ms for the vector
    // gives 1.5, so values above 1 mean the array is slower. A zero reference total reports 0
    // instead of dividing by it.
    state.counters["vsStdVector"] = referenceTotal > 0.0 ? oursTotal / referenceTotal : 0.0;
    // Divided by the iteration count by hand, giving the mean milliseconds per iteration. The
    // benchmark's own time column is in microseconds, so 2000 there compares with 2.0 here.
    state.counters["stdVector_ms"] = benchmark::Counter(referenceTotal * 1e3 / double(state.iterations()));
}

// Ints ---------------------------------------------------------------------------------------------------------------

struct IntInputs
{
    Vantor::Array<int> array;
    std::vector<int> vector;
};

// Both containers start from the same keys in the same order.
IntInputs filledInts()
{
    const std::vector<int> keys = pseudoRandomKeys();
    return {Vantor::Array<int>(keys.data(), numElements), keys};
}

void IntAppend(benchmark::State& state)
{
    // Nothing needs preparing, so the input is a dummy int. Neither side reserves capacity, which
    // makes growth part of the measurement.
    compare(
        state, [] { return 0; },
        [](int&) {
            Vantor::Array<int> array;
            for (int i = 0; i < numElements; ++i)
                array.add(i);
            benchmark::DoNotOptimize(array.data());
        },
        [](int&) {
            std::vector<int> vector;
            for (int i = 0; i < numElements; ++i)
                vector.push_back(i);
            benchmark::DoNotOptimize(vector.data());
        });
}

void IntInsertMiddle(benchmark::State& state)
{
    compare(
        state, filledInts,
        [](IntInputs& in) {
            for (int i = 0; i < numMiddleEdits; ++i)
                in.array.insert(in.array.count() / 2, i);
            benchmark::DoNotOptimize(in.array.data());
        },
        [](IntInputs& in) {
            // begin() and the middle are worked out anew for each edit, since an insertion can
            // reallocate and invalidate earlier iterators.
            for (int i = 0; i < numMiddleEdits; ++i)
                in.vector.insert(in.vector.begin() + std::ptrdiff_t(in.vector.size() / 2), i);
            benchmark::DoNotOptimize(in.vector.data());
        });
}

void IntRemoveMiddle(benchmark::State& state)
{
    compare(
        state, filledInts,
        [](IntInputs& in) {
            for (int i = 0; i < numMiddleEdits; ++i)
                benchmark::DoNotOptimize(in.array.remove(in.array.count() / 2));
        },
        [](IntInputs& in) {
            for (int i = 0; i < numMiddleEdits; ++i)
                in.vector.erase(in.vector.begin() + std::ptrdiff_t(in.vector.size() / 2));
            benchmark::DoNotOptimize(in.vector.data());
        });
}

void IntRemoveLast(benchmark::State& state)
{
    compare(
        state, filledInts,
        [](IntInputs& in) {
            while (in.array.count() > 0)
                benchmark::DoNotOptimize(in.array.removeLast());
        },
        [](IntInputs& in) {
            // pop_back returns nothing, so the last value is read first to match removeLast, which
            // hands it back. The empty check guards both calls.
            while (!in.vector.empty()) {
                benchmark::DoNotOptimize(in.vector.back());
                in.vector.pop_back();
            }
        });
}

void IntSort(benchmark::State& state)
{
    static const IntOrder order;
    compare(
        state, filledInts, [](IntInputs& in) { in.array.sort(order); },
        [](IntInputs& in) { std::sort(in.vector.begin(), in.vector.end()); });
}

// The same comparator object on both sides, called through its interface.
void IntSortThroughInterface(benchmark::State& state)
{
    static const IntOrder order;
    // Through this reference the static type is the interface. The lambda below turns the
    // three-way result into the strict "less than" that std::sort requires; accepting 0 as well
    // would break that contract.
    const Vantor::AbstractComparator<int>& shared = order;
    compare(
        state, filledInts, [&](IntInputs& in) { in.array.sort(shared); },
        [&](IntInputs& in) {
            std::sort(in.vector.begin(), in.vector.end(),
                      [&](const int& a, const int& b) { return shared.compare(a, b) < 0; });
        });
}

// Owned pointers -----------------------------------------------------------------------------------------------------

struct OwnedInputs
{
    // Held by pointer, so moving the inputs moves only that pointer and does not require the array
    // itself to be movable.
    std::unique_ptr<Vantor::OwnedPointersArray<Payload>> array =
        std::make_unique<Vantor::OwnedPointersArray<Payload>>();
    std::vector<std::unique_ptr<Payload>> vector;
};

// Each key gets two separate Payload objects, one per container, so neither side touches the
// other's objects.
OwnedInputs filledOwned()
{
    OwnedInputs in;
    for (const int key : pseudoRandomKeys()) {
        in.array->add(new Payload(key));
        in.vector.push_back(std::make_unique<Payload>(key));
    }
    return in;
}

// Building and destroying: the objects are made and deleted inside the timed part on both sides.
void OwnedAppendAndDestroy(benchmark::State& state)
{
    compare(
        state, [] { return 0; },
        [](int&) {
            Vantor::OwnedPointersArray<Payload> array;
            for (int i = 0; i < numElements; ++i)
                array.add(new Payload(i));
            benchmark::DoNotOptimize(array.data());
        },
        [](int&) {
            std::vector<std::unique_ptr<Payload>> vector;
            for (int i = 0; i < numElements; ++i)
                vector.push_back(std::make_unique<Payload>(i));
            benchmark::DoNotOptimize(vector.data());
        });
}

void OwnedInsertMiddle(benchmark::State& state)
{
    compare(
        state, filledOwned,
        [](OwnedInputs& in) {
            for (int i = 0; i < numMiddleEdits; ++i)
                in.array->insert(in.array->count() / 2, new Payload(i));
        },
        [](OwnedInputs& in) {
            // Allocating the new payload is part of the timed work here, as it is on the array's
            // side.
            for (int i = 0; i < numMiddleEdits; ++i)
                in.vector.insert(in.vector.begin() + std::ptrdiff_t(in.vector.size() / 2),
                                 std::make_unique<Payload>(i));
        });
}

void OwnedRemoveMiddle(benchmark::State& state)
{
    compare(
        state, filledOwned,
        [](OwnedInputs& in) {
            for (int i = 0; i < numMiddleEdits; ++i)
                in.array->remove(in.array->count() / 2);
        },
        [](OwnedInputs& in) {
            // Erasing destroys the unique_ptr and with it the payload, so the deletion is timed
            // too.
            for (int i = 0; i < numMiddleEdits; ++i)
                in.vector.erase(in.vector.begin() + std::ptrdiff_t(in.vector.size() / 2));
        });
}

void OwnedSort(benchmark::State& state)
{
    static const PayloadOrder order;
    compare(
        state, filledOwned, [](OwnedInputs& in) { in.array->sort(order); },
        [](OwnedInputs& in) {
            // Sorting moves only the pointers, while each comparison follows two of them to read
            // the keys.
            std::sort(
                in.vector.begin(), in.vector.end(),
                [](const std::unique_ptr<Payload>& a, const std::unique_ptr<Payload>& b) { return a->key < b->key; });
        });
}

} // namespace

// Manual time is needed on every registration because compare reports through SetIterationTime;
// otherwise the figure would also cover preparation and the std::vector side.
BENCHMARK(IntAppend)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(IntInsertMiddle)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(IntRemoveMiddle)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(IntRemoveLast)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(IntSort)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(IntSortThroughInterface)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(OwnedAppendAndDestroy)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(OwnedInsertMiddle)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(OwnedRemoveMiddle)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(OwnedSort)->UseManualTime()->Unit(benchmark::kMicrosecond);
