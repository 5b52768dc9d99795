/*
 * Pins down the behaviour of the tagged value Variant and of the objects, arrays and strings it
 * can hold. Two helpers build nested values from brace lists, and each test makes its own values,
 * so the tests share no state beyond the static voidValue and can run in any order. They cover
 * equality, accessors used on the wrong tag, copying, replacing a payload, property lookup and
 * moving. Several of the rules are unusual, above all that void, null strings and null names equal
 * nothing.
 */
#include "core/Variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Vantor {
namespace {

// Elements keep the order of the brace list, which matters because arrays compare in order. Plain
// values such as 1 or "x" convert to Variant implicitly.
Variant makeArray(std::initializer_list<Variant> values)
{
    Variant array(Variant::Type::Array);
    for (const Variant& v : values)
        array.asArray().add(v);
    return array;
}

// Goes through setProperty, so members keep the order of the list, but a name given twice would
// end as one member with the later value.
VariantObject makeObject(std::initializer_list<std::pair<const char*, Variant>> members)
{
    VariantObject object;
    for (const auto& [name, value] : members)
        object.setProperty(String(name), value);
    return object;
}

// Void behaves like NaN: even one object compared with itself is unequal. Code that looks for void
// must therefore call isVoid(), since comparing with voidValue is false for void too.
TEST(VariantTest, VoidEqualsNothingNotEvenItself)
{
    const Variant a, b;
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a != b);
    EXPECT_FALSE(a == a);
    EXPECT_FALSE(Variant::voidValue == Variant::voidValue);
}

