#pragma once

#include "services/local/PluginProcReport.h"

#include <cstdint>

/** The receiver of the processors' usage records, shared by every processor of the process. */
class IPluginProcReportHandler
{
public:
    virtual ~IPluginProcReportHandler() = default;

    /** Answers the instance counter and increments it: consecutive ids for consecutive processors. Any thread. */
    virtual int32_t getNextPluginInstanceId() = 0;

    /** Takes the record over (moves it) into the handler's queue, or drops and counts it when the queue is full;
        returns at once. Audio thread; lock-free, allocates nothing. */
    virtual void handleReport(PluginProcReport& record) noexcept = 0;
};
