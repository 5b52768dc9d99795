#pragma once

/** The program metadata keys of the two cabinets and the texts of their type values, defined here once: the signal
    chain reads them, and the product's metadata keys (ZelvikMetadataKeys) offer them among the others. NUL-terminated
    texts that live as long as the process; any thread.
*/
struct ZelvikCabinetKeys
{
    /** String cabinet model of cabinet 1 or 2, or void. */
    static constexpr const char* cab1Model = "Cab1Model";
    static constexpr const char* cab2Model = "Cab2Model";
    /** String path of a user impulse response, or void. */
    static constexpr const char* cab1IRPath = "Cab1IRPath";
    static constexpr const char* cab2IRPath = "Cab2IRPath";
    /** cabTypeInternal or cabTypeExternal, for either cabinet. */
    static constexpr const char* cab1Type = "Cab1Type";
    static constexpr const char* cab2Type = "Cab2Type";

    // Values of the type keys (both cabinets use the same texts).
    static constexpr const char* cabTypeInternal = "Cab1TypeInternal";
    static constexpr const char* cabTypeExternal = "Cab1TypeExternal";
};
