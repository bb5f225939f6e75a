// Reading a multipart/form-data body into its parts.
#include "MultipartForm.h"

#include <algorithm>
#include <cctype>

namespace crashrecv {

namespace {

// Splits a form body held whole in memory into named parts. The caller first takes the boundary
// from the Content-Type value, then passes it with the body to the parser, which walks from
// delimiter to delimiter and has the headers of each part read for its name and file name. Header
// and parameter names are matched without regard to case, while values and data keep their bytes.
// Parts are appended as they are read, so after a failure the caller's vector may hold the earlier
// ones.
std::string ToLower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The value of a parameter (name="value" or name=value) in a header value; found tells whether
// it was there.
std::string Parameter(const std::string& header, const std::string& name, bool* found = nullptr)
{
    // The search runs on the lower-case copy and the value is cut from the original at the same
    // offsets; name itself must be given in lower case.
    const std::string lower = ToLower(header);
    for (size_t at = lower.find(name + "="); at != std::string::npos; at = lower.find(name + "=", at + 1)) {
        // A whole parameter name: at the start or after ';' and blanks.
        size_t before = at;
        while (before > 0 && (header[before - 1] == ' ' || header[before - 1] == '\t'))
            --before;
        // Looking for "name=" also hits the end of "filename="; the 'e' before it is no separator,
        // so that hit is passed over.
        if (before != 0 && header[before - 1] != ';')
            continue;
        size_t value = at + name.size() + 1;
        if (found)
            *found = true;
        if (value < header.size() && header[value] == '"') {
            const size_t end = header.find('"', value + 1);
            return header.substr(value + 1, end == std::string::npos ? std::string::npos : end - value - 1);
        }
        const size_t end = header.find(';', value);
        std::string text = header.substr(value, end == std::string::npos ? std::string::npos : end - value);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
            text.pop_back();
        return text;
    }
    if (found)
        *found = false;
    return {};
}

// Reads the headers of one part; false when they do not end in a blank line.
bool ReadPartHeaders(const std::string& headers, FormPart* part)
{
    size_t at = 0;
    bool disposition = false;
    while (at < headers.size()) {
        const size_t end = headers.find("\r\n", at);
        const std::string line = headers.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? headers.size() : end + 2;
        const size_t colon = line.find(':');
        // A line without a colon fails the whole part, and so does an empty line.
        if (colon == std::string::npos)
            return false;
        if (ToLower(line.substr(0, colon)) != "content-disposition")
            continue;
        const std::string value = line.substr(colon + 1);
        if (ToLower(value).find("form-data") == std::string::npos)
            return false;
        part->name = Parameter(value, "name");
        part->filename = Parameter(value, "filename", &part->hasFilename);
        disposition = true;
    }
    // A part without a Content-Disposition header has no field name to go by, so it is refused.
    return disposition;
}

}  // namespace

std::string FormBoundary(const std::string& contentType)
{
    if (ToLower(contentType).find("multipart/form-data") == std::string::npos)
        return {};
    // Only what follows the first ';' is searched; without one the text is empty and so is the
    // boundary.
    const std::string boundary = Parameter(
        contentType.substr(contentType.find(';') == std::string::npos ? contentType.size() : contentType.find(';') + 1),
        "boundary");
    // 70 characters is the longest boundary the MIME standard allows; a longer one counts as none,
    // which ParseMultipartForm then refuses.
    return boundary.size() <= 70 ? boundary : std::string();
}

bool ParseMultipartForm(const std::string& boundary, const std::string& body, std::vector<FormPart>* parts,
                        size_t maxParts)
{
    if (boundary.empty())
        return false;
    const std::string delimiter = "--" + boundary;
    // The first delimiter may open the body without a line end before it; otherwise text ahead of
    // it is skipped.
    size_t at = body.rfind(delimiter, 0) == 0 ? 0 : body.find("\r\n" + delimiter);
    if (at == std::string::npos)
        return false;
    at += at == 0 ? delimiter.size() : delimiter.size() + 2;
    for (;;) {
        if (body.compare(at, 2, "--") == 0)
            return true;  // the closing delimiter
        // The limit is tested only when another part follows, so a form of exactly maxParts parts
        // still reaches its closing delimiter.
        if (body.compare(at, 2, "\r\n") != 0 || parts->size() == maxParts)
            return false;
        at += 2;
        const size_t blank = body.find("\r\n\r\n", at);
        const size_t next = body.find("\r\n" + delimiter, at);
        // A blank line found beyond the next delimiter belongs to a later part, so this one has no
        // end to its headers.
        if (blank == std::string::npos || next == std::string::npos || blank > next)
            return false;
        FormPart part;
        // The two extra bytes keep the line end of the last header.
        if (!ReadPartHeaders(body.substr(at, blank + 2 - at), &part))
            return false;
        part.data = body.substr(blank + 4, next - blank - 4);
        parts->push_back(std::move(part));
        at = next + 2 + delimiter.size();
    }
}

}  // namespace crashrecv
