// Outside XML parsed only within bounds: a reader that walks the text exactly as the parser will,
// without recursing, to learn how deep it would go and how much extra work it would do.
#include "BoundedXml.h"

#include <tinyxml.h>

#include <cctype>
#include <cstring>
#include <string_view>
#include <vector>

#include "foundation/base/Log.h"
#include "foundation/util/FileUtil.h"
#include "foundation/util/PathUtil.h"

namespace {

// The parser starts without knowing the encoding, learns UTF-8 from a byte-order mark or from
// the first declaration of the document, and any other declared encoding is read byte by byte.
enum Encoding { kUnknown, kUtf8, kLegacy };

enum Kind { kNone, kDeclaration, kComment, kCdata, kUnknownTag, kElement };

// The parser's character classes, through the same C library calls, so that both agree under
// any locale.
bool IsWhiteSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) || c == '\n' || c == '\r';
}

bool IsAlpha(unsigned char c)
{
    return c < 127 ? std::isalpha(c) != 0 : true;
}

bool IsAlphaNum(unsigned char c)
{
    return c < 127 ? std::isalnum(c) != 0 : true;
}

bool IsByteOrderMarkLike(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return u[0] == 0xEF && ((u[1] == 0xBB && u[2] == 0xBF) || (u[1] == 0xBF && (u[2] == 0xBE || u[2] == 0xBF)));
}

// Bytes the parser takes as one character in UTF-8 (an invalid lead byte is one).
int Utf8Length(unsigned char lead)
{
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 1;
}

class CXmlWalk {
public:
    CXmlWalk(const char* text, int depthLimit) : m_text(text), m_end(text + std::strlen(text)), m_limit(depthLimit) {}
    XmlParseCost Run();

private:
    int ToLower(int c) const { return m_encoding == kUtf8 && c >= 128 ? c : std::tolower(c); }
    const char* Skip(const char* p) const;
    bool Equal(const char* p, const char* tag, bool ignoreCase) const;
    Kind Identify(const char* p) const;
    static const char* ReadName(const char* p);
    const char* FindSemicolon(const char* from);
    const char* GetEntity(const char* p, std::string* value);
    const char* GetChar(const char* p, std::string* value);
    const char* ReadText(const char* p, const char* endTag, std::string* value);
    const char* ParseAttribute(const char* p, std::string* value, size_t* nameLength);
    const char* ParseDeclaration(const char* p, std::string* encoding);
    const char* ParseLeaf(Kind kind, const char* p, std::string* encoding);
    const char* OpenElement(const char* p, bool* empty);
    const char* ParseElement(const char* p);

    const char* m_text;
    const char* m_end;  // the text's terminating NUL
    int m_limit;
    Encoding m_encoding = kUnknown;
    XmlParseCost m_cost;
    std::vector<std::string_view> m_open;  // names of the elements entered and not yet closed
    const char* m_semicolon = nullptr;  // the last ';' found, or null with m_searched: none left
    bool m_searched = false;
};

const char* CXmlWalk::Skip(const char* p) const
{
    if (p == nullptr || *p == '\0')
        return nullptr;
    while (*p != '\0') {
        if (m_encoding == kUtf8 && IsByteOrderMarkLike(p))
            p += 3;
        else if (IsWhiteSpace(*p))
            ++p;
        else
            break;
    }
    return p;
}

bool CXmlWalk::Equal(const char* p, const char* tag, bool ignoreCase) const
{
    if (p == nullptr || *p == '\0')
        return false;
    while (*p != '\0' && *tag != '\0' && (ignoreCase ? ToLower(*p) == ToLower(*tag) : *p == *tag)) {
        ++p;
        ++tag;
    }
    return *tag == '\0';
}

Kind CXmlWalk::Identify(const char* p) const
{
    p = Skip(p);
    if (p == nullptr || *p != '<')
        return kNone;
    if (Equal(p, "<?xml", true))
        return kDeclaration;
    if (Equal(p, "<!--", false))
        return kComment;
    if (Equal(p, "<![CDATA[", false))
        return kCdata;
    if (Equal(p, "<!", false))
        return kUnknownTag;
    if (IsAlpha(static_cast<unsigned char>(p[1])) || p[1] == '_')
        return kElement;
    return kUnknownTag;
}

const char* CXmlWalk::ReadName(const char* p)
{
    if (*p == '\0' || !(IsAlpha(static_cast<unsigned char>(*p)) || *p == '_'))
        return nullptr;
    while (*p != '\0' && (IsAlphaNum(static_cast<unsigned char>(*p)) || std::strchr("_-.:", *p) != nullptr))
        ++p;
    return p;
}

// The parser searches the whole rest of the text for the ';' of each numeric reference; the
// walk keeps the last one found, so it stays linear while it counts what the parser scans.
const char* CXmlWalk::FindSemicolon(const char* from)
{
    if (!m_searched || (m_semicolon != nullptr && m_semicolon < from)) {
        m_semicolon = std::strchr(from, ';');
        m_searched = true;
    }
    m_cost.extraWork += static_cast<uint64_t>((m_semicolon != nullptr ? m_semicolon : m_end) - from);
    return m_semicolon;
}

