// Outside XML (update lists, the manifest, module descriptions) parsed only within bounds.
#pragma once

// Any thread; no shared state.

#include <cstddef>
#include <cstdint>
#include <string>

class TiXmlDocument;

// The parser recurses once per level of nested elements (and so do its copies and destructors):
// deeper documents are refused before it runs.
constexpr int kMaxXmlDepth = 256;
// Steps the parser may take beyond one pass over the text: it searches the rest of the text
// for the ';' of every numeric character reference, and compares every attribute's name with
// those of the element's earlier attributes.
constexpr uint64_t kMaxXmlExtraWork = uint64_t{1} << 28;

// What parsing text (up to its first NUL) would cost the parser: the deepest its elements nest
// as it reads them, and its extra steps. Follows the parser's own reading of the text (encoding,
// attribute values, character references, comments, CDATA, declarations and unknown tags), so
// that it never counts fewer levels than the parser enters. Stops counting once the depth
// exceeds depthLimit. The text must be followed by at least eight NUL bytes.
struct XmlParseCost {
    int depth = 0;
    uint64_t extraWork = 0;
};
XmlParseCost MeasureXmlParse(const char* text, int depthLimit);

// Parses text into document when it holds at most maxBytes and stays within kMaxXmlDepth and
// kMaxXmlExtraWork; false when refused or when the parser reports an error.
bool ParseBoundedXml(TiXmlDocument& document, const std::string& text, size_t maxBytes);

// The same for a regular file of at most maxBytes, whose line ends become "\n" first as the
// parser's own file loader does.
bool LoadBoundedXml(TiXmlDocument& document, const std::string& path, size_t maxBytes);
