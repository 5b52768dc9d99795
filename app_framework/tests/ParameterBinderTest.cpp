/*
 * Checks that a binder answers lookups from source to target and back, for indices and for keys,
 * and what it returns when nothing is bound. The two directions are stored separately, so
 * rebinding or unbinding one side can leave entries on the other, and the count follows the
 * sources. FalseParameterBinder takes the same calls but keeps nothing, so its lookups give the
 * fallback, -1 or a null key.
 */
#include "app_framework/ParameterBinder.h"

#include <gtest/gtest.h>

namespace {

using namespace Vantor;

TEST(ParameterBinderTest, IndexLookupsBothWaysAndFallbacks)
{
    ParameterBinder binder;
    binder.bindIndex(1, 0);
    EXPECT_EQ(binder.getTargetIndexOf(1), 0);
    EXPECT_EQ(binder.getSourceIndexOf(0), 1);
    EXPECT_TRUE(binder.isSourceIndexBound(1));
    EXPECT_TRUE(binder.isTargetIndexBound(0));
    EXPECT_FALSE(binder.isSourceIndexBound(0)) << "0 is only a target";
    EXPECT_FALSE(binder.isTargetIndexBound(1));
    // The second argument is the fallback: 7 is not bound and gives 7, while source 1 ignores the
    // fallback and gives 0.
    EXPECT_EQ(binder.getTargetIndex(7, 7), 7);
    EXPECT_EQ(binder.getTargetIndex(1, 7), 0);
    EXPECT_EQ(binder.getSourceIndex(0, 9), 1);
    EXPECT_EQ(binder.getSourceIndex(3, 9), 9);
    EXPECT_EQ(binder.getNumBoundIndices(), 1);
}

TEST(ParameterBinderTest, RebindingASourceKeepsTheOldBackwardEntry)
{
    ParameterBinder binder;
    binder.bindIndex(1, 0);
    // Overwrites the entry of source 1 but leaves target 0 pointing back to it, so targets 0 and 5
    // both name source 1 while the count stays at 1.
    binder.bindIndex(1, 5);
    EXPECT_EQ(binder.getTargetIndexOf(1), 5);
    EXPECT_EQ(binder.getSourceIndexOf(0), 1);
    EXPECT_EQ(binder.getSourceIndexOf(5), 1);
    EXPECT_EQ(binder.getNumBoundIndices(), 1);

    // The two arguments are erased independently: source 1 goes, target 9 has no entry, and
    // targets 0 and 5 stay bound.
    binder.unbindIndex(1, 9);
    EXPECT_FALSE(binder.isSourceIndexBound(1));
    EXPECT_TRUE(binder.isTargetIndexBound(0));
    EXPECT_TRUE(binder.isTargetIndexBound(5));
    EXPECT_EQ(binder.getNumBoundIndices(), 0);

    // The reverse case: source 4 was never bound, yet target 5 is erased.
    binder.unbindIndex(4, 5);
    EXPECT_FALSE(binder.isTargetIndexBound(5));
    EXPECT_TRUE(binder.isTargetIndexBound(0));
}

TEST(ParameterBinderTest, ProductLayoutOfHostParametersToChainParameters)
{
    ParameterBinder binder;
    // Hosts 1 to 4 map to chain 0 to 3, and hosts 173 to 191 to chain 4 to 22, which makes 4 + 19
    // = 23 pairs.
    for (int i = 0; i < 4; ++i)
        binder.bindIndex(1 + i, i);
    for (int i = 0; i < 19; ++i)
        binder.bindIndex(173 + i, 4 + i);
    EXPECT_EQ(binder.getNumBoundIndices(), 23);
    struct Case
    {
        int host;
        int chain;
    };
    // Both ends of each run, where an offset wrong by one would show.
    const Case cases[] = {{1, 0}, {4, 3}, {173, 4}, {191, 22}};
    for (const Case& c : cases) {
        EXPECT_EQ(binder.getTargetIndexOf(c.host), c.chain);
        EXPECT_EQ(binder.getSourceIndexOf(c.chain), c.host);
    }
    // The indices just outside the two runs.
    for (const int unbound : {0, 5, 172, 192})
        EXPECT_FALSE(binder.isSourceIndexBound(unbound)) << unbound;
}

TEST(ParameterBinderTest, KeyLookupsAreExactAndNullSafe)
{
    ParameterBinder binder;
    binder.bindKey("Cab1Model", "Model");
    EXPECT_EQ(binder.getTargetKeyOf("Cab1Model").toStdString(), "Model");
    EXPECT_EQ(binder.getSourceKeyOf("Model").toStdString(), "Cab1Model");
    EXPECT_TRUE(binder.isSourceKeyBound("Cab1Model"));
    EXPECT_FALSE(binder.isSourceKeyBound("cab1model")) << "keys compare case-sensitively";
    EXPECT_EQ(binder.getTargetKey("Other", "fallback").toStdString(), "fallback");
    EXPECT_EQ(binder.getSourceKey("Model", "fallback").toStdString(), "Cab1Model");
    EXPECT_TRUE(binder.getTargetKeyOf("Other").isNull());
    EXPECT_EQ(binder.getNumBoundKeys(), 1);

    binder.bindKey(String(), "Half");
    EXPECT_FALSE(binder.isTargetKeyBound("Half")) << "a pair with a null key is not bound at all";
    binder.unbindKey("Cab1Model", "Model");
    EXPECT_EQ(binder.getNumBoundKeys(), 0);
    EXPECT_FALSE(binder.isTargetKeyBound("Model"));

    // The free functions accept a null binder and treat it as one with nothing bound.
    EXPECT_FALSE(isTargetIndexBound(nullptr, 0));
    EXPECT_FALSE(isTargetKeyBound(nullptr, "Model"));
    binder.bindIndex(2, 3);
    binder.bindKey("A", "B");
    EXPECT_TRUE(isTargetIndexBound(&binder, 3));
    EXPECT_TRUE(isTargetKeyBound(&binder, "B"));
}

TEST(FalseParameterBinderTest, NothingIsEverBound)
{
    FalseParameterBinder& binder = FalseParameterBinder::getInstance();
    // The instance is shared across the process, so a binding it really stored would leak into
    // other users.
    EXPECT_EQ(&binder, &FalseParameterBinder::getInstance());
    binder.bindIndex(3, 3);
    binder.bindKey("A", "A");
    EXPECT_EQ(binder.getTargetIndex(3, 42), 42);
    EXPECT_EQ(binder.getSourceIndex(3, 42), 42);
    EXPECT_EQ(binder.getTargetIndexOf(3), -1);
    EXPECT_EQ(binder.getSourceIndexOf(3), -1);
    EXPECT_FALSE(binder.isSourceIndexBound(3));
    EXPECT_FALSE(binder.isTargetIndexBound(3));
    EXPECT_FALSE(binder.isTargetKeyBound("A"));
    EXPECT_FALSE(binder.isSourceKeyBound("A"));
    EXPECT_TRUE(binder.getTargetKeyOf("A").isNull());
    EXPECT_TRUE(binder.getSourceKeyOf("A").isNull());
    EXPECT_EQ(binder.getTargetKey("A", "fb").toStdString(), "fb");
    EXPECT_EQ(binder.getSourceKey("A", "fb").toStdString(), "fb");
    const ParameterBinder* asBase = &binder;
    EXPECT_FALSE(isTargetIndexBound(asBase, 3));
    EXPECT_FALSE(isTargetKeyBound(asBase, "A"));
}

} // namespace
