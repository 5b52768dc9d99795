/*
 * Tests the intrusive reference count first on one thread and then under contention. Counted
 * reports its zero hook and its destructor through counters owned by the test, since the object
 * itself is gone when they are read. The String test checks that copying and reassigning on many
 * threads leaves the counts exact, and the last test lets several threads race to drop the final
 * reference.
 */
#include "core/ReferenceCountedObject.h"
#include "core/String.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace Vantor {
namespace {

struct Counted : ReferenceCountedObject<Counted>
{
    explicit Counted(std::atomic<int>& zeroCallsRef, std::atomic<int>& deletionsRef)
        : zeroCalls(zeroCallsRef), deletions(deletionsRef)
    {}
    ~Counted() override { deletions.fetch_add(1); }
    void onZeroReferences() override { zeroCalls.fetch_add(1); }
    std::atomic<int>& zeroCalls;
    std::atomic<int>& deletions;
};

TEST(ReferenceCountedObjectTest, LastReleaseRunsHookAndDeletesOnce)
{
    std::atomic<int> zeroCalls{0};
    std::atomic<int> deletions{0};
    auto* object = new Counted(zeroCalls, deletions);
    // A new object starts at zero, so its creator has to take a reference before anything releases
    // one.
    EXPECT_EQ(object->getReferenceCount(), 0);
    object->incReferenceCount();
    object->incReferenceCount();
    object->decReferenceCount();
    EXPECT_EQ(object->getReferenceCount(), 1);
    EXPECT_EQ(deletions.load(), 0);
    object->decReferenceCount();
    EXPECT_EQ(zeroCalls.load(), 1);
    EXPECT_EQ(deletions.load(), 1);
}

// Run this under the thread sanitizer too: copies of one String are taken, reassigned and dropped on many threads at
// once, and the text must end with exactly the references still held.
TEST(ReferenceCountedObjectTest, StringCopiesOnManyThreadsKeepCountExact)
{
    constexpr int numThreads = 8;
    constexpr int iterations = 20000;
    const String shared("shared text \xC3\xA9");
    const String other("other");
    // Points at the shared text without taking a reference, so the count read at the end is not
    // raised by the test itself.
    const auto* text = shared.getCharPointer();

    std::atomic<bool> go{false};
    std::atomic<int64_t> lengthSum{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < numThreads; ++t) {
        threads.emplace_back([&] {
            // Holding the threads here until all have been created makes their loops overlap.
            while (!go.load())
                std::this_thread::yield();
            int64_t sum = 0;
            for (int i = 0; i < iterations; ++i) {
                String a(shared);
                String b = a;
                b = other;
                a = b;
                b = shared;
                // At this point b holds shared (13 code points) and a holds other (5), so an
                // iteration adds 18 and the whole run 8 * 20000 * 18 = 2880000.
                sum += b.length() + a.length();
            }
            lengthSum.fetch_add(sum);
        });
    }
    go.store(true);
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ(text->getReferenceCount(), 1);
    EXPECT_EQ(other.getCharPointer()->getReferenceCount(), 1);
    EXPECT_EQ(lengthSum.load(), int64_t{numThreads} * iterations * (shared.length() + other.length()));
}

TEST(ReferenceCountedObjectTest, ConcurrentLastReleasesDeleteExactlyOnce)
{
    constexpr int numThreads = 8;
    constexpr int rounds = 500;
    std::atomic<int> zeroCalls{0};
    std::atomic<int> deletions{0};

    for (int round = 0; round < rounds; ++round) {
        auto* object = new Counted(zeroCalls, deletions);
        // All references are taken before any thread starts; otherwise an early release could
        // reach zero and delete the object while other threads still need it.
        for (int t = 0; t < numThreads; ++t)
            object->incReferenceCount();
        std::vector<std::thread> threads;
        for (int t = 0; t < numThreads; ++t)
            threads.emplace_back([object] { object->decReferenceCount(); });
        for (auto& thread : threads)
            thread.join();
    }
    EXPECT_EQ(zeroCalls.load(), rounds);
    EXPECT_EQ(deletions.load(), rounds);
}

} // namespace
} // namespace Vantor