const char* CXmlWalk::GetEntity(const char* p, std::string* value)
{
    if (p[1] == '#' && p[2] != '\0') {
        const bool hex = p[2] == 'x';
        if (hex && p[3] == '\0')
            return nullptr;
        const char* semicolon = FindSemicolon(p + (hex ? 3 : 2));
        if (semicolon == nullptr)
            return nullptr;
        unsigned long code = 0;
        unsigned factor = 1;
        for (const char* digit = semicolon - 1; *digit != (hex ? 'x' : '#'); --digit) {
            const char c = *digit;
            if (c >= '0' && c <= '9')
                code += factor * static_cast<unsigned>(c - '0');
            else if (hex && c >= 'a' && c <= 'f')
                code += factor * static_cast<unsigned>(c - 'a' + 10);
            else if (hex && c >= 'A' && c <= 'F')
                code += factor * static_cast<unsigned>(c - 'A' + 10);
            else
                return nullptr;
            factor *= hex ? 16 : 10;
        }
        if (value != nullptr)
            value->push_back(static_cast<char>(code));  // only read before the encoding is known
        return semicolon + 1;
    }
    static const struct {
        const char* text;
        char character;
    } kNamed[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    for (const auto& named : kNamed) {
        const size_t length = std::strlen(named.text);
        if (std::strncmp(named.text, p, length) == 0) {
            if (value != nullptr)
                value->push_back(named.character);
            return p + length;
        }
    }
    return p + 1;  // an unknown reference: the parser drops the '&'
}

const char* CXmlWalk::GetChar(const char* p, std::string* value)
{
    const int length = m_encoding == kUtf8 ? Utf8Length(static_cast<unsigned char>(*p)) : 1;
    if (length == 1 && *p == '&')
        return GetEntity(p, value);
    if (value != nullptr)
        value->append(p, strnlen(p, static_cast<size_t>(length)));
    return p + length;  // may step over the text's end into the padding, as the parser does
}

// Characters up to endTag and past it; null when the text ends first or right after it.
const char* CXmlWalk::ReadText(const char* p, const char* endTag, std::string* value)
{
    while (p != nullptr && *p != '\0' && !Equal(p, endTag, false))
        p = GetChar(p, value);
    if (p != nullptr && *p != '\0')
        p += std::strlen(endTag);
    return p != nullptr && *p != '\0' ? p : nullptr;
}

const char* CXmlWalk::ParseAttribute(const char* p, std::string* value, size_t* nameLength)
{
    p = Skip(p);
    if (p == nullptr)
        return nullptr;
    const char* name = p;
    p = ReadName(p);
    if (p == nullptr || *p == '\0')
        return nullptr;
    *nameLength = static_cast<size_t>(p - name);
    p = Skip(p);
    if (p == nullptr || *p != '=')
        return nullptr;
    p = Skip(p + 1);
    if (p == nullptr)
        return nullptr;
    if (*p == '\'')
        return ReadText(p + 1, "'", value);
    if (*p == '"')
        return ReadText(p + 1, "\"", value);
    // An unquoted value ends at white space, '/' or '>'; a quote inside it is an error.
    while (*p != '\0' && !IsWhiteSpace(*p) && *p != '/' && *p != '>') {
        if (*p == '\'' || *p == '"')
            return nullptr;
        if (value != nullptr)
            value->push_back(*p);
        ++p;
    }
    return p;
}

const char* CXmlWalk::ParseDeclaration(const char* p, std::string* encoding)
{
    p = Skip(p);
    if (p == nullptr || !Equal(p, "<?xml", true))
        return nullptr;
    p += 5;
    while (p != nullptr && *p != '\0') {
        if (*p == '>')
            return p + 1;
        p = Skip(p);
        size_t nameLength = 0;
        std::string ignored;
        if (Equal(p, "version", true) || Equal(p, "standalone", true)) {
            p = ParseAttribute(p, &ignored, &nameLength);
        } else if (Equal(p, "encoding", true)) {
            encoding->clear();
            p = ParseAttribute(p, encoding, &nameLength);
        } else {
            while (p != nullptr && *p != '\0' && *p != '>' && !IsWhiteSpace(*p))
                ++p;
        }
    }
    return nullptr;
}

// Comments, CDATA, unknown tags and declarations: nothing nests inside them.
const char* CXmlWalk::ParseLeaf(Kind kind, const char* p, std::string* encoding)
{
    switch (kind) {
    case kDeclaration:
        return ParseDeclaration(p, encoding);
    case kComment:  // byte by byte: no references, no multi-byte characters
        p = Skip(p);
        if (!Equal(p, "<!--", false))
            return nullptr;
        p += 4;
        while (*p != '\0' && !Equal(p, "-->", false))
            ++p;
        return *p != '\0' ? p + 3 : nullptr;
    case kCdata:
        if (!Equal(p, "<![CDATA[", false))
            return nullptr;
        p += 9;
        while (*p != '\0' && !Equal(p, "]]>", false))
            ++p;
        return ReadText(p, "]]>", nullptr);
    case kUnknownTag:
        p = Skip(p);
        if (p == nullptr || *p != '<')
            return nullptr;
        ++p;
        while (*p != '\0' && *p != '>')
            ++p;
        return *p == '>' ? p + 1 : p;
    default:
        return nullptr;
    }
}

// Reads a start tag and its attributes; the element counts as entered from its '<' on (the
// parser keeps an element whose name it cannot read).
const char* CXmlWalk::OpenElement(const char* p, bool* empty)
{
    m_open.emplace_back();
    m_cost.depth = std::max(m_cost.depth, static_cast<int>(m_open.size()));
    if (m_cost.depth > m_limit)
        return nullptr;
    p = Skip(Skip(p) + 1);
    if (p == nullptr)
        return nullptr;
    const char* name = p;
    p = ReadName(p);
    if (p == nullptr || *p == '\0')
        return nullptr;
    m_open.back() = std::string_view(name, static_cast<size_t>(p - name));
    uint64_t attributes = 0;
    for (;;) {
        p = Skip(p);
        if (p == nullptr)
            return nullptr;
        if (*p == '/') {
            *empty = true;
            return p[1] == '>' ? p + 2 : nullptr;
        }
        if (*p == '>') {
            *empty = false;
            return p + 1;
        }
        size_t nameLength = 0;
        p = ParseAttribute(p, nullptr, &nameLength);
        if (p == nullptr || *p == '\0')
            return nullptr;
        // Each new attribute's name is compared with every earlier one's.
        m_cost.extraWork += attributes * (nameLength + 1);
        ++attributes;
    }
}

// A whole element with everything inside it, in one loop where the parser recurses.
const char* CXmlWalk::ParseElement(const char* p)
{
    const size_t outside = m_open.size();
    bool empty = false;
    p = OpenElement(p, &empty);
    if (p != nullptr && empty)
        m_open.pop_back();
    while (p != nullptr && m_open.size() > outside) {
        p = Skip(p);
        if (p == nullptr)
            return nullptr;
        if (*p != '<') {
            p = ReadText(p, "<", nullptr);
            if (p != nullptr)
                --p;  // the '<' that ended the text begins the next node
        } else if (p[1] == '/') {
            // "</name", white space allowed, then '>'.
            const std::string_view name = m_open.back();
            if (std::strncmp(p + 2, name.data(), name.size()) != 0)
                return nullptr;
            p = Skip(p + 2 + name.size());
            if (p == nullptr || *p != '>')
                return nullptr;
            ++p;
            m_open.pop_back();
        } else {
            const Kind kind = Identify(p);
            if (kind == kElement) {
                p = OpenElement(p, &empty);
                if (p != nullptr && empty)
                    m_open.pop_back();
            } else {
                std::string ignored;
                p = ParseLeaf(kind, p, &ignored);
            }
        }
    }
    return p;
}

XmlParseCost CXmlWalk::Run()
{
    const auto* u = reinterpret_cast<const unsigned char*>(m_text);
    if (u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF)
        m_encoding = kUtf8;
    const char* p = Skip(m_text);
    while (p != nullptr && *p != '\0') {
        const Kind kind = Identify(p);
        if (kind == kNone)
            break;
        std::string encoding;
        p = kind == kElement ? ParseElement(p) : ParseLeaf(kind, p, &encoding);
        if (m_encoding == kUnknown && kind == kDeclaration) {
            const bool utf8 = encoding.empty() || Equal(encoding.c_str(), "UTF-8", true) ||
                Equal(encoding.c_str(), "UTF8", true);
            m_encoding = utf8 ? kUtf8 : kLegacy;
        }
        p = Skip(p);
    }
    return m_cost;
}

}  // namespace

