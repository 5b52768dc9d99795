/*
 * Checks that a Result keeps its success flag, code and message, and that copies share the message
 * text instead of duplicating it. The table covers the field values; the later tests compare raw
 * text pointers, where equality means the same buffer and not merely equal characters.
 */
#include "core/Result.h"

#include <gtest/gtest.h>

#include <string>

namespace Vantor {
namespace {

// Building a std::string from a null pointer is undefined, so a null message is mapped to a
// visible marker that also differs from an empty one.
std::string textOf(const Result& r)
{
    const char* raw = r.getMessage().toRawUTF8();
    return raw != nullptr ? std::string(raw) : std::string("<null>");
}

struct ResultCase
{
    const char* name;
    Result result;
    bool expectedOk;
    int32_t expectedCode;
    const char* expectedMessage;
};

class ResultFieldsTest : public ::testing::TestWithParam<ResultCase>
{};

TEST_P(ResultFieldsTest, KeepsFlagCodeAndMessage)
{
    const ResultCase& c = GetParam();
    EXPECT_EQ(c.result.wasOk(), c.expectedOk);
    EXPECT_EQ(c.result.failed(), !c.expectedOk);
    EXPECT_EQ(c.result.getCode(), c.expectedCode);
    EXPECT_EQ(textOf(c.result), c.expectedMessage);
}

// Success carries the text "OK" and code 0, but a failure made without a code also has 0, so the
// code alone can't tell them apart. A successful Result may carry another message or a null one.
INSTANTIATE_TEST_SUITE_P(
    Results, ResultFieldsTest,
    ::testing::Values(ResultCase{"Success", Result::success(), true, 0, "OK"},
                      ResultCase{"Failure", Result::failure(String("Error writing file")), false, 0,
                                 "Error writing file"},
                      ResultCase{"FailureWithCode", Result::failure(String("Not a valid JSON root."), 7), false, 7,
                                 "Not a valid JSON root."},
                      ResultCase{"SuccessWithOtherMessage", Result(true, String("File already exists")), true, 0,
                                 "File already exists"},
                      ResultCase{"SuccessWithNullMessage", Result(true, String()), true, 0, "<null>"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ResultTest, CopiesShareTheMessageText)
{
    const Result original = Result::failure(String("Disk full"));
    const Result copy = original;
    Result assigned = Result::success();
    assigned = original;
    EXPECT_EQ(copy.getMessage().toRawUTF8(), original.getMessage().toRawUTF8());
    EXPECT_EQ(assigned.getMessage().toRawUTF8(), original.getMessage().toRawUTF8());
    EXPECT_FALSE(assigned.wasOk());
}

TEST(ResultTest, SelfAssignmentChangesNothing)
{
    Result r = Result::failure(String("Bad header"), 3);
    const char* before = r.getMessage().toRawUTF8();
    Result& alias = r;
    // Assigning through the alias reaches the operator with both sides the same object. Releasing
    // the old text before taking the new one could destroy the very text being assigned.
    r = alias;
    EXPECT_FALSE(r.wasOk());
    EXPECT_EQ(r.getCode(), 3);
    EXPECT_EQ(r.getMessage().toRawUTF8(), before);
    EXPECT_EQ(textOf(r), "Bad header");
}

TEST(ResultTest, SuccessesShareOneText)
{
    // Both temporaries are alive during the comparison, so equal addresses mean one common text
    // and not a reused allocation.
    EXPECT_EQ(Result::success().getMessage().toRawUTF8(), Result::success().getMessage().toRawUTF8());
}

} // namespace
} // namespace Vantor
