/*
 * Measures nesting in one pass, without recursion.
 */
#include "services/exchange/MirrexJsonNesting.h"

bool isJsonNestedDeeperThan(std::string_view json, int maxDepth) noexcept
{
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            // Skipping the escaped byte keeps an escaped quote from ending the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            // With maxDepth 2, "[[[" stops at the third bracket.
            if (++depth > maxDepth)
                return true;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return false;
}
