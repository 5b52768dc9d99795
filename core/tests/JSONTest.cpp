/*
 * Pins the JSON dialect of Variant from both sides: the exact text the writer gives and what the
 * reader accepts, refuses or leaves behind on failure. Small helpers build Variants and pass them
 * through the writer or reader, and table-driven cases compare the outcome with fixed text or
 * values. Later tests join the two directions: random documents must survive writing and reading,
 * and random characters must get an orderly answer. Many expectations come in pairs, because an
 * escape chosen by the writer is only right if the reader undoes it, so a change to one side
 * usually needs a look at the tests of the other.
 */
#include "core/JSON.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace Vantor {
namespace {

std::string write(const Variant& v)
{
    return JSON::toString(v).toStdString();
}

// Without a message pointer a parse failure fails the calling test at once. With one, the caller
// gets the message, "OK" on success, and has to judge it. The Variant is returned in both cases,
// so after a failure it holds whatever the parser left in it.
Variant read(const std::string& text, std::string* message = nullptr)
{
    Variant out;
    const Result result = JSON::parse(String(text), out);
    if (message != nullptr)
        *message = result.getMessage().toStdString();
    EXPECT_TRUE(result.wasOk() || message != nullptr) << text << ": " << result.getMessage().toStdString();
    return out;
}

Variant array(std::initializer_list<Variant> values)
{
    Variant a(Variant::Type::Array);
    for (const Variant& v : values)
        a.asArray().add(v);
    return a;
}

Variant object(std::initializer_list<std::pair<const char*, Variant>> members)
{
    Variant o(Variant::Type::Object);
    for (const auto& [name, value] : members)
        o.asObject().setProperty(String(name), value);
    return o;
}

Variant stringValue(const std::string& bytes)
{
    return Variant(String(bytes));
}

TEST(JSONTest, WriterLayoutIsExact)
{
    struct Case
    {
        Variant value;
        const char* text;
    };
    // These texts are compared character for character, including the two blanks inside empty
    // containers. A double is written with six decimals, so 0.1234567 becomes 0.123457 and 1e-7
    // becomes 0.000000, but an exact zero of either sign becomes a plain 0. A string Variant
    // without text gives null, not a pair of quotes. Line ends come out as two backslashes and a
    // letter.
    const Case cases[] = {
        {object({{"a", 1}, {"b", array({true, ""})}}), R"({ "a" : 1, "b" : [ true, "" ] })"},
        {Variant(Variant::Type::Object), "{  }"},
        {Variant(Variant::Type::Array), "[  ]"},
        {Variant(), "null"},
        {Variant(Variant::Type::String), "null"},
        {Variant(false), "false"},
        {Variant(-42), "-42"},
        {Variant(0.5), "0.500000"},
        {Variant(0.0), "0"},
        {Variant(-0.0), "0"},
        {Variant(1e-7), "0.000000"},
        {Variant(0.1234567), "0.123457"},
        {Variant(-1234.5), "-1234.500000"},
        {Variant(std::numeric_limits<int32_t>::min()), "-2147483648"},
        {array({object({{"Status", 1.0}})}), R"([ { "Status" : 1.000000 } ])"},
        {stringValue("line\nfeed"), R"("line\\nfeed")"},
        {stringValue("cr\rhere"), R"("cr\\rhere")"},
        {stringValue("say \"hi\""), R"("say \"hi\"")"},
        {stringValue("C:\\Program Files\\x"), R"("C:\\Program Files\\x")"},
        {stringValue("caf\xC3\xA9"), "\"caf\xC3\xA9\""},
        {object({{"Cab1IRPath", stringValue("D:\\IR\\a.wav")}}), R"({ "Cab1IRPath" : "D:\\IR\\a.wav" })"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(write(c.value), c.text);
    EXPECT_EQ(JSON::objectToString(object({{"x", Variant()}})).toStdString(), R"({ "x" : null })");
    EXPECT_EQ(JSON::arrayToString(array({1, 2})).toStdString(), "[ 1, 2 ]");
    // escapeString gives only the escaped characters; the surrounding quotes are not part of its
    // result.
    EXPECT_EQ(JSON::escapeString(String("a\"b\\c\nd")).toStdString(), R"(a\"b\\c\\nd)");
}

TEST(JSONTest, WriterNeverEmitsWhatTheReaderRefuses)
{
    struct Case
    {
        Variant value;
        const char* text;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {Variant(std::nan("")), "null"},
        {Variant(inf), "null"},
        {Variant(-inf), "null"},
        {object({{"say \"x\"", 1}}), R"({ "say \u0022x\u0022" : 1 })"},
        {object({{"", 1}}), R"({ "\u0000" : 1 })"},
        {object({{"tab\there", 1}}), R"({ "tab\u0009here" : 1 })"},
        {object({{"\\u0041", 1}}), R"({ "\u005Cu0041" : 1 })"},
        {object({{"back\\slash", 1}}), R"({ "back\slash" : 1 })"},
        {stringValue("tab\there\x01"), R"("tab\u0009here\u0001")"},
        {stringValue("C:\\new\\rec.wav"), R"("C:\u005Cnew\u005Crec.wav")"},
    };
    for (const Case& c : cases) {
        const std::string text = write(c.value);
        EXPECT_EQ(text, c.text);
        std::string message;
        // The brackets are needed because a root has to be an object or an array, so a bare null
        // would be refused. Passing message leaves the verdict to the check below.
        read("[" + text + "]", &message);
        EXPECT_EQ(message, "OK") << text;
    }
}

TEST(JSONTest, ReadsTheDialect)
{
    struct Case
    {
        const char* text;
        Variant expected;
    };
    const Case cases[] = {
        {R"(  {"a":1})", object({{"a", 1}})},
        {R"({} x)", Variant(Variant::Type::Object)},
        {R"({"a":1,})", object({{"a", 1}})},
        {"[1,2,]", array({1, 2})},
        {R"({"a" junk : 1})", object({{"a", 1}})},
        {R"({"a":1,"a":2})", object({{"a", 2}})},
        {R"({"a":1,"b":2,"a":3})", object({{"a", 3}, {"b", 2}})},
        {"[true]", array({true})},
        {"[false, true ]", array({false, true})},
        {"[1.0, 1, 1e2, -5, +7, 1.]", array({1.0, 1, 100.0, -5, 7, 1.0})},
        {"[-.5, 1E-2, 007, -0]", array({-0.5, 0.01, 7, 0})},
        {R"(["\u0041", "\\u0041", "x\u00e9y", "\u0000z"])",
         array({stringValue("A"), stringValue("\\u0041"), stringValue("x\xC3\xA9y"), stringValue("z")})},
        {R"(["\\n", "\\r", "\"", "\\", "\\\\n"])",
         array({stringValue("\n"), stringValue("\r"), stringValue("\""), stringValue("\\"), stringValue("\\\n")})},
        {"[\"raw\ttab\nline\"]", array({stringValue("raw\ttab\nline")})},
        {R"(["\uZZZZ", "\u12"])", array({stringValue("\\uZZZZ"), stringValue("\\u12")})},
        {"\t\n[ [ ], { } ]", array({Variant(Variant::Type::Array), Variant(Variant::Type::Object)})},
        {R"({"C:\dir" : "raw\\dir"})", object({{"C:\\dir", stringValue("raw\\dir")}})},
        {R"({"caf\u00e9" : 1, "a\u0022b" : 2})", object({{"caf\xC3\xA9", 1}, {"a\"b", 2}})},
    };
    for (const Case& c : cases) {
        const Variant v = read(c.text);
        EXPECT_TRUE(v == c.expected) << c.text << " read as " << write(v);
    }
}

TEST(JSONTest, LiteralsAndEmptyTexts)
{
    EXPECT_TRUE(read("").isVoid());
    EXPECT_TRUE(read(" \t\r\n").isVoid());
    // Starts with a value so that the check below proves the parser set out to void and did not
    // just leave it alone.
    Variant out(5);
    EXPECT_TRUE(JSON::parse(String(), out).wasOk());
    EXPECT_TRUE(out.isVoid()) << "a null text reads like an empty one";
    // A null element keeps its place as a void Variant, so the indexes of later elements do not
    // shift.
    const Variant withNull = read("[null, 1]");
    ASSERT_EQ(withNull.asArray().count(), 2);
    EXPECT_TRUE(withNull.asArray()[0].isVoid());
}

TEST(JSONTest, NumbersAreTypedByTheirText)
{
    struct Case
    {
        const char* token;
        Variant::Type type;
        double value;
    };
    // A number is an Int only if its text has no point or exponent and fits 32 bits: 2147483647 is
    // an Int, 2147483648 a Double, and 1.5e3 a Double although it is whole. Too small a number is
    // accepted as zero, whereas 1e400 is refused, as the failure cases below show.
    const Case cases[] = {
        {"2147483647", Variant::Type::Int, 2147483647.0},
        {"-2147483648", Variant::Type::Int, -2147483648.0},
        {"2147483648", Variant::Type::Double, 2147483648.0},
        {"-2147483649", Variant::Type::Double, -2147483649.0},
        {"99999999999999999999", Variant::Type::Double, 1e20},
        {"+3000000000", Variant::Type::Double, 3e9},
        {"1e-400", Variant::Type::Double, 0.0},
        {"0", Variant::Type::Int, 0.0},
        {"1.5e3", Variant::Type::Double, 1500.0},
    };
    for (const Case& c : cases) {
        const Variant v = read(std::string("[") + c.token + "]");
        ASSERT_EQ(v.asArray().count(), 1) << c.token;
        EXPECT_EQ(v.asArray()[0].getType(), c.type) << c.token;
        EXPECT_EQ(v.asArray()[0].toDouble(), c.value) << c.token;
    }
}

TEST(JSONTest, EveryFailureHasItsMessage)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    // The messages are compared in full, so even the final period that separates the object and
    // array end-of-input texts counts. A misspelt literal such as tru is reported by the container
    // around it, not as an unexpected value. A number token runs on through letters, so [12a, 3]
    // names 12a. A leading point is refused although -.5 is read. A single backslash before n or t
    // is an error in a value, since line ends use two.
    const Case cases[] = {
        {"x", "Not a valid JSON root."},
        {"  \"a\"", "Not a valid JSON root."},
        {"{", "Unexpected end-of-input in object declaration"},
        {R"({"a":1,)", "Unexpected end-of-input in object declaration"},
        {"{,}", "Expected object member declaration."},
        {"{1:2}", "Expected object member declaration."},
        {R"({"":1})", "Expected object member declaration."},
        {R"({"a":1 "b":2})", "Expected object member declaration."},
        {R"({"x":nul})", "Expected object member declaration."},
        {R"({"a":1)", "Expected object member declaration."},
        {R"({"abc)", "Expected terminating \" char."},
        {R"({"a" 1})", "Expected ':' char."},
        {"[", "Unexpected end-of-input in object declaration."},
        {"[1,", "Unexpected end-of-input in object declaration."},
        {"[tru]", "Expected end of array character ']'."},
        {"[1 2]", "Expected end of array character ']'."},
        {"[1", "Expected end of array character ']'."},
        {"[,1]", "Unexpected value."},
        {R"({"a":})", "Unexpected value."},
        {"[@]", "Unexpected value."},
        {"[.5]", "Unexpected value."},
        {R"(["abc)", "Expected end of string character '\"'."},
        {R"(["a\"])", "Expected end of string character '\"'."},
        {R"(["a\tb"])", "Invalid character escaping sequence."},
        {R"(["a\n"])", "Invalid character escaping sequence."},
        {R"(["\u12)", "Invalid unicode escaping sequence."},
        {"[1.2.3]", "Number format not valid: 1.2.3"},
        {"[1e]", "Number format not valid: 1e"},
        {"[-]", "Number format not valid: -"},
        {"[0x10]", "Number format not valid: 0x10"},
        {"[1e400]", "Number format not valid: 1e400"},
        {"[12a, 3]", "Number format not valid: 12a"},
    };
    for (const Case& c : cases) {
        Variant out;
        const Result result = JSON::parse(String(c.text), out);
        EXPECT_FALSE(result.wasOk()) << c.text;
        EXPECT_EQ(result.getMessage().toStdString(), c.message) << c.text;
        // Failures differ only in their message; the code stays 0 and cannot be used to tell them
        // apart.
        EXPECT_EQ(result.getCode(), 0);
    }
}

