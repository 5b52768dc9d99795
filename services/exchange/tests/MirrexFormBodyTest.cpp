#include "services/exchange/MirrexFormBody.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

namespace {

struct FormCase
{
    const char* name;
    bool parametersInBody;
    bool withFile;
    std::string expectedUrl;
    std::string expectedMethod;
    std::string expectedBody;
    std::string expectedContentType;
};

void PrintTo(const FormCase& c, std::ostream* os)
{
    *os << c.name;
}

class MirrexFormBodyTest : public ::testing::TestWithParam<FormCase>
{};

TEST_P(MirrexFormBodyTest, PlacesParametersByTheFormRules)
{
    const FormCase& c = GetParam();
    MirrexFormBody form;
    form.withParameter("name", "a b/c").withParameter("flag", "");
    if (c.withFile)
        form.withFile({"file", "x.bin", "", std::string("\0\1", 2)});
    MirrexHttpRequest request;
    form.applyTo(request, "https://host/v1/presets", c.parametersInBody, "B0UND");
    EXPECT_EQ(request.url, c.expectedUrl);
    EXPECT_EQ(request.method, c.expectedMethod);
    EXPECT_EQ(request.body, c.expectedBody);
    EXPECT_EQ(request.contentType, c.expectedContentType);
    EXPECT_EQ(request.parametersInBody, c.parametersInBody);
}

const std::string multipart = "--B0UND\r\nContent-Disposition: form-data; name=\"name\"\r\n\r\na b/c\r\n--B0UND"
                              "\r\nContent-Disposition: form-data; name=\"flag\"\r\n\r\n\r\n--B0UND"
                              "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"x.bin\"\r\n"
                              "Content-Transfer-Encoding: binary\r\n\r\n" +
                              std::string("\0\1", 2) + "\r\n--B0UND--\r\n";

INSTANTIATE_TEST_SUITE_P(Rules, MirrexFormBodyTest,
                         ::testing::Values(FormCase{"InBodyUrlEncoded", true, false, "https://host/v1/presets", "POST",
                                                    "name=a%20b%2Fc&flag", "application/x-www-form-urlencoded"},
                                           FormCase{"InAddressQuery", false, false,
                                                    "https://host/v1/presets?name=a%20b%2Fc&flag", "GET", "", ""},
                                           FormCase{"InBodyWithFileMultipart", true, true, "https://host/v1/presets",
                                                    "POST", multipart, "multipart/form-data; boundary=B0UND"}),
                         [](const ::testing::TestParamInfo<FormCase>& info) { return std::string(info.param.name); });

TEST(MirrexFormBodyRulesTest, PostDataFollowsTheParametersAndKeepsAnExplicitMethod)
{
    MirrexHttpRequest request;
    request.method = "PUT";
    MirrexFormBody().withParameter("k", "v").withPostData("{\n  \"username\": \"x\"\n}").applyTo(request, "u", true);
    EXPECT_EQ(request.method, "PUT");
    EXPECT_EQ(request.body, "k=v{\n  \"username\": \"x\"\n}");

    MirrexHttpRequest address;
    MirrexFormBody().withParameter("k", "v").applyTo(address, "u?x=1", false);
    EXPECT_EQ(address.url, "u?x=1&k=v");

    MirrexHttpRequest noParameters;
    MirrexFormBody().applyTo(noParameters, "u", true);
    EXPECT_EQ(noParameters.method, "POST");
    EXPECT_EQ(noParameters.body, "");
    EXPECT_EQ(noParameters.contentType, "application/x-www-form-urlencoded");
}

TEST(MirrexFormBodyRulesTest, EscapesEverythingButLettersDigitsAndFewMarks)
{
    EXPECT_EQ(MirrexFormBody::escapeParameter("Az09_-.~()"), "Az09_-.~()");
    EXPECT_EQ(MirrexFormBody::escapeParameter("a b&c=d+e"), "a%20b%26c%3Dd%2Be");
    EXPECT_EQ(MirrexFormBody::escapeParameter("\xC3\xA9#"), "%C3%A9%23");
}

TEST(MirrexFormBodyRulesTest, RandomBoundariesDifferAndFrameTheBody)
{
    MirrexHttpRequest first;
    MirrexHttpRequest second;
    const MirrexFormBody form = MirrexFormBody().withFile({"f", "n", "", "data"});
    form.applyTo(first, "u", true);
    form.applyTo(second, "u", true);
    const std::string prefix = "multipart/form-data; boundary=";
    ASSERT_EQ(first.contentType.rfind(prefix, 0), 0u);
    const std::string boundary = first.contentType.substr(prefix.size());
    EXPECT_EQ(boundary.size(), 16u);
    EXPECT_EQ(boundary.find_first_not_of("0123456789abcdef"), std::string::npos) << boundary;
    EXPECT_NE(first.contentType, second.contentType);
    EXPECT_EQ(first.body.rfind("--" + boundary + "\r\n", 0), 0u);
    EXPECT_EQ(first.body.substr(first.body.size() - boundary.size() - 6), "--" + boundary + "--\r\n");
}

struct DispositionCase
{
    const char* name;
    std::string parameterName;
    std::string fileName;
    std::string value;
    std::string expectedBody;
};

void PrintTo(const DispositionCase& c, std::ostream* os)
{
    *os << c.name;
}

class MirrexFormBodyDispositionTest : public ::testing::TestWithParam<DispositionCase>
{};

TEST_P(MirrexFormBodyDispositionTest, NamesCannotLeaveTheirQuotesWhileValuesStayRaw)
{
    const DispositionCase& c = GetParam();
    MirrexFormBody form;
    form.withParameter(c.parameterName, c.value).withFile({c.parameterName, c.fileName, "", "x"});
    MirrexHttpRequest request;
    form.applyTo(request, "u", true, "B0UND");
    EXPECT_EQ(request.body, c.expectedBody);
}

std::string twoParts(const std::string& writtenName, const std::string& writtenFileName, const std::string& value)
{
    return "--B0UND\r\nContent-Disposition: form-data; name=\"" + writtenName + "\"\r\n\r\n" + value +
           "\r\n--B0UND\r\nContent-Disposition: form-data; name=\"" + writtenName + "\"; filename=\"" +
           writtenFileName + "\"\r\nContent-Transfer-Encoding: binary\r\n\r\nx\r\n--B0UND--\r\n";
}

INSTANTIATE_TEST_SUITE_P(
    Escapes, MirrexFormBodyDispositionTest,
    ::testing::Values(DispositionCase{"PlainNamesUnchanged", "name", "a b%.ph", "v", twoParts("name", "a b%.ph", "v")},
                      DispositionCase{"QuoteInFileName", "f", "a\"b.ph", "v", twoParts("f", "a%22b.ph", "v")},
                      DispositionCase{"LineEndsInFileName", "f", "a\r\nContent-Type: text/html\r\n\r\n.ph", "v",
                                      twoParts("f", "a%0D%0AContent-Type: text/html%0D%0A%0D%0A.ph", "v")},
                      DispositionCase{"QuoteAndLineEndInFieldName", "x\"\r\n\nimpersonate_user_id", "n", "v",
                                      twoParts("x%22%0D%0A%0Aimpersonate_user_id", "n", "v")},
                      DispositionCase{"ValueKeepsQuotesAndLineEnds", "bio", "n", "say \"hi\"\r\nbye",
                                      twoParts("bio", "n", "say \"hi\"\r\nbye")},
                      DispositionCase{"NonAsciiUnchanged", "n", "\xC3\xA9t\xC3\xA9.ph", "\xC3\xA9",
                                      twoParts("n", "\xC3\xA9t\xC3\xA9.ph", "\xC3\xA9")}),
    [](const ::testing::TestParamInfo<DispositionCase>& info) { return std::string(info.param.name); });

TEST(MirrexFormBodyRulesTest, ABoundaryFoundInsideAPartIsDrawnAgain)
{
    struct Row
    {
        const char* name;
        MirrexFormBody form;
        std::vector<std::string> draws;
        std::string expectedBoundary;
        size_t expectedDraws;
    };
    const std::vector<Row> rows = {
        {"InFileBytes",
         MirrexFormBody().withFile({"f", "n", "", "..--0123456789abcdef.."}),
         {"0123456789abcdef", "fedcba9876543210"},
         "fedcba9876543210",
         2},
        {"InValueThenInFileName",
         MirrexFormBody().withParameter("k", "aaaaaaaaaaaaaaaa").withFile({"f", "bbbbbbbbbbbbbbbb", "", ""}),
         {"aaaaaaaaaaaaaaaa", "bbbbbbbbbbbbbbbb", "cccccccccccccccc"},
         "cccccccccccccccc",
         3},
        // The escape of '"' brings "22" next to the digits that follow it.
        {"MadeByAnEscape",
         MirrexFormBody().withFile({"f", "\"22222222222222", "", ""}),
         {"2222222222222222", "3333333333333333"},
         "3333333333333333",
         2},
        {"NotPresent", MirrexFormBody().withFile({"f", "n", "", "data"}), {"0123456789abcdef"}, "0123456789abcdef", 1},
        // Without a file part no boundary is written, so none is looked for.
        {"UrlEncoded", MirrexFormBody().withParameter("k", "0123456789abcdef"), {"0123456789abcdef"}, "", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        size_t drawn = 0;
        MirrexHttpRequest request;
        row.form.applyTo(request, "u", true, [&] { return row.draws.at(std::min(drawn++, row.draws.size() - 1)); });
        EXPECT_EQ(drawn, row.expectedDraws);
        if (row.expectedBoundary.empty())
            EXPECT_EQ(request.contentType, "application/x-www-form-urlencoded");
        else
            EXPECT_EQ(request.contentType, "multipart/form-data; boundary=" + row.expectedBoundary);
    }
}

} // namespace
