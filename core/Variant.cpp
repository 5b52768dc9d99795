/*
 * Keeps a tag and a union in step: the tag alone says which union member may be read, and for
 * String, Object and Array that member is a heap pointer this Variant owns. Constructors and
 * setters establish the pair, destroyPayload ends it, and copyPayloadFrom duplicates it, recursing
 * as nested values are copied in turn. Setters that allocate a new holder build it before the old
 * payload goes. Accessors test the tag and fall back to an empty value, and name lookups in
 * objects go through one linear scan.
 */
#include "core/Variant.h"

#include <new>
#include <utility>

namespace Vantor {

// Constant-initialised through the constexpr constructor, so static initialisers elsewhere can
// already refer to it.
const Variant Variant::voidValue;

namespace {

constexpr int initialArrayCapacity = 16;

} // namespace

Variant::Variant(bool value) noexcept : type(Type::Bool), payload{}
{
    payload.boolValue = value;
}

Variant::Variant(int32_t value) noexcept : type(Type::Int), payload{}
{
    payload.intValue = value;
}

Variant::Variant(double value) noexcept : type(Type::Double), payload{}
{
    payload.doubleValue = value;
}

Variant::Variant(const char* utf8) : type(Type::String), payload{}
{
    payload.string = new String(utf8);
}

Variant::Variant(const String& text) : type(Type::String), payload{}
{
    payload.string = new String(text);
}

Variant::Variant(const VariantObject& members) : type(Type::Object), payload{}
{
    payload.object = new VariantObject(members);
}

Variant::Variant(Type emptyOfType) : type(emptyOfType), payload{}
{
    switch (emptyOfType) {
    case Type::String:
        payload.string = new String();
        break;
    case Type::Object:
        payload.object = new VariantObject();
        break;
    case Type::Array:
        payload.array = new Array<Variant>(initialArrayCapacity);
        break;
    case Type::Bool:
    case Type::Int:
    case Type::Double:
        break;
    // Takes Void and also numbers outside the enumeration: static_cast<Type>(9) ends up Void, not
    // as a tag the other switches do not know.
    default:
        type = Type::Void;
        break;
    }
}

Variant::Variant(const Variant& other) : payload{}
{
    copyPayloadFrom(other);
}

Variant::Variant(Variant&& other) noexcept : type(other.type), payload(other.payload)
{
    // Without this both Variants would delete the same pointer.
    other.type = Type::Void;
    other.payload = Payload{};
}

Variant& Variant::operator=(const Variant& other)
{
    if (this != &other) {
        // other may live inside this Variant's payload, so it is copied before that payload is destroyed.
        Variant copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept
{
    if (this != &other) {
        destroyPayload();
        type = std::exchange(other.type, Type::Void);
        payload = std::exchange(other.payload, Payload{});
    }
    return *this;
}

Variant::~Variant()
{
    destroyPayload();
}

// Nested values go recursively with their container. Leaves a Void Variant, so a second call frees
// nothing and a setter must write its new tag afterwards.
void Variant::destroyPayload() noexcept
{
    switch (type) {
    case Type::String:
        delete payload.string;
        break;
    case Type::Object:
        delete payload.object;
        break;
    case Type::Array:
        delete payload.array;
        break;
    default:
        break;
    }
    type = Type::Void;
    payload = Payload{};
}

// Overwrites the payload without freeing it, so it may only run on a Variant that owns nothing, as
// in the copy constructor. Heap pointers are dereferenced unchecked: a String, Object or Array tag
// must come with a non-null one.
void Variant::copyPayloadFrom(const Variant& other)
{
    switch (other.type) {
    case Type::String:
        payload.string = new String(*other.payload.string);
        break;
    case Type::Object:
        payload.object = new VariantObject(*other.payload.object);
        break;
    case Type::Array:
        payload.array = new Array<Variant>(*other.payload.array);
        break;
    default:
        payload = other.payload;
        break;
    }
    type = other.type;
}

void Variant::setBool(bool value) noexcept
{
    if (type != Type::Bool) {
        destroyPayload();
        type = Type::Bool;
    }
    payload.boolValue = value;
}

void Variant::setInt(int32_t value) noexcept
{
    // A matching tag means nothing on the heap to free. setInt(5) on a String deletes the String,
    // passes through Void, then stores Int and 5.
    if (type != Type::Int) {
        destroyPayload();
        type = Type::Int;
    }
    payload.intValue = value;
}

void Variant::setDouble(double value) noexcept
{
    if (type != Type::Double) {
        destroyPayload();
        type = Type::Double;
    }
    payload.doubleValue = value;
}

void Variant::setString(const String& text)
{
    if (type == Type::String) {
        *payload.string = text;
        return;
    }
    // Allocated first because text may be a String inside the object or array held here, and
    // because a throwing allocation then leaves the old value intact.
    auto* held = new String(text);
    destroyPayload();
    type = Type::String;
    payload.string = held;
}

void Variant::setObject(const VariantObject& members)
{
    if (type == Type::Object) {
        if (&members != payload.object) {
            // members may be nested inside the held object; reassigning in place would destroy it first.
            const VariantObject copy(members);
            *payload.object = copy;
        }
        return;
    }
    // members may belong to an element of the array held here, so they are copied while that array
    // still exists.
    auto* held = new VariantObject(members);
    destroyPayload();
    type = Type::Object;
    payload.object = held;
}

void Variant::setArray(const Array<Variant>& elements)
{
    if (type == Type::Array) {
        if (&elements != payload.array) {
            // elements may be nested in the held array: setting [[1, 2]] to its own element 0
            // copies [1, 2] first, then replaces the outer list with it.
            const Array<Variant> copy(elements);
            *payload.array = copy;
        }
        return;
    }
    auto* held = new Array<Variant>(elements);
    destroyPayload();
    type = Type::Array;
    payload.array = held;
}

bool Variant::getBool() const noexcept
{
    return type == Type::Bool && payload.boolValue;
}

int32_t Variant::getInt() const noexcept
{
    return type == Type::Int ? payload.intValue : 0;
}

double Variant::getDouble() const noexcept
{
    return type == Type::Double ? payload.doubleValue : 0.0;
}

String Variant::getString() const noexcept
{
    return type == Type::String ? *payload.string : String();
}

VariantObject Variant::getObject() const
{
    return type == Type::Object ? *payload.object : VariantObject();
}

VariantObject& Variant::asObject() noexcept
{
    if (type == Type::Object)
        return *payload.object;
    // Shared by all mismatched calls on this thread, so two references obtained this way are the
    // same object and the later call empties what was written through the earlier one.
    thread_local VariantObject scratch;
    scratch.clear();
    return scratch;
}

const VariantObject& Variant::asObject() const noexcept
{
    if (type == Type::Object)
        return *payload.object;
    // Needs no per-thread copy or clearing, since callers only get const access.
    static const VariantObject empty;
    return empty;
}

Array<Variant>& Variant::asArray() noexcept
{
    if (type == Type::Array)
        return *payload.array;
    thread_local Array<Variant> scratch;
    scratch.clear();
    return scratch;
}

const Array<Variant>& Variant::asArray() const noexcept
{
    if (type == Type::Array)
        return *payload.array;
    static const Array<Variant> empty;
    return empty;
}

double Variant::toDouble() const noexcept
{
    if (type == Type::Int)
        return static_cast<double>(payload.intValue);
    if (type == Type::Double)
        return payload.doubleValue;
    return 0.0;
}

float Variant::toFloat() const noexcept
{
    // An int32 beyond 24 significant bits may be rounded: 16777217 becomes 16777216.
    return static_cast<float>(toDouble());
}

bool Variant::operator==(const Variant& other) const noexcept
{
    // No numeric promotion, so Int 1 and Double 1.0 differ.
    if (type != other.type)
        return false;
    switch (type) {
    case Type::Bool:
        return payload.boolValue == other.payload.boolValue;
    case Type::Int:
        return payload.intValue == other.payload.intValue;
    case Type::Double:
        return payload.doubleValue == other.payload.doubleValue;
    case Type::String:
        return *payload.string == *other.payload.string;
    case Type::Object:
        // The pointers match only when a Variant is compared with itself; it is then equal even if
        // a member is void or NaN, which a member-by-member comparison would reject.
        return payload.object == other.payload.object || payload.object->equals(*other.payload.object);
    case Type::Array:
        return payload.array->equals(*other.payload.array);
    default:
        return false;
    }
}

NamedVariant::NamedVariant(const String& memberName, const Variant& memberValue) : name(memberName), value(memberValue)
{}

NamedVariant& NamedVariant::operator=(const NamedVariant& other)
{
    if (this != &other) {
        name = other.name;
        // other may sit inside this value; Variant's assignment copies it before destroying the
        // old payload.
        value = other.value;
    }
    return *this;
}

bool NamedVariant::operator==(const NamedVariant& other) const noexcept
{
    return name == other.name && value == other.value;
}

int VariantObject::indexOfProperty(const String& name) const noexcept
{
    if (name.isNull())
        return -1;
    const NamedVariant* members = data();
    for (int i = 0; i < count(); ++i)
        if (members[i].name == name)
            return i;
    return -1;
}

bool VariantObject::hasProperty(const String& name) const noexcept
{
    return indexOfProperty(name) >= 0;
}

// The reference points into the member storage, so it must not be kept across changes that can
// reallocate or remove members.
const Variant& VariantObject::getProperty(const String& name) const noexcept
{
    const int index = indexOfProperty(name);
    return index >= 0 ? data()[index].value : Variant::voidValue;
}

void VariantObject::setProperty(const String& name, const Variant& value)
{
    const int index = indexOfProperty(name);
    // A null name is never found, so each call with one appends another member. When appending,
    // the temporary already holds a deep copy, so value may come from storage that add
    // reallocates.
    if (index >= 0)
        data()[index].value = value;
    else
        add(NamedVariant(name, value));
}

const String& VariantObject::getPropertyName(int index) const noexcept
{
    return (*this)[index].name;
}

const Variant& VariantObject::getPropertyValue(int index) const noexcept
{
    // Indexing through data() has no range check of its own, so -1 and count() are caught here.
    return index >= 0 && index < count() ? data()[index].value : Variant::voidValue;
}

} // namespace Vantor