TEST(JSONTest, FailureVoidsTheFailingContainerAndKeepsEarlierMembers)
{
    Variant out(7);
    EXPECT_FALSE(JSON::parse(String("nope"), out).wasOk());
    EXPECT_EQ(out.getInt(), 7) << "a bad root leaves out unchanged";

    // The fault lies inside the array of b, where a comma is due before 3. The outer object keeps
    // a, which was complete, does not add b, and stops before c.
    EXPECT_FALSE(JSON::parse(String(R"({"a":1,"b":[1,2 3],"c":4})"), out).wasOk());
    ASSERT_TRUE(out.isObject());
    EXPECT_EQ(out.asObject().count(), 1) << "the failing member is not added";
    EXPECT_EQ(out.asObject().getProperty(String("a")).getInt(), 1);

    // Here the inner object is the failing container, so the array around it keeps just the 1 that
    // came before.
    EXPECT_FALSE(JSON::parse(String(R"([1,{"k":2,,}])"), out).wasOk());
    ASSERT_TRUE(out.isArray());
    EXPECT_EQ(out.asArray().count(), 1);

    // The second comma is a fault of the root object itself, so even the finished member a is
    // lost. Callers cannot count on partial content after a failure.
    EXPECT_FALSE(JSON::parse(String(R"({"a":1,,})"), out).wasOk());
    EXPECT_TRUE(out.isVoid()) << "the container where the fault is found becomes void";
}

