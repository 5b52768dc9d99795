#pragma once

#include "core/HashMap.h"
#include "core/Singleton.h"
#include "core/String.h"
#include "core/Uncopyable.h"

#include <cstdint>

namespace Vantor {

/** A two-way map between the source side's numbering (the audio application's host parameter indices and metadata
    keys) and the target side's (one programmable component's parameter indices and metadata keys).

    Bindings are made while the owner is set up (message thread) and only read afterwards, from the message thread
    and from the thread on which the host reports parameter changes; reads never allocate and nothing locks. Keys
    compare as exact bytes. Rebinding a source to another target replaces its forward entry but leaves the old
    target's backward entry naming the source; unbinding both numbers of a pair removes it.
*/
class ParameterBinder
{
public:
    ParameterBinder() = default;
    virtual ~ParameterBinder() = default;

    /** The target bound to `sourceIndex`, or `fallback`. */
    virtual int32_t getTargetIndex(int32_t sourceIndex, int32_t fallback) const;
    /** The target bound to `sourceIndex`; callers test isSourceIndexBound first (-1 when unbound). */
    virtual int32_t getTargetIndexOf(int32_t sourceIndex) const;
    /** The source bound to `targetIndex`, or `fallback`. */
    virtual int32_t getSourceIndex(int32_t targetIndex, int32_t fallback) const;
    /** The source bound to `targetIndex`; callers test isTargetIndexBound first (-1 when unbound). */
    virtual int32_t getSourceIndexOf(int32_t targetIndex) const;
    virtual bool isSourceIndexBound(int32_t sourceIndex) const;
    virtual bool isTargetIndexBound(int32_t targetIndex) const;
    /** The target key bound to `sourceKey`, or `fallback`. */
    virtual String getTargetKey(const String& sourceKey, const String& fallback) const;
    /** The target key bound to `sourceKey`; callers test isSourceKeyBound first (null when unbound). */
    virtual String getTargetKeyOf(const String& sourceKey) const;
    /** The source key bound to `targetKey`, or `fallback`. */
    virtual String getSourceKey(const String& targetKey, const String& fallback) const;
    /** The source key bound to `targetKey`; callers test isTargetKeyBound first (null when unbound). */
    virtual String getSourceKeyOf(const String& targetKey) const;
    virtual bool isSourceKeyBound(const String& sourceKey) const;
    virtual bool isTargetKeyBound(const String& targetKey) const;
    /** Source to target and target to source, each replacing an entry of the same key. Allocates. */
    virtual void bindIndex(int32_t sourceIndex, int32_t targetIndex);
    /** Removes the forward entry of `sourceIndex` and the backward entry of `targetIndex`, each when present. */
    virtual void unbindIndex(int32_t sourceIndex, int32_t targetIndex);
    /** The number of forward index entries. */
    virtual int32_t getNumBoundIndices() const;
    /** As bindIndex, for keys. A null key binds nothing. Allocates. */
    virtual void bindKey(const String& sourceKey, const String& targetKey);
    /** As unbindIndex, for keys. */
    virtual void unbindKey(const String& sourceKey, const String& targetKey);
    /** The number of forward key entries. */
    virtual int32_t getNumBoundKeys() const;

private:
    HashMap<int32_t, int32_t> sourceToTargetIndex;
    HashMap<int32_t, int32_t> targetToSourceIndex;
    HashMap<String, String> sourceToTargetKey;
    HashMap<String, String> targetToSourceKey;
};

/** The process-wide binder in which nothing is bound, for editors that talk to their components directly: every
    lookup answers its fallback, -1 or a null String, and every test false. */
class FalseParameterBinder : public ParameterBinder, public Singleton<FalseParameterBinder>, public Uncopyable
{
public:
    int32_t getTargetIndex(int32_t sourceIndex, int32_t fallback) const override;
    int32_t getTargetIndexOf(int32_t sourceIndex) const override;
    int32_t getSourceIndex(int32_t targetIndex, int32_t fallback) const override;
    int32_t getSourceIndexOf(int32_t targetIndex) const override;
    bool isSourceIndexBound(int32_t sourceIndex) const override;
    bool isTargetIndexBound(int32_t targetIndex) const override;
    String getTargetKey(const String& sourceKey, const String& fallback) const override;
    String getTargetKeyOf(const String& sourceKey) const override;
    String getSourceKey(const String& targetKey, const String& fallback) const override;
    String getSourceKeyOf(const String& targetKey) const override;
    bool isSourceKeyBound(const String& sourceKey) const override;
    bool isTargetKeyBound(const String& targetKey) const override;

private:
    friend class Singleton<FalseParameterBinder>;
    FalseParameterBinder() = default;
};

/** False without a binder, otherwise its isTargetIndexBound. */
bool isTargetIndexBound(const ParameterBinder* binder, int32_t targetIndex);
/** False without a binder, otherwise its isTargetKeyBound. */
bool isTargetKeyBound(const ParameterBinder* binder, const String& targetKey);

} // namespace Vantor
