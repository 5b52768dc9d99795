/*
 * Hands every caller the same default environment, built thread-safely on the first call.
 */
#include "services/local/ReportHandlerEnvironment.h"

std::shared_ptr<ReportHandlerEnvironment> ReportHandlerEnvironment::getDefault()
{
    static const std::shared_ptr<ReportHandlerEnvironment> environment = std::make_shared<ReportHandlerEnvironment>();
    return environment;
}