TEST(JSONTest, StoredZeroReadsBackAsInteger)
{
    // The three values are written as 0, 0.000000 and 0.123457. The first has no point and so
    // comes back as an Int, the second stays a Double, and the third has lost its seventh decimal.
    // Code that reads a stored double must therefore accept an Int as well.
    const Variant v = read(write(array({0.0, 1e-7, 0.1234567})));
    ASSERT_EQ(v.asArray().count(), 3);
    EXPECT_TRUE(v.asArray()[0].isInt());
    EXPECT_EQ(v.asArray()[1].getType(), Variant::Type::Double);
    EXPECT_EQ(v.asArray()[1].getDouble(), 0.0);
    EXPECT_EQ(v.asArray()[2].getDouble(), 0.123457);
}

TEST(JSONTest, BackslashBeforeNOrRRoundTrips)
{
    const char* texts[] = {"C:\\new\\rec.wav", "\\n",       "\\r",     "\\\\n", "\\\n",      "\n\\", "a\\", "\\\"",
                           "\\u0041",          "\\\\u0041", "\\u005C", "\r\n",  "\\nn\\rr\\"};
    for (const char* text : texts) {
        const Variant written = object({{"Cab1IRPath", stringValue(text)}});
        const Variant back = read(write(written));
        EXPECT_EQ(back.asObject().getProperty(String("Cab1IRPath")).getString().toStdString(), text) << write(written);
    }
}

