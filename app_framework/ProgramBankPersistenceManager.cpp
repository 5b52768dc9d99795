/*
 * Answers success for every file without opening it, leaving rejection to load.
 */
#include "app_framework/ProgramBankPersistenceManager.h"

namespace Vantor {

Result ProgramBankPersistenceManager::check(const File&)
{
    return Result::success();
}

} // namespace Vantor
