#pragma once

#include "services/local/ReportUploader.h"

#include <memory>

class AutoLoginManager;

/** The usage-report handler's way to the service: the database of the manager's configuration, the automatic
    session's account, the account provider's record of generations, the manager's sign-in refresh and its client's
    usage-report request. Holds the manager, which therefore lives while the handler does. Any thread; every member
    may block and allocates.
*/
class AutoLoginReportUploader final : public ReportUploader
{
public:
    explicit AutoLoginReportUploader(std::shared_ptr<AutoLoginManager> manager);

    std::string getDatabasePath() override;
    std::string getAccountText() override;
    std::string getEmailOfGeneration(uint64_t generation) override;
    void refreshLoginIfNeeded() override;
    bool postUsageReports(const std::vector<ReportEntry>& rows) override;

private:
    std::shared_ptr<AutoLoginManager> manager;
};