TEST(JSONTest, FilesWrittenTheOldWayReadAsBefore)
{
    // Texts as the historical writer produced them: line ends as two backslashes and a letter, raw control
    // characters, names written as stored.
    struct Case
    {
        const char* text;
        Variant expected;
    };
    // These readings have to stay as they are for existing files. Two backslashes before n or r
    // always mean a line end, so C:\\new\\rec.wav reads as C:, a line feed, ew, a carriage return
    // and ec.wav. In a name a backslash is plain text and does not protect the quote after it, so
    // "Ends\" is a complete name.
    const Case cases[] = {
        {R"({ "Notes" : "one\\ntwo\\r\\nthree" })", object({{"Notes", stringValue("one\ntwo\r\nthree")}})},
        {R"({ "Path" : "C:\\new\\rec.wav" })", object({{"Path", stringValue("C:\new\rec.wav")}})},
        {R"({ "Quote" : "\"x\\\"" })", object({{"Quote", stringValue("\"x\\\"")}})},
        {"{ \"Raw\" : \"a\tb\x01\" }", object({{"Raw", stringValue("a\tb\x01")}})},
        {R"({ "Dir\Name" : 1 })", object({{"Dir\\Name", 1}})},
        {R"({ "Ends\" : 1 })", object({{"Ends\\", 1}})},
    };
    for (const Case& c : cases) {
        const Variant v = read(c.text);
        EXPECT_TRUE(v == c.expected) << c.text << " read as " << write(v);
    }
}

