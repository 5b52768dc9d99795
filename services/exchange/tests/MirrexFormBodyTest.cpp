#include "services/exchange/MirrexFormBody.h"

#include <gtest/gtest.h>

#include <ostream>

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
    EXPECT_NE(first.contentType, second.contentType);
    EXPECT_EQ(first.body.rfind("--" + boundary + "\r\n", 0), 0u);
    EXPECT_EQ(first.body.substr(first.body.size() - boundary.size() - 6), "--" + boundary + "--\r\n");
}

} // namespace
