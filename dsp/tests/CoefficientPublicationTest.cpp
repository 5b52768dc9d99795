/*
 * Tests how control values and speaker loads travel from writing threads to the thread that
 * computes coefficients. setParameter() and postSpeakerLoad() only leave values behind;
 * publishPendingCoefficients(), called directly or through the wrapper's block processing, takes
 * the newest ones and recomputes. ProbeFilter derives its analog coefficients purely from its
 * parameters and speakerLoad, so a test can repeat the computation and compare exactly. The last
 * test exercises LatestValueMailbox alone with several writers and one reader.
 */
#include "dsp/FilterFactorizerWrapper.h"
#include "dsp/LatestValueMailbox.h"
#include "dsp/PowerAmpFilter.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace Vantor {
namespace {

using Coefficients = std::array<double, 5>;
using Load = std::array<double, 11>;

constexpr double twoPi = 6.283185307179586;

/** Denominator (s + p0)^2 (s + p1)^2 and a flat numerator, with p0 set by control 0, p1 by load entry 1 and the
    gain by control 1 and load entry 2, so that every input leaves its mark on the coefficients. */
void probeCoefficients(const std::array<float, 2>& controls, const Load& load, Coefficients& numerator,
                       Coefficients& denominator)
{
    const double p0 = twoPi * (300.0 + 100.0 * static_cast<double>(controls[0]));
    const double p1 = twoPi * (2000.0 + load[1]);
    // The factors are s^2 + a s + b and s^2 + c s + d, and their product is stored below from the
    // constant term up to s^4.
    const double a = 2.0 * p0, b = p0 * p0, c = 2.0 * p1, d = p1 * p1;
    denominator = {b * d, a * d + b * c, b + a * c + d, a + c, 1.0};
    // Scaling by b * d, the denominator's constant term, makes the bracket the gain at DC: control
    // 1 at 0.5 and load entry 2 at 7 give 1.507.
    numerator = {(1.0 + static_cast<double>(controls[1]) + 1e-3 * load[2]) * b * d, 0.0, 0.0, 0.0, 0.0};
}

/** A reactive-load filter of order 4 over probeCoefficients; it refuses loads with entry 1 above 1e5. */
class ProbeFilter : public PowerAmpFilter<double, 4, 2, TDFII, 0>
{
public:
    // The override runs here because a base constructor cannot reach it. It leaves computations at
    // 1, so tests compare with a starting count rather than with 0.
    explicit ProbeFilter(float rateHz) : PowerAmpFilter(0, rateHz) { updateCoefficients(); }

    void updateCoefficients() override { recomputeCoefficients(); }

    // Refusal comes before any coefficient is written, so the analog and digital sets both stay as
    // they were. The counter includes refused attempts.
    bool recomputeCoefficients() noexcept override
    {
        ++computations;
        if (speakerLoad[1] > 1e5)
            return false;
        probeCoefficients(parameters, speakerLoad, analogNumerator, analogDenominator);
        updateDigitalCoefficients();
        return true;
    }

