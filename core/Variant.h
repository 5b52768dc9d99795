#pragma once

#include "core/Array.h"
#include "core/String.h"

#include <cstdint>

namespace Vantor {

class VariantObject;

/** The framework's dynamically typed value: void, bool, int32, double, String, object (named members in insertion
    order) or array. The in-memory form of the JSON text and of metadata and binding values.

    Each Variant owns its payload exclusively: copies are deep (only String texts, which are immutable, are shared).
    Strings, objects and arrays live on the heap, so making or copying such a Variant allocates; the other tags do
    not. Not synchronised: one thread at a time; copies may go to other threads.

    The typed accessors (getBool ... asArray) are meant for a Variant of the matching tag, which callers test first;
    for another tag they give the empty value of the accessor's type (false, 0, 0.0, a null String, an empty object
    or array) and never read the payload as a wrong type.
*/
class Variant
{
public:
    /** The tag. The numbers are part of the stored format's meaning and never change. */
    enum class Type : int32_t
    {
        Void = 0,
        Bool = 1,
        Int = 2,
        Double = 3,
        String = 4,
        Object = 5,
        Array = 6
    };

    /** A void Variant shared by the whole program: what object lookup answers for a missing member. Never changed. */
    static const Variant voidValue;

    /** A void Variant. Allocates nothing. */
    constexpr Variant() noexcept : payload{} {}
    /** Tag Bool. */
    Variant(bool value) noexcept;
    /** Tag Int. */
    Variant(int32_t value) noexcept;
    /** Tag Double. */
    Variant(double value) noexcept;
    /** Tag String, holding a new String made (normalised) from NUL-terminated UTF-8; a null pointer gives a null
        String. Allocates. */
    Variant(const char* utf8);
    /** Tag String, sharing text's bytes. Allocates the holder. */
    Variant(const String& text);
    /** Tag Object, holding a copy of the members. Allocates. */
    Variant(const VariantObject& members);
    /** The empty value of a tag: false, 0, 0.0, a null String, an object without members or storage, an array
        without elements and room for 16. Allocates for String, Object and Array. */
    explicit Variant(Type type);

    /** A deep copy. Allocates for String, Object and Array. */
    Variant(const Variant& other);
    /** Takes the payload; other becomes void. Allocates nothing. */
    Variant(Variant&& other) noexcept;
    /** Replaces the payload by a deep copy of other; nothing when other is this Variant. other may be part of this
        Variant's own payload (a member or element): the copy is made before the old payload goes. */
    Variant& operator=(const Variant& other);
    /** Takes other's payload (other becomes void) after destroying the old one. */
    Variant& operator=(Variant&& other) noexcept;
    /** Destroys the payload. */
    ~Variant();

    /** Make this a bool, int32 or double holding value; the old payload goes when the tag changes. */
    void setBool(bool value) noexcept;
    void setInt(int32_t value) noexcept;
    void setDouble(double value) noexcept;
    /** Make this a String sharing text; a held String is assigned in place. May allocate. */
    void setString(const String& text);
    /** Make this an object holding copies of members; a held member array is reassigned in place (it keeps its
        storage and grows it to count * 3 / 2 + 1 when too small). members may be part of this Variant. Allocates. */
    void setObject(const VariantObject& members);
    /** Make this an array holding copies of elements, assigned in place when already an array (as setObject).
        elements may be part of this Variant. Allocates. */
    void setArray(const Array<Variant>& elements);

    /** The tag. */
    Type getType() const noexcept { return type; }
    bool isVoid() const noexcept { return type == Type::Void; }
    bool isBool() const noexcept { return type == Type::Bool; }
    bool isInt() const noexcept { return type == Type::Int; }
    bool isString() const noexcept { return type == Type::String; }
    bool isObject() const noexcept { return type == Type::Object; }
    bool isArray() const noexcept { return type == Type::Array; }
    /** True for Int and Double. */
    bool isNumber() const noexcept { return type == Type::Int || type == Type::Double; }