XmlParseCost MeasureXmlParse(const char* text, int depthLimit)
{
    return CXmlWalk(text, depthLimit).Run();
}

bool ParseBoundedXml(TiXmlDocument& document, const std::string& text, size_t maxBytes)
{
    if (text.size() > maxBytes) {
        LogFormat(LOG_WARN, "XML of %zu bytes refused", text.size());
        return false;
    }
    // The parser reads up to the first NUL and, at a cut character, a few bytes past it.
    std::string padded(text.c_str());
    padded.append(8, '\0');
    const XmlParseCost cost = MeasureXmlParse(padded.c_str(), kMaxXmlDepth);
    if (cost.depth > kMaxXmlDepth || cost.extraWork > kMaxXmlExtraWork) {
        LogFormat(LOG_WARN, "XML nesting deeper than %d levels or too costly to parse, refused", kMaxXmlDepth);
        return false;
    }
    document.Parse(padded.c_str());
    return !document.Error();
}

bool LoadBoundedXml(TiXmlDocument& document, const std::string& path, size_t maxBytes)
{
    std::string bytes;
    if (!ReadRegularFile(ExistingPath(path), maxBytes, &bytes))
        return false;
    std::string text;
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r')
            text.push_back(bytes[i]);
        else if (i + 1 == bytes.size() || bytes[i + 1] != '\n')
            text.push_back('\n');
    }
    return ParseBoundedXml(document, text, maxBytes);
}
