/*
 * Collects parameters, files and raw bytes through chained calls and then writes them into a
 * request as a query string, a url-encoded body or a multipart body. The three applyTo overloads
 * form a chain: the shortest supplies a random generator, the next draws from it until contains
 * finds no clash, and the one taking a fixed boundary does the writing. Applying leaves the
 * collected parts unchanged, so one form can fill several requests.
 */
#include "services/exchange/MirrexFormBody.h"

#include <cstdint>
#include <random>

namespace {

// A name inside the quotes of a disposition line: a raw '"' would end the quotes and a raw line end the header,
// letting a preset name add parts of its own. Browsers write these three as percent escapes.
std::string quotedName(const std::string& name)
{
    std::string out;
    out.reserve(name.size() + 2);
    out += '"';
    for (const char c : name) {
        // The name a"b comes out as "a%22b", outer quotes included; a '%' already in the name
        // passes through unchanged.
        if (c == '"')
            out += "%22";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out += c;
    }
    out += '"';
    return out;
}

} // namespace

MirrexFormBody& MirrexFormBody::withParameter(std::string name, std::string value)
{
    parameters.emplace_back(std::move(name), std::move(value));
    return *this;
}

MirrexFormBody& MirrexFormBody::withFile(FilePart part)
{
    files.push_back(std::move(part));
    return *this;
}

MirrexFormBody& MirrexFormBody::withPostData(std::string bytes)
{
    // Replaces bytes given earlier, whereas parameters and files accumulate.
    postData = std::move(bytes);
    return *this;
}

std::string MirrexFormBody::escapeParameter(const std::string& text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // The unsigned cast keeps the table index in range: byte 0xE9 gives hex[14] and hex[9],
        // "%E9", while a negative char would index before the table.
        const auto c = static_cast<unsigned char>(ch);
        const bool legal = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                           c == '-' || c == '.' || c == '~' || c == '(' || c == ')';
        if (legal) {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string MirrexFormBody::encodedParameters() const
{
    std::string out;
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (i > 0)
            out += '&';
        out += escapeParameter(parameters[i].first);
        // A parameter without a value is sent as its name alone.
        if (!parameters[i].second.empty())
            out += '=' + escapeParameter(parameters[i].second);
    }
    return out;
}

void MirrexFormBody::applyTo(MirrexHttpRequest& request, const std::string& url, bool parametersInBody,
                             const std::string& boundary) const
{
    request.url = url;
    // The address may already carry a query: one ending in "/p?id=1" gets "&a=2" appended, one
    // ending in "/p" gets "?a=2".
    if (!parametersInBody && !parameters.empty())
        request.url += (url.find('?') == std::string::npos ? "?" : "&") + encodedParameters();

    // Clearing first keeps a reused request from carrying over the body or type of an earlier
    // form.
    request.body.clear();
    request.contentType.clear();
    request.parametersInBody = parametersInBody;
    const bool isPost = parametersInBody || !postData.empty() || !files.empty();
    // A method that is already set stays, so a request filled a second time keeps the method
    // chosen the first time.
    if (request.method.empty())
        request.method = isPost ? "POST" : "GET";
    if (!isPost)
        return;

    if (files.empty()) {
        if (parametersInBody)
            request.body = encodedParameters();
        // No separator is put in between: parameter a=1 followed by the bytes "&b=2" gives
        // "a=1&b=2".
        request.body += postData;
        request.contentType = "application/x-www-form-urlencoded";
        return;
    }

    // Every parameter comes first, then the files, each part closed by the boundary line.
    std::string& body = request.body;
    // The opening boundary has no line end because each part begins with its own "\r\n". With
    // boundary B and no parts yet the body is "--B"; every part ends in "\r\n--B", and the last
    // step turns the final one into the closing "--B--".
    body = "--" + boundary;
    for (const auto& [name, value] : parameters)
        body +=
            "\r\nContent-Disposition: form-data; name=" + quotedName(name) + "\r\n\r\n" + value + "\r\n--" + boundary;
    for (const FilePart& file : files) {
        body += "\r\nContent-Disposition: form-data; name=" + quotedName(file.parameterName) +
                "; filename=" + quotedName(file.fileName) + "\r\n";
        if (!file.mimeType.empty())
            body += "Content-Type: " + file.mimeType + "\r\n";
        body += "Content-Transfer-Encoding: binary\r\n\r\n";
        body += file.bytes;
        body += "\r\n--" + boundary;
    }
    body += "--\r\n";
    request.contentType = "multipart/form-data; boundary=" + boundary;
}

bool MirrexFormBody::contains(const std::string& boundary) const
{
    const auto in = [&](const std::string& text) { return text.find(boundary) != std::string::npos; };
    // Names are looked at as written: an escape can make digits meet that stood apart.
    for (const auto& [name, value] : parameters)
        if (in(quotedName(name)) || in(value))
            return true;
    for (const FilePart& file : files)
        if (in(quotedName(file.parameterName)) || in(quotedName(file.fileName)) || in(file.mimeType) || in(file.bytes))
            return true;
    return false;
}

void MirrexFormBody::applyTo(MirrexHttpRequest& request, const std::string& url, bool parametersInBody,
                             const std::function<std::string()>& drawBoundary) const
{
    // The generator has to vary its results, since the loop below ends only with a boundary that
    // no part contains.
    std::string boundary = drawBoundary();
    // Only a multipart body uses the boundary; a part holding it would be cut short there.
    while (!files.empty() && contains(boundary))
        boundary = drawBoundary();
    applyTo(request, url, parametersInBody, boundary);
}

void MirrexFormBody::applyTo(MirrexHttpRequest& request, const std::string& url, bool parametersInBody) const
{
    applyTo(request, url, parametersInBody, [] {
        // One engine per thread, seeded once, needs no lock.
        thread_local std::mt19937_64 random{std::random_device{}()};
        static constexpr char hex[] = "0123456789abcdef";
        std::uint64_t bits = random();
        std::string boundary(16, '0');
        // Fills from the last digit backwards, so 0x2f becomes fourteen zeros and "2f"; the index
        // is signed because the loop ends at -1.
        for (int i = 15; i >= 0; --i, bits >>= 4)
            boundary[static_cast<size_t>(i)] = hex[bits & 15];
        return boundary;
    });
}
