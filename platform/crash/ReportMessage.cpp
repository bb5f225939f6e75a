// The message a crashed program sends its crash sender: the report folder, its files and its damage.
#include "platform/crash/ReportMessage.h"

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// The parameter is unsigned so that bytes from 0x80 up, as in UTF-8 text, count as large values
// and pass unescaped. Because "%" is itself escaped, Unescape can take each "%" it meets as the
// start of an escape.
bool NeedsEscape(unsigned char c)
{
    return c < 0x20 || c == 0x7F || c == '%';
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The field's text with its escapes undone; false for a "%" not followed by two hex digits.
bool Unescape(const std::string& field, std::string* text)
{
    text->clear();
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '%') {
            *text += field[i];
            continue;
        }
        // Both digits must be there: for "%4" the test is 2 >= 2 and the field is refused, while
        // "%41" passes and becomes "A".
        if (i + 2 >= field.size())
            return false;
        const int high = HexValue(field[i + 1]);
        const int low = HexValue(field[i + 2]);
        if (high < 0 || low < 0)
            return false;
        *text += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

// Empty text gives one empty piece, and a separator at the end gives an empty last piece: "a\n"
// becomes "a" and "".
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

}  // namespace

// A null text adds nothing and succeeds, so it becomes an empty field. On false the bytes added so
// far stay in the buffer, and Item takes them back.
bool CReportMessageWriter::Add(const char* text, bool escape)
{
    for (size_t i = 0; text && text[i]; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const size_t width = escape && NeedsEscape(c) ? 3 : 1;
        // The end line's four bytes are held back at each step, so items stop at 16380 bytes and
        // Finish can write without a check of its own.
        if (m_used + width + kEndRoom > sizeof(m_text))
            return false;
        if (width == 1) {
            m_text[m_used++] = static_cast<char>(c);
        } else {
            m_text[m_used++] = '%';
            m_text[m_used++] = kHex[c >> 4];
            m_text[m_used++] = kHex[c & 15];
        }
    }
    return true;
}

CReportMessageWriter& CReportMessageWriter::Item(const char* kind, const char* first, const char* second)
{
    if (m_finished)
        return *this;
    const size_t start = m_used;
    bool whole = Add(kind, false) && Add("\t", false) && Add(first, true);
    if (whole && second)
        whole = Add("\t", false) && Add(second, true);
    whole = whole && Add("\n", false);
    // Moving back to the start drops the half-written item; a shorter one may still fit later.
    if (!whole)
        m_used = start;
    return *this;
}

void CReportMessageWriter::Finish()
{
    // A second end line would have no room held back for it.
    if (m_finished)
        return;
    for (const char c : {'e', 'n', 'd', '\n'})
        m_text[m_used++] = c;
    m_finished = true;
}

bool ParseReportMessage(const std::string& text, ReportMessage* message)
{
    // A message cut short on its way lacks the end line and is refused; "end\n" alone is a valid
    // message without items.
    if (text.size() < 4 || text.compare(text.size() - 4, 4, "end\n") != 0)
        return false;
    // Filled aside and moved out last, so a false return leaves *message as it was.
    ReportMessage read;
    bool folderSeen = false;
    for (const std::string& line : Split(text.substr(0, text.size() - 4), '\n')) {
        if (line.empty())
            continue;  // the split's piece after the last item's line end
        const std::vector<std::string> fields = Split(line, '\t');
        std::string first, second;
        // A line of four or more fields can pass here, but no branch below accepts its count.
        if (fields.size() < 2 || !Unescape(fields[1], &first) || (fields.size() == 3 && !Unescape(fields[2], &second)))
            return false;
        if (fields[0] == "folder" && fields.size() == 2 && !folderSeen) {
            read.folder = first;
            folderSeen = true;
        } else if (fields[0] == "file" && fields.size() == 2) {
            read.files.push_back(first);
        } else if (fields[0] == "damage" && fields.size() == 3) {
            read.damage.push_back({first, second});
        } else {
            return false;
        }
    }
    *message = std::move(read);
    return true;
}

std::string EscapeReportField(const std::string& text)
{
    std::string escaped;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (NeedsEscape(byte)) {
            escaped += '%';
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 15];
        } else {
            escaped += c;
        }
    }
    return escaped;
}
