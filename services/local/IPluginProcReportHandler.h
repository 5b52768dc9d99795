#pragma once

#include "services/local/PluginProcReport.h"

#include <cstdint>
#include <string>
#include <vector>

/** The receiver of the processors' usage records, shared by every processor of the process. */
class IPluginProcReportHandler
{
public:
    virtual ~IPluginProcReportHandler() = default;

    /** The short pack names the signed-in account used most recently, newest first: at most `limit` (100 for a
        negative limit); empty when both flags are false, `limit` is 0 or nobody is signed in. Any thread; blocks on
        the database unless the answer is cached; allocates; throws std::runtime_error when the query keeps failing. */
    virtual std::vector<std::string> getMostRecentlyUsedPackNames(bool firstFlag, bool secondFlag, int limit) = 0;

    /** Copies the record into the handler's queue: true when queued, false when the queue was full and the record
        was dropped (and counted). Audio thread; lock-free, allocates nothing, also on a thread's first call. */
    virtual bool handleReport(const PluginProcReport& record) noexcept = 0;

    /** Answers the instance counter and increments it: consecutive ids for consecutive processors. Any thread. */
    virtual int32_t getNextPluginInstanceId() = 0;
};
