// Reading a multipart/form-data body into its parts.
#pragma once

#include <string>
#include <vector>

namespace crashrecv {

struct FormPart {
    std::string name;  // the field's name
    std::string filename;  // as the sender wrote it; empty for a plain field
    bool hasFilename = false;
    std::string data;
};

// The boundary named by a Content-Type value "multipart/form-data; boundary=..."; empty when the
// value names none (or another type).
std::string FormBoundary(const std::string& contentType);

// The parts of the body, at most maxParts; false when the body is not a whole form with that
// boundary (a missing closing delimiter, a part without its blank line, too many parts).
bool ParseMultipartForm(const std::string& boundary, const std::string& body, std::vector<FormPart>* parts,
                        size_t maxParts = 64);

}  // namespace crashrecv
