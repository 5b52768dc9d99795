/*
 * Times the project's hash maps against std::unordered_map on the same 100000 string keys, for
 * inserting, finding and erasing. Each benchmark does the same work on both sides within one
 * iteration, reports the project's side as the iteration time and adds the ratio of the two totals
 * as a counter. Since SetIterationTime supplies the time, the registrations need UseManualTime.
 */
#include "core/HashMap.h"
#include "core/LinkedHashMap.h"
#include "core/String.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int numKeys = 100000;

// Keys shaped like the system's metadata and resource names, built once so only the containers are timed.
const std::vector<Vantor::String>& keys()
{
    // Built by the first call and shared from then on, so both sides walk the same String objects
    // in the same order.
    static const std::vector<Vantor::String> made = [] {
        std::vector<Vantor::String> texts;
        texts.reserve(numKeys);
        for (int i = 0; i < numKeys; ++i)
            texts.emplace_back("Resources/Cabinet " + std::to_string(i) + "/IR.wav");
        return texts;
    }();
    return made;
}

// The same hash code on both sides, so the ratio compares the tables rather than the hash functions.
struct StringHash
{
    std::size_t operator()(const Vantor::String& text) const noexcept
    {
        // Going through uint32_t stops a negative hash code from being sign-extended: -1 becomes
        // 4294967295 instead of filling all 64 bits.
        return static_cast<std::size_t>(static_cast<std::uint32_t>(text.hashCode()));
    }
};

using StdMap = std::unordered_map<Vantor::String, int, StringHash>;

// Runs the two callables back to back, with t1 ending one and starting the other. The ratio
// divides summed times rather than averaging per-iteration ratios: 8 ms against 10 ms gives 0.8,
// and below 1 the project's map is faster. Whatever a callable does, destroying its locals
// included, is timed.
template <typename Ours, typename Reference>
void runAsRatio(benchmark::State& state, Ours&& ours, Reference&& reference)
{
    using Clock = std::chrono::steady_clock;
    double oursSeconds = 0.0;
    double referenceSeconds = 0.0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        ours();
        const auto t1 = Clock::now();
        reference();
        const auto t2 = Clock::now();
        const double a = std::chrono::duration<double>(t1 - t0).count();
        oursSeconds += a;
        referenceSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(a);
    }
    state.counters["ratio_vs_std"] = oursSeconds / referenceSeconds;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * numKeys);
}

// A template so that HashMap and LinkedHashMap are filled by the same loop; values run from 0 to
// 99999 in key order.
template <typename Map>
void fillOurs(Map& map)
{
    int value = 0;
    for (const Vantor::String& key : keys())
        map.set(key, value++);
}

void fillStd(StdMap& map)
{
    int value = 0;
    for (const Vantor::String& key : keys())
        map.insert_or_assign(key, value++);
}

// Each map lives inside its lambda, so the time covers growing it from empty and also destroying
// it.
void insertAll(benchmark::State& state)
{
    runAsRatio(
        state,
        [] {
            Vantor::HashMap<Vantor::String, int> map;
            fillOurs(map);
            benchmark::DoNotOptimize(map.count());
        },
        [] {
            StdMap map;
            fillStd(map);
            benchmark::DoNotOptimize(map.size());
        });
}
BENCHMARK(insertAll)->UseManualTime()->Unit(benchmark::kMillisecond);

void findAll(benchmark::State& state)
{
    // Both maps are filled before the timed loop and only read in it, so all iterations share
    // them.
    Vantor::HashMap<Vantor::String, int> ours;
    fillOurs(ours);
    StdMap reference;
    fillStd(reference);
    runAsRatio(
        state,
        [&] {
            // A hit takes two calls here, containsKey and get, against one find on the other side,
            // and the ratio includes both. The sum gives the lookups a result that DoNotOptimize
            // keeps alive.
            long sum = 0;
            for (const Vantor::String& key : keys())
                if (ours.containsKey(key))
                    sum += ours.get(key);
            benchmark::DoNotOptimize(sum);
        },
        [&] {
            long sum = 0;
            for (const Vantor::String& key : keys()) {
                const auto found = reference.find(key);
                if (found != reference.end())
                    sum += found->second;
            }
            benchmark::DoNotOptimize(sum);
        });
}
BENCHMARK(findAll)->UseManualTime()->Unit(benchmark::kMillisecond);

// Filling is outside the timed part: each iteration refills untimed copies, then erases every key.
void eraseAll(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    // The loop is written out because runAsRatio has no place for untimed setup in an iteration,
    // and erasing leaves nothing for the next one to erase. The counters follow the same formulas,
    // so keep the two in step.
    double oursSeconds = 0.0;
    double referenceSeconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        Vantor::HashMap<Vantor::String, int> ours;
        fillOurs(ours);
        StdMap reference;
        fillStd(reference);
        state.ResumeTiming();

        const auto t0 = Clock::now();
        for (const Vantor::String& key : keys())
            ours.remove(key);
        const auto t1 = Clock::now();
        for (const Vantor::String& key : keys())
            reference.erase(key);
        const auto t2 = Clock::now();
        // Read after t2, so neither the counts nor the destruction of the emptied maps is timed.
        benchmark::DoNotOptimize(ours.count() + reference.size());
        const double a = std::chrono::duration<double>(t1 - t0).count();
        oursSeconds += a;
        referenceSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(a);
    }
    state.counters["ratio_vs_std"] = oursSeconds / referenceSeconds;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * numKeys);
}
BENCHMARK(eraseAll)->UseManualTime()->Unit(benchmark::kMillisecond);

// The ordered map's appends are constant time; the list walk only costs on removal, which this leaves out.
void insertAllOrdered(benchmark::State& state)
{
    // The reference is still the unordered std map, so this ratio includes what keeping the order
    // costs.
    runAsRatio(
        state,
        [] {
            Vantor::LinkedHashMap<Vantor::String, int> map;
            fillOurs(map);
            benchmark::DoNotOptimize(map.count());
        },
        [] {
            StdMap map;
            fillStd(map);
            benchmark::DoNotOptimize(map.size());
        });
}
BENCHMARK(insertAllOrdered)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
