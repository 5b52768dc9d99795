#pragma once

#include "services/local/ReportEntry.h"

#include <cstdint>
#include <string>
#include <vector>

/** What the usage-report handler needs of the preset-sharing service, implemented on the service's side so that the
    handler's threads stay free of it: where the database lies, who is signed in, the sign-in refresh and the upload.
    Every member is called from the handler's own threads (the query's from its caller's) and may block and allocate.
*/
class ReportUploader
{
public:
    virtual ~ReportUploader() = default;

    /** The database file (".dbqv" in the service folder). */
    virtual std::string getDatabasePath() = 0;
    /** The e-mail the automatic session was signed in for; empty when nobody is. Rows of this account are sent. */
    virtual std::string getAccountText() = 0;
    /** The e-mail that was signed in at the account provider's `generation` (empty when unknown or nobody). */
    virtual std::string getEmailOfGeneration(uint64_t generation) = 0;
    /** Renews the automatic session when its token is about to expire, so that the upload carries a valid one. */
    virtual void refreshLoginIfNeeded() = 0;
    /** Sends the rows' pack names, processed times and time stamps, in order; true when the service took them. */
    virtual bool postUsageReports(const std::vector<ReportEntry>& rows) = 0;
};
