/*
 * Races eight threads into the first getInstance call to show that one object is built and all of
 * them receive its address, and checks at compile time that Uncopyable removes copying.
 */
#include "core/Singleton.h"
#include "core/Uncopyable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <type_traits>
#include <vector>

namespace {

std::atomic<int> constructions{0};

class Counted : public Vantor::Singleton<Counted>, private Vantor::Uncopyable
{
public:
    Counted() { constructions.fetch_add(1); }
};

TEST(SingletonTest, ConcurrentFirstUseCreatesOneInstance)
{
    std::vector<std::thread> threads;
    // Sized before the threads start, so each writes its own slot and the storage can't move.
    std::vector<Counted*> seen(8, nullptr);
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&seen, i] { seen[i] = &Counted::getInstance(); });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(constructions.load(), 1);
    for (auto* p : seen)
        EXPECT_EQ(p, &Counted::getInstance());
}

TEST(SingletonTest, UncopyableForbidsCopies)
{
    static_assert(!std::is_copy_constructible_v<Counted>);
    static_assert(!std::is_copy_assignable_v<Counted>);
    SUCCEED();
}

} // namespace
