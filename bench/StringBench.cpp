/*
 * Times appending and searching about a megabyte of text with the Vantor string classes, each
 * against std::string doing the same job. One helper runs both bodies back to back in every
 * iteration, reports the first as the iteration time and publishes the quotient of the two totals,
 * so a ratio below 1 means the Vantor side was faster.
 */
#include "core/String.h"
#include "core/StringBuilder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {

constexpr std::size_t textBytes = 1 << 20;

// A 64-byte chunk with two-byte characters, so the code-point walk does real work.
const std::string chunk = "The quick brown fox jumps over the lazy dog, caf\xC3\xA9 na\xC3\xAFve!!!";

std::string makeText()
{
    // Only whole chunks are added, so no two-byte character is cut; the text can end short of
    // textBytes by less than one chunk.
    std::string text;
    while (text.size() + chunk.size() <= textBytes)
        text += chunk;
    return text;
}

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
        // Only the first body counts as iteration time, which takes effect because the
        // registrations ask for manual time.
        state.SetIterationTime(a);
    }
    state.counters["ratio_vs_std"] = oursSeconds / referenceSeconds;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(textBytes));
}

void appendOneMegabyte(benchmark::State& state)
{
    runAsRatio(
        state,
        [] {
            // The builder is created inside the timed body, so its growth, the final toString and
            // the clean-up are all measured.
            Vantor::StringBuilder builder;
            for (std::size_t n = 0; n + chunk.size() <= textBytes; n += chunk.size())
                builder.append(chunk.c_str());
            const Vantor::String result = builder.toString();
            benchmark::DoNotOptimize(result.length());
        },
        [] {
            std::string builder;
            for (std::size_t n = 0; n + chunk.size() <= textBytes; n += chunk.size())
                builder += chunk;
            benchmark::DoNotOptimize(builder.data());
        });
}

void searchOneMegabyte(benchmark::State& state)
{
    // The chunks do not contain the word, so its single match lies at the very end and both
    // searches have to cover the whole text.
    const std::string plain = makeText() + "needle";
    const Vantor::String text(plain);
    const Vantor::String needle("needle");
    runAsRatio(
        state, [&] { benchmark::DoNotOptimize(text.indexOf(needle)); },
        [&] { benchmark::DoNotOptimize(plain.find("needle")); });
}

} // namespace

BENCHMARK(appendOneMegabyte)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(searchOneMegabyte)->UseManualTime()->Unit(benchmark::kMicrosecond);
