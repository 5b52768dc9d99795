/*
 * Times JSON parsing and serialising against nlohmann::json on one generated document. A bank tree
 * is built once, its serialised text is cached, and both benchmarks draw on that shared pair. Each
 * benchmark hands two callables to a common runner, which times them back to back in every
 * iteration, reports the first as the benchmark's time and gives the second only through a ratio
 * counter.
 */
#include "core/JSON.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <string>

namespace {

// A bank-like document of about 1 MB: programs with a name, attributes, single-member parameter objects and a
// metadata object holding paths, numbers and an embedded program text, as the program banks hold them.
Vantor::Variant makeBank()
{
    using Vantor::String;
    using Vantor::Variant;
    Variant bank(Variant::Type::Object);
    auto& members = bank.asObject();
    members.setProperty(String("Name"), Variant("Factory"));
    members.setProperty(String("Version"), Variant(4));
    Variant programs(Variant::Type::Array);
    for (int p = 0; p < 700; ++p) {
        Variant program(Variant::Type::Object);
        auto& fields = program.asObject();
        fields.setProperty(String("Model"), Variant("ZelvikAudioProcessor"));
        fields.setProperty(String("Name"), Variant(String("Preset ") + String(p, "%i")));
        fields.setProperty(String("Author"), Variant(Variant::Type::String));
        Variant attributes(Variant::Type::Object);
        attributes.asObject().setProperty(String("Read Only"), Variant(false));
        attributes.asObject().setProperty(String("Copyable"), Variant(true));
        fields.setProperty(String("Attributes"), attributes);
        Variant parameters(Variant::Type::Array);
        for (int k = 0; k < 40; ++k) {
            Variant parameter(Variant::Type::Object);
            // % and / group left to right, so values run from 0.0 to 1.0 inclusive and wrap every
            // 1000 parameters: p = 24, k = 39 gives 999 / 999.0 = 1.0, and p = 25, k = 0 gives
            // 0.0.
            parameter.asObject().setProperty(String("Param ") + String(k, "%i"), Variant((p * 40 + k) % 1000 / 999.0));
            parameters.asArray().add(parameter);
        }
        fields.setProperty(String("Parameters"), parameters);
        Variant metadata(Variant::Type::Object);
        // The backslashes and inner quotes need escaping in the text, so both the writer and the
        // parser go through their escape handling here.
        metadata.asObject().setProperty(String("Cab1IRPath"), Variant("C:\\Users\\guitar\\IR\\Cab 4x12 \"V30\".wav"));
        metadata.asObject().setProperty(String("Routing"), Variant("Mono/Stereo"));
        metadata.asObject().setProperty(String("Preset BPM"), Variant(120.5));
        metadata.asObject().setProperty(String("Stompbox 1"), Variant("{ \"Model\" : \"Grelvane\", \"Drive\" : 0.4 }"));
        fields.setProperty(String("Metadata"), metadata);
        programs.asArray().add(program);
    }
    members.setProperty(String("Programs"), programs);
    return bank;
}

const Vantor::Variant& bank()
{
    // Built on the first call, which comes through bankText() during a benchmark's set-up, so the
    // building stays out of the timed loop.
    static const Vantor::Variant value = makeBank();
    return value;
}

const std::string& bankText()
{
    static const std::string text = Vantor::JSON::toString(bank()).toStdString();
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
        // Only the first callable's time is reported, which requires UseManualTime() at
        // registration.
        state.SetIterationTime(a);
    }
    // A ratio of summed times, not a mean of ratios: 20 ms against 40 ms gives 0.5, and below 1
    // means ours was faster.
    state.counters["ratio_vs_nlohmann"] = oursSeconds / referenceSeconds;
    state.counters["text_bytes"] = static_cast<double>(bankText().size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bankText().size()));
}

void readBank(benchmark::State& state)
{
    const Vantor::String text(bankText());
    runAsRatio(
        state,
        [&] {
            // Declared inside the callable, so freeing the parsed tree is timed, as it is for the
            // nlohmann temporary.
            Vantor::Variant value;
            benchmark::DoNotOptimize(Vantor::JSON::parse(text, value).wasOk());
        },
        [&] { benchmark::DoNotOptimize(nlohmann::json::parse(bankText()).size()); });
}

void writeBank(benchmark::State& state)
{
    // Parsed from our own writer's output, so text that is not valid JSON would throw here, before
    // any timing.
    const nlohmann::json reference = nlohmann::json::parse(bankText());
    runAsRatio(
        state, [&] { benchmark::DoNotOptimize(Vantor::JSON::toString(bank()).getNumBytes(false)); },
        [&] { benchmark::DoNotOptimize(reference.dump().size()); });
}

BENCHMARK(readBank)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(writeBank)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