TEST(VariantTest, EqualityNeedsTheSameTagAndValue)
{
    struct Case
    {
        const char* what;
        Variant left, right;
        bool equal;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each row runs through both operators. The object rows build two separate objects, so they
    // exercise the comparison of members and not the identity case of the next test.
    const Case cases[] = {
        {"int and double of the same value", Variant(1), Variant(1.0), false},
        {"equal ints", Variant(7), Variant(7), true},
        {"different ints", Variant(7), Variant(8), false},
        {"equal bools", Variant(true), Variant(true), true},
        {"bool and int", Variant(true), Variant(1), false},
        {"doubles compare by IEEE", Variant(0.0), Variant(-0.0), true},
        {"NaN equals nothing", Variant(nan), Variant(nan), false},
        {"equal strings", Variant("abc"), Variant(String("abc")), true},
        {"case matters", Variant("abc"), Variant("ABC"), false},
        {"null strings are not equal", Variant(Variant::Type::String), Variant(Variant::Type::String), false},
        {"null and empty string", Variant(Variant::Type::String), Variant(""), false},
        {"arrays in order", makeArray({1, "x"}), makeArray({1, "x"}), true},
        {"arrays in another order", makeArray({1, "x"}), makeArray({"x", 1}), false},
        {"arrays of other length", makeArray({1}), makeArray({1, 1}), false},
        {"array with a void element", makeArray({Variant()}), makeArray({Variant()}), false},
        {"objects in order", Variant(makeObject({{"a", 1}, {"b", 2}})), Variant(makeObject({{"a", 1}, {"b", 2}})),
         true},
        {"objects in another order", Variant(makeObject({{"a", 1}, {"b", 2}})),
         Variant(makeObject({{"b", 2}, {"a", 1}})), false},
        {"object and its copy with a void member", Variant(makeObject({{"a", Variant()}})),
         Variant(makeObject({{"a", Variant()}})), false},
        {"empty objects", Variant(Variant::Type::Object), Variant(Variant::Type::Object), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.left == c.right, c.equal) << c.what;
        // Inequality must be the exact negation of equality, also for NaN, void and null strings,
        // where both operands look the same and still differ.
        EXPECT_EQ(c.left != c.right, !c.equal) << c.what;
    }
}

// An object compared with itself is equal even when a member is void, while its copy has to be
// compared member by member and fails on that void. Arrays have no such identity rule: the void
// element makes even array == array false.
TEST(VariantTest, ObjectWithVoidMemberEqualsOnlyItself)
{
    const Variant object(makeObject({{"a", Variant()}}));
    EXPECT_TRUE(object == object);
    const Variant copy(object);
    EXPECT_FALSE(object == copy);
    const Variant array = makeArray({Variant()});
    EXPECT_FALSE(array == array) << "an array holding void equals nothing, itself included";
}

TEST(VariantTest, TagConstructorGivesTheEmptyValue)
{
    EXPECT_FALSE(Variant(Variant::Type::Bool).getBool());
    EXPECT_EQ(Variant(Variant::Type::Int).getInt(), 0);
    EXPECT_EQ(Variant(Variant::Type::Double).getDouble(), 0.0);
    EXPECT_TRUE(Variant(Variant::Type::String).getString().isNull());
    const Variant object(Variant::Type::Object);
    EXPECT_EQ(object.asObject().count(), 0);
    // A fresh object has no room reserved, while a fresh array already has room for 16 elements
    // with a count of 0.
    EXPECT_EQ(object.asObject().capacity(), 0);
    const Variant array(Variant::Type::Array);
    EXPECT_EQ(array.asArray().count(), 0);
    EXPECT_EQ(array.asArray().capacity(), 16);
    EXPECT_TRUE(Variant(Variant::Type::Void).isVoid());
}

TEST(VariantTest, NumericConversionsAndWrongTagAccessors)
{
    EXPECT_EQ(Variant(1).toDouble(), 1.0);
    EXPECT_EQ(Variant(1.0).toDouble(), 1.0);
    // toFloat narrows the stored double, so 0.1 becomes the nearest float, the same value as the
    // literal 0.1f.
    EXPECT_EQ(Variant(0.1).toFloat(), 0.1f);
    // Only Int and Double convert to a number. Text is not parsed and true does not become 1; both
    // give 0.0, which cannot be told from a real zero without isNumber().
    EXPECT_EQ(Variant("12").toDouble(), 0.0);
    EXPECT_EQ(Variant(true).toDouble(), 0.0);
    EXPECT_TRUE(Variant(1).isNumber());
    EXPECT_TRUE(Variant(1.5).isNumber());
    EXPECT_FALSE(Variant("1").isNumber());

    // Reading with the wrong tag gives an empty value of the requested type: 0, false, a null
    // string or an object without members.
    const Variant text("abc");
    EXPECT_EQ(text.getInt(), 0);
    EXPECT_FALSE(text.getBool());
    EXPECT_EQ(text.getDouble(), 0.0);
    EXPECT_EQ(text.asObject().count(), 0);
    EXPECT_TRUE(Variant(3).getString().isNull());

    Variant number(5);
    // The add goes into a scratch array that is not part of the Int, so the next asArray() call is
    // empty again and the 5 is kept.
    number.asArray().add(Variant(1));
    EXPECT_EQ(number.asArray().count(), 0) << "changes through the scratch of a wrong tag reach nothing";
    EXPECT_EQ(number.getInt(), 5);
}

TEST(VariantTest, CopiesAreDeepAndShareOnlyStringText)
{
    Variant original(makeObject({{"list", makeArray({1, "text"})}}));
    Variant copy(original);
    // Reaches the array inside the copied object and adds a third element there. The original must
    // still count 2, which would fail if nested payloads were shared.
    copy.asObject()[0].value.asArray().add(Variant(2));
    EXPECT_EQ(original.asObject().getProperty(String("list")).asArray().count(), 2);
    EXPECT_EQ(copy.asObject().getProperty(String("list")).asArray().count(), 3);

    const Variant text("shared");
    const Variant textCopy(text);
    // String text is the exception to deep copying: both variants point into one character buffer.
    EXPECT_TRUE(text.getString().getCharPointer()->sharesBufferWith(*textCopy.getString().getCharPointer()));
}

// Each setter meets a payload of another tag, from object to string, Int, Double, Bool and back to
// an array, so every step has to replace the tag along with the value.
TEST(VariantTest, SettersSwitchTagsAndFreeTheOldPayload)
{
    Variant v(makeObject({{"a", 1}}));
    v.setString(String("now text"));
    EXPECT_TRUE(v.isString());
    EXPECT_EQ(v.getString().toStdString(), "now text");
    v.setInt(3);
    EXPECT_EQ(v.getInt(), 3);
    v.setDouble(2.5);
    EXPECT_EQ(v.getType(), Variant::Type::Double);
    v.setBool(true);
    EXPECT_TRUE(v.getBool());
    // The array belongs to a temporary that dies at the end of this statement, so v must have its
    // own elements by then.
    v.setArray(makeArray({1, 2}).asArray());
    EXPECT_EQ(v.asArray().count(), 2);
}

TEST(VariantTest, SetObjectOnAnObjectKeepsItsStorageAndGrowsByRule)
{
    Variant v(Variant::Type::Object);
    v.asObject().setProperty(String("x"), Variant(0));
    const VariantObject* held = &v.asObject();
    const int firstCapacity = v.asObject().capacity();
    // One member gives 1 * 3 / 2 + 1 = 2 in integer arithmetic, the growth rule checked again
    // below with five members.
    ASSERT_EQ(firstCapacity, 2);

    VariantObject five;
    for (int i = 0; i < 5; ++i)
        five.setProperty(String(std::to_string(i)), Variant(i));
    v.setObject(five);
    // The same address shows that setObject fills the object already held instead of allocating
    // another, so references from asObject() survive the call.
    EXPECT_EQ(&v.asObject(), held);
    EXPECT_EQ(v.asObject().count(), 5);
    // 5 * 3 / 2 + 1 is 7 + 1 = 8.
    EXPECT_EQ(v.asObject().capacity(), 5 * 3 / 2 + 1);

    v.setObject(makeObject({{"only", 1}}));
    EXPECT_EQ(v.asObject().capacity(), 5 * 3 / 2 + 1) << "capacity is never lowered";
}

// In each case the source lives inside the value being overwritten. It has to be copied out before
// the old payload is released or changed, or the assignment would read destroyed members.
TEST(VariantTest, AssigningFromOwnMemberIsSafe)
{
    Variant v(makeObject({{"inner", Variant(makeObject({{"deep", makeArray({1, 2, 3})}}))}}));
    v = v.asObject().getProperty(String("inner"));
    ASSERT_TRUE(v.isObject());
    EXPECT_EQ(v.asObject().getProperty(String("deep")).asArray().count(), 3);

    Variant w(makeObject({{"inner", Variant(makeObject({{"k", 7}}))}}));
    // Here both sides are objects, so the storage is reused while the source is one of its own
    // members.
    w.setObject(w.asObject().getProperty(String("inner")).asObject());
    EXPECT_EQ(w.asObject().getProperty(String("k")).getInt(), 7);

    Variant list = makeArray({makeArray({5, 6})});
    // The outer array had one element, the array {5, 6}; afterwards it holds 5 and 6 directly,
    // hence a count of 2.
    list.setArray(list.asArray()[0].asArray());
    EXPECT_EQ(list.asArray().count(), 2);
    EXPECT_EQ(list.asArray()[1].getInt(), 6);
}

TEST(VariantTest, PropertiesKeepPositionAndLookupAddsNothing)
{
    VariantObject object = makeObject({{"a", 1}, {"b", 2}});
    // Setting an existing name replaces the value in place, here even with another type, so "a"
    // stays at position 0 and the new "c" goes to position 2.
    object.setProperty(String("a"), Variant("one"));
    object.setProperty(String("c"), Variant(3));
    ASSERT_EQ(object.count(), 3);
    EXPECT_EQ(object.getPropertyName(0).toStdString(), "a");
    EXPECT_EQ(object.getPropertyValue(0).getString().toStdString(), "one");
    EXPECT_EQ(object.getPropertyName(2).toStdString(), "c");

    EXPECT_TRUE(object.getProperty(String("missing")).isVoid());
    // A failed lookup answers the shared voidValue itself, so the result is valid as a reference
    // and no member is created.
    EXPECT_EQ(&object.getProperty(String("missing")), &Variant::voidValue);
    EXPECT_EQ(object.count(), 3);
    EXPECT_FALSE(object.hasProperty(String("A"))) << "names are compared as exact bytes";
    EXPECT_TRUE(object.hasProperty(String("b")));
    EXPECT_FALSE(object.hasProperty(String())) << "a null name matches nothing";
    // A position beyond the last member also reads as void.
    EXPECT_TRUE(object.getPropertyValue(9).isVoid());

    object.setProperty(String(), Variant(1));
    object.setProperty(String(), Variant(2));
    EXPECT_EQ(object.count(), 5) << "a member with a null name is never matched, so each set appends";
}

// Name and value must both be equal, so the rules of their types carry over: a null name or a void
// value makes two identical pairs unequal.
TEST(VariantTest, NamedVariantEquality)
{
    EXPECT_TRUE(NamedVariant(String("a"), Variant(1)) == NamedVariant(String("a"), Variant(1)));
    EXPECT_FALSE(NamedVariant(String("a"), Variant(1)) == NamedVariant(String("a"), Variant(2)));
    EXPECT_FALSE(NamedVariant(String(), Variant(1)) == NamedVariant(String(), Variant(1)));
    EXPECT_FALSE(NamedVariant(String("a"), Variant()) == NamedVariant(String("a"), Variant()));
}

TEST(VariantTest, MoveLeavesTheSourceVoid)
{
    Variant source("text");
    Variant target(std::move(source));
    EXPECT_TRUE(source.isVoid());
    EXPECT_EQ(target.getString().toStdString(), "text");
    // A moved-from variant is an ordinary void value and can be assigned again.
    source = std::move(target);
    EXPECT_TRUE(target.isVoid());
    EXPECT_TRUE(source.isString());
}

} // namespace
} // namespace Vantor
