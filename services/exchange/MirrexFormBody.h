#pragma once

#include "services/exchange/MirrexHttpTransport.h"

#include <functional>
#include <string>
#include <vector>

/** Builds the address, body and content type of a form request the way the service has always received them:
    parameters in the body with file parts become a multipart body, parameters in the body without file parts an
    url-encoded body, and parameters in the address a query string.
*/
class MirrexFormBody
{
public:
    /** One file part of a multipart body. */
    struct FilePart
    {
        std::string parameterName;
        std::string fileName;
        /** Sent as the part's "Content-Type" when not empty. */
        std::string mimeType;
        std::string bytes;
    };

    /** Adds a parameter; parameters keep the order in which they were added. Allocates. */
    MirrexFormBody& withParameter(std::string name, std::string value);

    /** Adds a file part; a form with a file part is always sent as multipart. Allocates. */
    MirrexFormBody& withFile(FilePart part);

    /** Raw bytes sent after the url-encoded parameters (not combined with file parts). Allocates. */
    MirrexFormBody& withPostData(std::string bytes);

    /** Fills `request` for `url`: its address (with the query string when the parameters go in the address), its
        body, content type and `parametersInBody` flag, and its method when the request names none: POST when the
        parameters go in the body or there is a body or a file, otherwise GET. `boundary` separates the parts of a
        multipart body; it must not occur in any part. In the disposition lines, '"', CR and LF of parameter names and
        file names are written as %22, %0D and %0A, so that no name can end its quotes or its line; values and file
        bytes are sent unchanged. Allocates. */
    void applyTo(MirrexHttpRequest& request, const std::string& url, bool parametersInBody,
                 const std::string& boundary) const;

    /** Like the other overload, with a boundary from `drawBoundary`, called again for as long as the boundary it
        gave occurs in a name, value or file of the form. Allocates. */
    void applyTo(MirrexHttpRequest& request, const std::string& url, bool parametersInBody,
                 const std::function<std::string()>& drawBoundary) const;

    /** Like the other overloads, with a random 64-bit boundary written as 16 lower-case hexadecimal digits. */
    void applyTo(MirrexHttpRequest& request, const std::string& url, bool parametersInBody) const;

    /** True when `boundary` occurs in a parameter name or value, or in a file part's name, file name, type or
        bytes (names as the disposition lines write them). */
    bool contains(const std::string& boundary) const;

    /** `text` with every byte other than letters, digits and "_-.~()" written as "%" and two upper-case hexadecimal
        digits. */
    static std::string escapeParameter(const std::string& text);

private:
    std::string encodedParameters() const;

    std::vector<std::pair<std::string, std::string>> parameters;
    std::vector<FilePart> files;
    std::string postData;
};
