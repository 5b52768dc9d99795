#include "services/exchange/juce/AutoLoginReportUploader.h"

#include "services/exchange/AccountSignIn.h"
#include "services/exchange/juce/AutoLoginManager.h"
#include "services/exchange/juce/MirrexSession.h"

AutoLoginReportUploader::AutoLoginReportUploader(std::shared_ptr<AutoLoginManager> autoLoginManager)
    : manager(std::move(autoLoginManager))
{}

std::string AutoLoginReportUploader::getDatabasePath()
{
    return manager->getClient().getConfig().databaseFile.getFullPathName().toStdString();
}

std::string AutoLoginReportUploader::getAccountText()
{
    return MirrexSession::getUserEmail();
}

std::string AutoLoginReportUploader::getEmailOfGeneration(uint64_t generation)
{
    return AccountSignIn::getInstance()->getEmailOfGeneration(generation);
}

void AutoLoginReportUploader::refreshLoginIfNeeded()
{
    manager->refreshLoginIfNeeded(false);
}

bool AutoLoginReportUploader::postUsageReports(const std::vector<ReportEntry>& rows)
{
    juce::Array<MirrexClient::UsageReport> reports;
    for (const ReportEntry& row : rows)
        reports.add({juce::String::fromUTF8(row.mPackName.data(), static_cast<int>(row.mPackName.size())),
                     static_cast<std::int32_t>(row.mTotalUsec), row.mInitialTstamp, row.mLastCallTstamp});
    return manager->getClient().postUsageReports(reports, nullptr).wasOk();
}
