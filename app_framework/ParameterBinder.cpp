/*
 * Answers index and key lookups in both directions from two pairs of hash maps, one pair for
 * numbers and one for strings. The bind methods write a forward and a backward entry together, and
 * the unbind methods take them out again. Every lookup goes through one helper that turns a
 * missing entry into a fallback, while the bound tests ask the map directly. A second class
 * overrides the lookups and tests with constant answers, and two free functions extend the target
 * tests to a null binder.
 */
#include "app_framework/ParameterBinder.h"

namespace Vantor {
namespace {

// Returns by value, so callers may pass a temporary such as -1 or String() as the fallback.
// Presence is tested separately because a stored value may equal the fallback.
template <typename K, typename V>
V lookup(const HashMap<K, V>& map, const K& key, const V& fallback)
{
    return map.containsKey(key) ? map.get(key) : fallback;
}

} // namespace

int32_t ParameterBinder::getTargetIndex(int32_t sourceIndex, int32_t fallback) const
{
    return lookup(sourceToTargetIndex, sourceIndex, fallback);
}

// A source bound to target -1 gives the same answer as an unbound one; only isSourceIndexBound
// tells them apart.
int32_t ParameterBinder::getTargetIndexOf(int32_t sourceIndex) const
{
    return lookup(sourceToTargetIndex, sourceIndex, -1);
}

int32_t ParameterBinder::getSourceIndex(int32_t targetIndex, int32_t fallback) const
{
    return lookup(targetToSourceIndex, targetIndex, fallback);
}

int32_t ParameterBinder::getSourceIndexOf(int32_t targetIndex) const
{
    return lookup(targetToSourceIndex, targetIndex, -1);
}

bool ParameterBinder::isSourceIndexBound(int32_t sourceIndex) const
{
    return sourceToTargetIndex.containsKey(sourceIndex);
}

bool ParameterBinder::isTargetIndexBound(int32_t targetIndex) const
{
    return targetToSourceIndex.containsKey(targetIndex);
}

String ParameterBinder::getTargetKey(const String& sourceKey, const String& fallback) const
{
    return lookup(sourceToTargetKey, sourceKey, fallback);
}

// Here null does mean unbound, since bindKey, the only writer of the key maps, refuses null keys.
String ParameterBinder::getTargetKeyOf(const String& sourceKey) const
{
    return lookup(sourceToTargetKey, sourceKey, String());
}

String ParameterBinder::getSourceKey(const String& targetKey, const String& fallback) const
{
    return lookup(targetToSourceKey, targetKey, fallback);
}

String ParameterBinder::getSourceKeyOf(const String& targetKey) const
{
    return lookup(targetToSourceKey, targetKey, String());
}

bool ParameterBinder::isSourceKeyBound(const String& sourceKey) const
{
    return sourceToTargetKey.containsKey(sourceKey);
}

bool ParameterBinder::isTargetKeyBound(const String& targetKey) const
{
    return targetToSourceKey.containsKey(targetKey);
}

// The two maps can differ in size: after (3, 7) and then (4, 7), sources 3 and 4 both lead to 7,
// but 7 leads back to 4 only.
void ParameterBinder::bindIndex(int32_t sourceIndex, int32_t targetIndex)
{
    sourceToTargetIndex.set(sourceIndex, targetIndex);
    targetToSourceIndex.set(targetIndex, sourceIndex);
}

// The numbers are not checked against each other, so pass a pair that was bound together. With (3,
// 7) and (4, 8) bound, unbinding (3, 8) leaves 4 to 8 forward and 7 to 3 backward.
void ParameterBinder::unbindIndex(int32_t sourceIndex, int32_t targetIndex)
{
    sourceToTargetIndex.remove(sourceIndex);
    targetToSourceIndex.remove(targetIndex);
}

// Counts sources, so two sources sharing one target count twice.
int32_t ParameterBinder::getNumBoundIndices() const
{
    return sourceToTargetIndex.count();
}

void ParameterBinder::bindKey(const String& sourceKey, const String& targetKey)
{
    // A half-made pair (a null key is never stored by the map) would answer one direction only.
    if (sourceKey.isNull() || targetKey.isNull())
        return;
    sourceToTargetKey.set(sourceKey, targetKey);
    targetToSourceKey.set(targetKey, sourceKey);
}

void ParameterBinder::unbindKey(const String& sourceKey, const String& targetKey)
{
    sourceToTargetKey.remove(sourceKey);
    targetToSourceKey.remove(targetKey);
}

int32_t ParameterBinder::getNumBoundKeys() const
{
    return sourceToTargetKey.count();
}

// The overrides from here on never consult the inherited maps, so a binding made on this object
// changes none of their answers.
int32_t FalseParameterBinder::getTargetIndex(int32_t, int32_t fallback) const
{
    return fallback;
}

int32_t FalseParameterBinder::getTargetIndexOf(int32_t) const
{
    return -1;
}

int32_t FalseParameterBinder::getSourceIndex(int32_t, int32_t fallback) const
{
    return fallback;
}

int32_t FalseParameterBinder::getSourceIndexOf(int32_t) const
{
    return -1;
}

bool FalseParameterBinder::isSourceIndexBound(int32_t) const
{
    return false;
}

bool FalseParameterBinder::isTargetIndexBound(int32_t) const
{
    return false;
}

String FalseParameterBinder::getTargetKey(const String&, const String& fallback) const
{
    return fallback;
}

String FalseParameterBinder::getTargetKeyOf(const String&) const
{
    return String();
}

String FalseParameterBinder::getSourceKey(const String&, const String& fallback) const
{
    return fallback;
}

String FalseParameterBinder::getSourceKeyOf(const String&) const
{
    return String();
}

bool FalseParameterBinder::isSourceKeyBound(const String&) const
{
    return false;
}

bool FalseParameterBinder::isTargetKeyBound(const String&) const
{
    return false;
}

bool isTargetIndexBound(const ParameterBinder* binder, int32_t targetIndex)
{
    // The null test must come first, as the member call is virtual and needs an object.
    return binder != nullptr && binder->isTargetIndexBound(targetIndex);
}

bool isTargetKeyBound(const ParameterBinder* binder, const String& targetKey)
{
    return binder != nullptr && binder->isTargetKeyBound(targetKey);
}

} // namespace Vantor