    int computations = 0;
};

using ProbeWrapper = FilterFactorizerWrapper<double, ProbeFilter, 4>;

std::unique_ptr<ProbeWrapper> makeWrapper()
{
    // The unique_ptr is passed on as an lvalue and cannot be copied, so the wrapper's constructor
    // has to accept it by reference. Tests reach the filter afterwards through wrapper->filter.
    auto filter = std::make_unique<ProbeFilter>(44100.0f);
    return std::make_unique<ProbeWrapper>(filter, 1, 0, 0, 1, 1000.0);
}

// Entries other than 1 and 2 keep their defaults. Entry 1 moves the second pole pair and decides
// refusal, and entry 2 changes only the gain.
Load loadWith(double entry1, double entry2)
{
    Load load = PowerAmpFilter<double, 4, 2, TDFII, 0>::defaultSpeakerLoad;
    load[1] = entry1;
    load[2] = entry2;
    return load;
}

TEST(CoefficientPublicationTest, ControlsWaitForThePublishingThreadAndCollapseIntoTheNewest)
{
    ProbeFilter filter(44100.0f);
    const Coefficients digitalBefore = filter.digitalDenominator;
    const int computationsBefore = filter.computations;

    // Two writes to one control and one to the other, the last without a refresh request, must end
    // in a single computation that uses 0.9 and 0.3.
    filter.setParameter(0, 0.1f, true);
    filter.setParameter(0, 0.9f, true);
    filter.setParameter(1, 0.3f, false);
    EXPECT_TRUE(filter.hasPendingCoefficients());
    EXPECT_EQ(filter.getParameter(0), 0.9f) << "the newest written value is visible at once";
    EXPECT_EQ(filter.parameters[0], 0.5f) << "but the coefficients' snapshot is not touched by the writer";
    EXPECT_EQ(filter.digitalDenominator, digitalBefore);
    EXPECT_EQ(filter.computations, computationsBefore);

    EXPECT_EQ(filter.publishPendingCoefficients(), PendingCoefficients::recomputed);
    EXPECT_FALSE(filter.hasPendingCoefficients());
    EXPECT_EQ(filter.computations, computationsBefore + 1) << "one computation for all pending writes";
    EXPECT_EQ(filter.parameters, (std::array<float, 2>{0.9f, 0.3f}));
    Coefficients numerator{}, denominator{};
    // Repeating the computation from the same float values gives identical doubles, so exact
    // equality is the right check.
    probeCoefficients({0.9f, 0.3f}, filter.speakerLoad, numerator, denominator);
    EXPECT_EQ(filter.analogDenominator, denominator);
    EXPECT_EQ(filter.analogNumerator, numerator);
    EXPECT_NE(filter.digitalDenominator, digitalBefore);

    // A write without refresh is taken along but computes nothing; nothing pending publishes nothing.
    filter.setParameter(1, 0.7f, false);
    EXPECT_EQ(filter.publishPendingCoefficients(), PendingCoefficients::none);
    EXPECT_EQ(filter.parameters[1], 0.7f);
    EXPECT_EQ(filter.computations, computationsBefore + 1);
    EXPECT_EQ(filter.publishPendingCoefficients(), PendingCoefficients::none);
}

TEST(CoefficientPublicationTest, PostedSpeakerLoadIsAppliedOnceAndARefusedOneLeavesTheLastGoodLoad)
{
    ProbeFilter filter(44100.0f);
    const Load good = loadWith(500.0, 7.0);
    // Nothing is published between the two posts, so the first load is replaced before it can be
    // applied.
    filter.postSpeakerLoad(loadWith(100.0, 1.0));
    filter.postSpeakerLoad(good);
    EXPECT_EQ(filter.speakerLoad, filter.defaultSpeakerLoad) << "applied only by the publishing thread";
    EXPECT_EQ(filter.publishPendingCoefficients(), PendingCoefficients::republish);
    EXPECT_EQ(filter.speakerLoad, good) << "the newest posted load wins";
    const Coefficients numerator = filter.analogNumerator;
    const Coefficients denominator = filter.analogDenominator;

    filter.postSpeakerLoad(loadWith(2e5, 9.0));
    // Moving control 0 from 0.5 to 0.25 would shift p0 from 2 pi * 350 to 2 pi * 325 and change
    // both polynomials. Their equality below therefore shows that the refused attempt did not
    // recompute with the good load either.
    filter.setParameter(0, 0.25f, true);
    EXPECT_EQ(filter.publishPendingCoefficients(), PendingCoefficients::republish);
    EXPECT_EQ(filter.speakerLoad, good) << "a refused load keeps the last good one";
    EXPECT_EQ(filter.parameters[0], 0.25f);
    EXPECT_EQ(filter.analogNumerator, numerator) << "and the coefficients computed with it";
    EXPECT_EQ(filter.analogDenominator, denominator);
    // The refused load has been used up, so it is not tried again on the next call.
    EXPECT_EQ(filter.publishPendingCoefficients(), PendingCoefficients::none);
}

TEST(CoefficientPublicationTest, WrapperPublishesChangedSetsAndEverySpeakerLoadOncePerBlock)
{
    auto wrapper = makeWrapper();
    std::array<double, 64> block{};
    // Runs one block, then further blocks until any crossfade has ended, and reports whether the
    // active sections changed. Ending without a fade in progress keeps one step's switch from
    // being counted in the next.
    auto runBlock = [&] {
        const auto sections = wrapper->activeSections;
        wrapper->processBlock(block.data(), block.data(), static_cast<int>(block.size()));
        while (wrapper->crossfading)
            wrapper->processBlock(block.data(), block.data(), static_cast<int>(block.size()));
        return wrapper->activeSections != sections;
    };

    // Writes the value the control already has, 0.5, which must not start a refactorization.
    wrapper->setParameter(0, 0.5f);
    EXPECT_FALSE(runBlock()) << "an unchanged control publishes nothing";
    wrapper->setParameter(0, 0.75f);
    EXPECT_TRUE(runBlock()) << "a changed control refactorizes at the next block";
    EXPECT_EQ(wrapper->filter->parameters[0], 0.75f);

    const Load load = loadWith(500.0, 7.0);
    wrapper->filter->postSpeakerLoad(load);
    EXPECT_TRUE(runBlock());
    // Unlike an unchanged control, a load equal to the current one still counts as a new
    // publication.
    wrapper->filter->postSpeakerLoad(load);
    EXPECT_TRUE(runBlock()) << "the same load again republishes";
    EXPECT_FALSE(runBlock()) << "but only once";
}

TEST(CoefficientPublicationTest, WritingPostingAndPublishingDoNotAllocate)
{
    auto wrapper = makeWrapper();
    ProbeFilter direct(44100.0f);
    std::array<double, 32> block{};
    const Load load = loadWith(800.0, 3.0);
    // Counting starts after the wrapper, the filter and the load exist, so the allocations of
    // makeWrapper() are left out.
    testing::ScopedAllocationCounter allocations;
    for (int i = 0; i < 20; ++i) {
        wrapper->setParameter(i % 2, 0.05f * static_cast<float>(i));
        wrapper->filter->postSpeakerLoad(load);
        wrapper->processBlock(block.data(), block.data(), static_cast<int>(block.size()));
        // Covers the per-sample entry point as well as the block one; the direct filter below
        // covers publication without a wrapper.
        wrapper->processSample(0.0);
        direct.setParameter(0, 0.05f * static_cast<float>(i), true);
        direct.postSpeakerLoad(load);
        direct.publishPendingCoefficients();
    }
    EXPECT_EQ(allocations.count(), 0u);
}

// Loads of family j have entry k equal to j + k / 16, so a load mixed from two writes shows at once.
Load familyLoad(int j)
{
    Load load{};
    // Sixteenths are exact in binary, so the check can use equality. Family 3 runs from 3 to 3.625
    // in entry 10.
    for (std::size_t k = 0; k < load.size(); ++k)
        load[k] = static_cast<double>(j) + static_cast<double>(k) / 16.0;
    return load;
}

// Takes j from entry 0 and demands that the rest fit it. If entry 5 came from family 4 in a load
// of family 3, it would be 4.3125 instead of 3.3125.
bool isFamilyLoad(const Load& load)
{
    const double j = load[0];
    if (j != std::floor(j))
        return false;
    for (std::size_t k = 0; k < load.size(); ++k)
        if (load[k] != j + static_cast<double>(k) / 16.0)
            return false;
    return true;
}

// Accepts the eighths from 0 to 1, the values the control thread writes; the starting value 0.5 is
// 4 / 8.
bool isWrittenControl(float v)
{
    return v == 0.5f || (v * 8.0f == std::floor(v * 8.0f) && v >= 0.0f && v <= 1.0f);
}

TEST(CoefficientPublicationTest, ConcurrentWritersNeverTearTheSetTheAudioThreadPublishes)
{
    auto wrapper = makeWrapper();
    // Publishing a family load before the threads start means the check in the loop never meets
    // the default load, which need not follow the pattern.
    wrapper->filter->postSpeakerLoad(familyLoad(1));
    wrapper->publishPendingCoefficients();

    // The flag carries no data, so relaxed ordering is enough; the joins at the end provide the
    // synchronization.
    std::atomic<bool> stop{false};
    std::thread controls([&] {
        // As 2 and 9 share no factor, both controls run through all nine values.
        for (int i = 0; !stop.load(std::memory_order_relaxed); ++i)
            wrapper->setParameter(i % 2, static_cast<float>(i % 9) / 8.0f);
    });
    std::thread messageLoads([&] {
        // This thread stays within families 2 to 500 and the next one within 600 to 1600, so the
        // two never post the same load. Entry 1 stays far below 1e5, so no load is refused and the
        // coefficients must match the snapshot in every block.
        for (int j = 2; !stop.load(std::memory_order_relaxed); j = j % 500 + 2)
            wrapper->filter->postSpeakerLoad(familyLoad(j));
    });
    std::thread automatedLoads([&] {
        for (int j = 600; !stop.load(std::memory_order_relaxed); j = j % 1100 + 600)
            wrapper->filter->postSpeakerLoad(familyLoad(j));
    });

    std::array<double, 64> block{};
    int failures = 0;
    // Stopping after five failures keeps a broken build from flooding the log with thousands of
    // messages.
    for (int b = 0; b < 3000 && failures < 5; ++b) {
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = std::sin(0.01 * static_cast<double>(b * 64 + static_cast<int>(i)));
        wrapper->processBlock(block.data(), block.data(), static_cast<int>(block.size()));
        // Reading these members without a lock relies on the rule under test: only the publishing
        // thread, here this one, changes them.
        const ProbeFilter& f = *wrapper->filter;
        Coefficients numerator{}, denominator{};
        // Rebuilds the coefficients from the snapshot the filter holds. A set computed from one
        // pair of inputs and stored beside another would differ here.
        probeCoefficients(f.parameters, f.speakerLoad, numerator, denominator);
        const bool consistent = isFamilyLoad(f.speakerLoad) && isWrittenControl(f.parameters[0]) &&
                                isWrittenControl(f.parameters[1]) && f.analogNumerator == numerator &&
                                f.analogDenominator == denominator && std::isfinite(block.back());
        if (!consistent)
            ++failures;
        EXPECT_TRUE(consistent) << "block " << b << " load[0] " << f.speakerLoad[0] << " load[10] "
                                << f.speakerLoad[10];
    }
    // The threads use the wrapper by reference and must be joined before it is destroyed. The loop
    // uses EXPECT rather than ASSERT because an early return would destroy joinable threads and
    // terminate the program.
    stop.store(true, std::memory_order_relaxed);
    controls.join();
    messageLoads.join();
    automatedLoads.join();
}

// Holds 96 bytes that a writer fills with one repeated word, so a value mixed from two writes
// shows up as unequal words.
struct Stamp
{
    std::array<std::uint64_t, 12> words{};
};

TEST(LatestValueMailboxTest, ReaderSeesWholeValuesInEachWritersOrderAndTheNewestLast)
{
    LatestValueMailbox<Stamp> mailbox;
    Stamp out;
    EXPECT_FALSE(mailbox.take(out)) << "nothing posted yet";

    constexpr int writers = 3;
    constexpr std::uint64_t perWriter = 20000;
    std::atomic<int> running{writers};
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w) {
        // The index w is captured by value because the loop goes on changing it while the thread
        // runs.
        threads.emplace_back([&, w] {
            for (std::uint64_t n = 1; n <= perWriter; ++n) {
                Stamp s;
                // The upper 32 bits name the writer and the lower 32 count its posts: the third
                // post of writer 1 is 4294967299. Counting from 1 lets 0 in lastSeen mean that
                // nothing has been seen.
                s.words.fill((static_cast<std::uint64_t>(w) << 32) | n);
                mailbox.post(s);
            }
            running.fetch_sub(1, std::memory_order_relaxed);
        });
    }
    std::array<std::uint64_t, writers> lastSeen{};
    int taken = 0;
    bool whole = true, ordered = true;
    // Skipped numbers are allowed, since a newer post may replace one not yet taken. Only a repeat
    // or a step backwards within one writer counts as an error.
    while (running.load(std::memory_order_relaxed) > 0) {
        if (!mailbox.take(out))
            continue;
        ++taken;
        for (std::uint64_t word : out.words)
            whole = whole && word == out.words[0];
        const auto w = static_cast<std::size_t>(out.words[0] >> 32);
        const std::uint64_t n = out.words[0] & 0xffffffffu;
        // The range test on w comes first so that a damaged stamp cannot index past lastSeen.
        ordered = ordered && w < writers && n > lastSeen[w];
        if (w < writers)
            lastSeen[w] = n;
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_TRUE(whole) << "a taken value is one complete write";
    EXPECT_TRUE(ordered) << "no writer's value is seen twice or after a newer one of the same writer";
    EXPECT_GT(taken, 0);

    // The loop may end with a writer's last value still waiting, so this post must replace it.
    // With all writers joined, 42 is certain to be the newest.
    Stamp last;
    last.words.fill(42);
    mailbox.post(last);
    ASSERT_TRUE(mailbox.take(out));
    EXPECT_EQ(out.words, last.words) << "the newest post is the one taken";
    EXPECT_FALSE(mailbox.take(out)) << "and it is taken once";
}

} // namespace
} // namespace Vantor