    /** The held bool; false for another tag. */
    bool getBool() const noexcept;
    /** The held int32; 0 for another tag. */
    int32_t getInt() const noexcept;
    /** The held double; 0.0 for another tag. */
    double getDouble() const noexcept;
    /** A share of the held String; a null String for another tag. */
    String getString() const noexcept;
    /** A copy of the held members; an empty object for another tag. Allocates. */
    VariantObject getObject() const;

    /** The held member array itself, to read or change in place. For another tag: a per-thread scratch object,
        emptied on each call, so changes through it reach nothing. */
    VariantObject& asObject() noexcept;
    /** The held member array; a shared empty object for another tag. */
    const VariantObject& asObject() const noexcept;
    /** The held element array itself, to read or change in place; for another tag a per-thread emptied scratch. */
    Array<Variant>& asArray() noexcept;
    /** The held element array; a shared empty array for another tag. */
    const Array<Variant>& asArray() const noexcept;

    /** The numeric value: the int32 converted, the double, or 0 for every other tag. */
    double toDouble() const noexcept;
    /** toDouble narrowed to float. */
    float toFloat() const noexcept;

    /** Equal only when the tags are equal and not Void: so a void Variant equals nothing, itself included. Bools and
        int32s by value, doubles by IEEE comparison (NaN equals nothing), Strings when both are non-null with
        identical bytes, objects when they are the same member array or have, position by position, members with
        non-null identical names and equal values, arrays when they have position by position equal elements. */
    bool operator==(const Variant& other) const noexcept;
    /** The negation of operator==, so true between two void Variants. */
    bool operator!=(const Variant& other) const noexcept { return !(*this == other); }

private:
    void destroyPayload() noexcept;
    void copyPayloadFrom(const Variant& other);

    Type type = Type::Void;
    union Payload
    {
        bool boolValue;
        int32_t intValue;
        double doubleValue;
        String* string;
        VariantObject* object;
        Array<Variant>* array;
    } payload;
};

/** One member of an object: a name and a value. */
class NamedVariant
{
public:
    /** A null name and a void value. */
    NamedVariant() noexcept = default;
    /** A share of memberName and a deep copy of memberValue. */
    NamedVariant(const String& memberName, const Variant& memberValue);
    NamedVariant(const NamedVariant& other) = default;
    NamedVariant(NamedVariant&& other) noexcept = default;
    /** Shares other's name and assigns its value; nothing on itself. */
    NamedVariant& operator=(const NamedVariant& other);
    NamedVariant& operator=(NamedVariant&& other) noexcept = default;
    ~NamedVariant() = default;

    /** True when both names are non-null with identical bytes and the values are equal (Variant::operator==). */
    bool operator==(const NamedVariant& other) const noexcept;

    String name;
    Variant value;
};

/** The member list of an object Variant: an Array of NamedVariant in insertion order. Names are compared as exact
    bytes; a null name never matches and a null name asked for matches nothing. Lookup is a linear scan from the
    first member, and the first match wins; setProperty never adds a second member with a name already present. */
class VariantObject : public Array<NamedVariant>
{
public:
    using Array<NamedVariant>::Array;

    /** True when a member has that name. */
    bool hasProperty(const String& name) const noexcept;

    /** The value of the first member with that name, or Variant::voidValue when there is none (nothing is added). */
    const Variant& getProperty(const String& name) const noexcept;

    /** Assigns value to the first member with that name, keeping its position; otherwise appends a member (a share
        of the name, a deep copy of value). value may be part of this object. May allocate. */
    void setProperty(const String& name, const Variant& value);

    /** The name of the member at index; a null String outside the object. */
    const String& getPropertyName(int index) const noexcept;

    /** The value of the member at index; Variant::voidValue outside the object. */
    const Variant& getPropertyValue(int index) const noexcept;

private:
    int indexOfProperty(const String& name) const noexcept;
};

} // namespace Vantor
