// The message a crashed program sends its crash sender: the report folder, its files and its damage.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// One line per item, its fields separated by a tab, and "end" last:
//
//   folder <TAB> <name of the report folder, inside the report root the sender was given>
//   file <TAB> <name of a file the reporter made in it>        (one line each)
//   damage <TAB> <part> <TAB> <how it came out>                (one line each)
//   end
//
// Every field is escaped: a byte below 0x20, 0x7F and "%" become "%" and two upper-case hex
// digits, so no field can hold the tab or the line end that separate them. An empty message (the
// socket closed without one) says the program ended in order.

// Builds the message in a fixed buffer; no allocation, so a signal handler may use it. An item
// that does not fit whole is left out (the message's end always fits). One thread.
class CReportMessageWriter {
public:
    CReportMessageWriter& Folder(const char* name) { return Item("folder", name, nullptr); }
    CReportMessageWriter& File(const char* name) { return Item("file", name, nullptr); }
    CReportMessageWriter& Damage(const char* part, const char* how) { return Item("damage", part, how); }
    // Puts the end line after the items (once); the message is Text() and its Size() bytes.
    void Finish();
    const char* Text() const { return m_text; }
    size_t Size() const { return m_used; }
    void Clear()
    {
        m_used = 0;
        m_finished = false;
    }

private:
    CReportMessageWriter& Item(const char* kind, const char* first, const char* second);
    bool Add(const char* text, bool escape);

    static constexpr size_t kEndRoom = 4;  // "end\n"
    char m_text[16384];
    size_t m_used = 0;
    bool m_finished = false;
};

struct ReportDamage {
    std::string part;
    std::string how;
};

struct ReportMessage {
    std::string folder;  // empty when no folder could be made
    std::vector<std::string> files;
    std::vector<ReportDamage> damage;
};

// Reads a whole message; false when the text is not one (no end line, an unknown item, a field
// count that is not its item's, an escape that is not two hex digits). Any thread.
bool ParseReportMessage(const std::string& text, ReportMessage* message);

// A text as a field of the message, or of a line of the delivery note: escaped as above.
std::string EscapeReportField(const std::string& text);