TEST(JSONTest, NestingIsLimited)
{
    // Gives a well-formed text of depth empty arrays inside each other, so the depth alone decides
    // whether it is accepted.
    const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    std::string message;
    const Variant deepest = read(nested(JSON::maxDepth), &message);
    EXPECT_EQ(message, "OK");
    EXPECT_TRUE(deepest.isArray());

    // One level more than the limit is the smallest text that must be refused; together with the
    // check above it fixes the limit exactly.
    Variant out;
    const Result tooDeep = JSON::parse(String(nested(JSON::maxDepth + 1)), out);
    EXPECT_FALSE(tooDeep.wasOk());
    EXPECT_EQ(tooDeep.getMessage().toStdString(), "Nesting too deep: more than 256 levels of objects and arrays.");

    // A million open brackets must come back as an ordinary failure, long before the parser has
    // followed them all down.
    const Result hostile = JSON::parse(String(std::string(1000000, '[')), out);
    EXPECT_FALSE(hostile.wasOk());
    const Result hostileObjects = JSON::parse(String(std::string(200000, '{') + "\"a\":"), out);
    EXPECT_FALSE(hostileObjects.wasOk());
}

TEST(JSONTest, CursorStepsReadEmbeddedValues)
{
    const char* text = R"(  "a\"b" , 12 tail)";
    const char* cursor = text;
    Variant out;
    // parseValue skips the leading blanks and leaves the cursor just past the closing quote. The
    // escaped quote inside the string must not stop it early.
    ASSERT_TRUE(JSON::parseValue(cursor, out).wasOk());
    EXPECT_EQ(out.getString().toStdString(), "a\"b");
    EXPECT_EQ(*cursor, ' ');
    // Steps over the blank, the comma and the next blank, which puts the cursor on the 1 of 12.
    cursor += 3;
    ASSERT_TRUE(JSON::parseNumber(cursor, out).wasOk());
    EXPECT_EQ(out.getInt(), 12);
    EXPECT_STREQ(cursor, " tail");
}

// Random documents of every tag, with names and texts drawn from characters that stress the escapes.
class RandomVariants
{
public:
    // The same seed gives the same stream of numbers, so a failing document comes back on every
    // run of the same build. Adding or reordering calls to pick changes all documents after that
    // point.
    explicit RandomVariants(unsigned seed) : rng(seed) {}

    Variant make(int depth)
    {
        // Beyond depth 3 only the five scalar cases can be drawn, which ends the recursion:
        // containers occur at depths 0 to 3, far below the nesting limit of the parser.
        switch (pick(depth > 3 ? 5 : 7)) {
        case 0:
            return Variant();
        case 1:
            return Variant(pick(2) == 1);
        case 2:
            return Variant(static_cast<int32_t>(rng()));
        case 3: {
            // Non-zero values with exactly six decimals, so the text holds them exactly enough to compare.
            const double v = (static_cast<double>(static_cast<int64_t>(rng() % 2000001) - 1000000) + 1e-6) / 1000.0;
            // Rounding through text first gives the value the precision the writer keeps. For
            // example 123.456000001 becomes 123.456000 and then 123.456, which the writer and
            // reader return unchanged.
            return Variant(std::stod(std::to_string(v)));
        }
        case 4:
            // One string in eight has no text at all; it is written as null and reads back as
            // void.
            return pick(8) == 0 ? Variant(Variant::Type::String) : Variant(text());
        case 5: {
            Variant o(Variant::Type::Object);
            const int n = pick(5);
            for (int i = 0; i < n; ++i)
                o.asObject().setProperty(text(), make(depth + 1));
            return o;
        }
        default: {
            Variant a(Variant::Type::Array);
            const int n = pick(5);
            for (int i = 0; i < n; ++i)
                a.asArray().add(make(depth + 1));
            return a;
        }
        }
    }

