/*
 * Checks the reports that describe processed audio blocks: which instance sent them, the rate,
 * length and time they carry, and the account generation they belong to. The first test isolates
 * the reporter with a handler that keeps its records. The others build whole applications and go
 * through their services, which share one handler and draw their ids from it. The installed
 * account provider is global state, so the test that sets one also removes it.
 */
#include "assembly/ZelvikProductAssembly.h"
#include "product/tests/ZelvikApplicationTestSupport.h"
#include "services/exchange/AccountSignIn.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ZelvikApplicationTesting;

int64_t nowMs()
{
    // Uses the wall clock, as the reports' timestamps are compared with it directly.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

struct CapturingHandler : IPluginProcReportHandler
{
    std::vector<std::string> getMostRecentlyUsedPackNames(bool, bool, int) override { return {}; }
    bool handleReport(const PluginProcReport& record) noexcept override
    {
        // Keeps a copy, so a test can inspect the record after the reporting call has returned.
        records.push_back(record);
        return true;
    }
    int32_t getNextPluginInstanceId() override { return nextId++; }

    // Each reporter takes one id when it is built, so the first gets 40 and the second 41.
    int32_t nextId = 40;
    std::vector<PluginProcReport> records;
};

TEST(PluginProcessorReporterTest, StampsItsInstanceIdOnEveryRecord)
{
    auto handler = std::make_shared<CapturingHandler>();
    PluginProcessorReporter first(handler);
    PluginProcessorReporter second(handler);
    EXPECT_EQ(first.getPluginInstanceId(), 40);
    EXPECT_EQ(second.getPluginInstanceId(), 41);

    PluginProcReport record;
    record.setPackName("Amp 3");
    record.numSamples = 128;
    // A wrong id set on purpose: the reporter must replace it with its own 41 and leave the other
    // fields alone.
    record.pluginInstanceId = 7;
    second.report(record);
    ASSERT_EQ(handler->records.size(), 1u);
    EXPECT_EQ(handler->records[0].pluginInstanceId, 41);
    EXPECT_EQ(handler->records[0].numSamples, 128);
    EXPECT_EQ(std::string(handler->records[0].getPackName()), "Amp 3");

    // Without a handler the id is -1, and report() must simply return.
    PluginProcessorReporter detached(nullptr);
    EXPECT_EQ(detached.getPluginInstanceId(), -1);
    detached.report(record);
}

struct BlockCase
{
    double sampleRate;
    int numSamples;
    // The rate with its fraction cut off, not rounded: 88200.7 is reported as 88200.
    int32_t reportedRate;
};

TEST(ZelvikServicesTest, ReportsEveryBlockWithTruncatedRateAndWallClockTime)
{
    ZelvikAudioApplication application{ZelvikProductAssembly::get()};
    // The second case has no samples, and even an empty block must yield a complete report.
    const BlockCase cases[] = {{44100.0, 64, 44100}, {88200.7, 0, 88200}, {48000.0, 1024, 48000}};
    for (const BlockCase& c : cases) {
        application.setRateAndBufferSizeDetails(c.sampleRate, 1024);
        juce::AudioBuffer<float> buffer(2, c.numSamples);
        // The two readings enclose the call, so the timestamp can be checked without a fixed
        // tolerance.
        const int64_t before = nowMs();
        const PluginProcReport record = application.services.makeBlockReport(buffer);
        const int64_t after = nowMs();
        EXPECT_EQ(record.sampleRate, c.reportedRate) << c.sampleRate;
        EXPECT_EQ(record.numSamples, c.numSamples) << c.sampleRate;
        EXPECT_TRUE(record.getPackName().empty()) << "no module in the amplifier slot";
        EXPECT_GE(record.timestamp, before);
        EXPECT_LE(record.timestamp, after);
    }
}

// An account provider whose account changes when the test says so.
class ChangingAccount final : public AccountSignIn
{
public:
    std::string getEmail() const override { return {}; }
    std::string getBearerToken() const override { return {}; }
    std::string renewToken() override { return "none"; }
    std::uint64_t getGeneration() const override { return generation.load(); }
    std::string getEmailOfGeneration(std::uint64_t) const override { return {}; }

    void change()
    {
        // The number goes up before the notification, so a listener that reads it at once sees the
        // new value.
        ++generation;
        notifyChanged();
    }

private:
    // Starts above 0, because 0 is what a report carries when no provider is installed. Two
    // changes take it from 4 to 6.
    std::atomic<std::uint64_t> generation{4};
};

TEST(ZelvikServicesTest, ReportCarriesTheAccountGenerationOfItsBlock)
{
    ZelvikAudioApplication application{ZelvikProductAssembly::get()};
    juce::AudioBuffer<float> buffer(2, 32);
    const auto account = std::make_shared<ChangingAccount>();
    AccountSignIn::install(account);
    EXPECT_EQ(application.services.makeBlockReport(buffer).accountGeneration, 4u);
    account->change();
    account->change();
    EXPECT_EQ(application.services.makeBlockReport(buffer).accountGeneration, 6u);
    // Removes the provider again so that later tests do not inherit this account, and the next
    // report must fall back to 0.
    AccountSignIn::install(nullptr);
    EXPECT_EQ(application.services.makeBlockReport(buffer).accountGeneration, 0u);
}

TEST(ZelvikServicesTest, ProcessorsShareOneHandlerAndGetConsecutiveIds)
{
    ZelvikAudioApplication first(ZelvikProductAssembly::get());
    ZelvikAudioApplication second(ZelvikProductAssembly::get());
    EXPECT_EQ(first.services.reporter.getHandler(), second.services.reporter.getHandler());
    EXPECT_NE(first.services.reporter.getHandler(), nullptr);
    const int32_t firstId = first.services.reporter.getPluginInstanceId();
    EXPECT_GE(firstId, 100);
    EXPECT_LE(firstId, 999999);
    // Both applications draw from the same handler, one directly after the other, so the ids are
    // neighbours.
    EXPECT_EQ(second.services.reporter.getPluginInstanceId(), firstId + 1);
    EXPECT_EQ(first.services.manager.getReportHandler(), first.services.reporter.getHandler());
    EXPECT_NE(first.services.manager.getPluginInterface(), nullptr);
    // The two managers must not share a plugin interface, even within one application.
    EXPECT_NE(first.mirrexManager.getPluginInterface(), first.services.manager.getPluginInterface());
}

TEST(ZelvikServicesTest, ReportingABlockAllocatesNothing)
{
    ZelvikAudioApplication application{ZelvikProductAssembly::get()};
    application.prepareToPlay(44100.0, 256);
    juce::AudioBuffer<float> buffer(2, 256);
    buffer.clear();
    // Construction, prepareToPlay and the buffer may allocate, so counting starts after them and
    // covers just the 50 reports.
    Vantor::testing::ScopedAllocationCounter allocations;
    for (int i = 0; i < 50; ++i)
        application.services.reportBlock(buffer);
    EXPECT_EQ(allocations.count(), 0u);
}

} // namespace