    String text()
    {
        static const char* pieces[] = {"a", "n", "r", "u", "0041", "\\",       "\"",           "\n",   "\r",   "\t",
                                       " ", ":", ",", "{", "]",    "\xC3\xA9", "\xE2\x82\xAC", "\x01", "\x1F", "x"};
        std::string s;
        const int n = pick(7);
        for (int i = 0; i < n; ++i)
            s += pieces[pick(static_cast<int>(std::size(pieces)))];
        return String(s);
    }

private:
    // Gives 0 to n - 1; n must be above zero, as it is the divisor.
    int pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
    std::mt19937 rng;
};

// Equality that treats void as equal to void and a null String like the empty one, which is what text can hold.
bool sameContent(const Variant& a, const Variant& b)
{
    // Both kinds are written as null, and the reader gives void for that, so the difference
    // between them cannot survive a round trip.
    const auto isNullText = [](const Variant& v) { return v.isVoid() || (v.isString() && v.getString().isNull()); };
    if (isNullText(a) || isNullText(b))
        return isNullText(a) && isNullText(b);
    // The type has to survive too, so a Double that returns as an Int of equal value counts as a
    // difference.
    if (a.getType() != b.getType())
        return false;
    if (a.isString())
        return a.getString().toStdString() == b.getString().toStdString();
    if (a.isObject()) {
        const VariantObject& x = a.asObject();
        const VariantObject& y = b.asObject();
        if (x.count() != y.count())
            return false;
        // Members are compared by position, so their order must be kept as well as their names and
        // values.
        for (int i = 0; i < x.count(); ++i)
            if (x[i].name.toStdString() != y[i].name.toStdString() || !sameContent(x[i].value, y[i].value))
                return false;
        return true;
    }
    if (a.isArray()) {
        if (a.asArray().count() != b.asArray().count())
            return false;
        for (int i = 0; i < a.asArray().count(); ++i)
            if (!sameContent(a.asArray()[i], b.asArray()[i]))
                return false;
        return true;
    }
    return a == b;
}

TEST(JSONTest, RandomVariantsRoundTrip)
{
    RandomVariants random(20240611);
    for (int i = 0; i < 2000; ++i) {
        // The random value may be a scalar, which is no valid root, so it is wrapped in an array.
        Variant document(Variant::Type::Array);
        document.asArray().add(random.make(0));
        const std::string text = write(document);
        ASSERT_EQ(text.find('\n'), std::string::npos) << "one line only";
        std::string message;
        const Variant back = read(text, &message);
        ASSERT_EQ(message, "OK") << text;
        ASSERT_TRUE(sameContent(document, back)) << text << "\nread back as\n" << write(back);
        // Reading and saving again must not alter a document, otherwise files would drift with
        // each save.
        ASSERT_EQ(write(back), text) << "writing what was read gives the same text";
    }
}

TEST(JSONTest, GarbageNeverCrashesAndAlwaysAnswers)
{
    std::mt19937 rng(7);
    // Mostly characters with a meaning in JSON, so that many texts get past the first character.
    // The last two bytes do not form valid UTF-8, and a control character is included too.
    const std::string alphabet = "{}[]\",:\\u0123456789eE.+-tfnrl a\t\x01\xC3\xFF";
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        const int n = static_cast<int>(rng() % 40);
        for (int k = 0; k < n; ++k)
            text += alphabet[rng() % alphabet.size()];
        Variant out;
        const Result result = JSON::parse(String(text), out);
        ASSERT_FALSE(result.getMessage().isNullOrEmpty()) << text;
        // A blank text is accepted and gives void, but void is written as null, which is not a
        // valid root, so it is left out. For the rest only acceptance is checked, not equal
        // content.
        if (result.wasOk() && !out.isVoid()) {
            Variant again;
            ASSERT_TRUE(JSON::parse(JSON::toString(out), again).wasOk()) << text;
        }
    }
}

} // namespace
} // namespace Vantor
