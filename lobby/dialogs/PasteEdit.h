// The card code box: an edit box that takes a pasted card code apart.
#pragma once

// UI thread only. A paste never runs the box's own paste: a code of four characters becomes the
// box's text, one of sixteen (or four groups of four between single blanks) goes to the sink as
// its four groups, anything else is dropped.

#include <array>
#include <string>

#include "platform/win/Edit.h"

class IPasteSink {
public:
    virtual void OnPasteCode(const std::array<std::string, 4>& groups) = 0;

protected:
    ~IPasteSink() = default;
};

// What a paste of the text does.
struct PasteSplit {
    enum Kind { kNothing, kIntoBox, kFourGroups } kind = kNothing;
    std::string text;  // kIntoBox
    std::array<std::string, 4> groups;  // kFourGroups
};
PasteSplit SplitPastedCode(const std::string& text);

class CPasteEdit : public CEdit {
public:
    void SetPasteSink(IPasteSink* sink) { m_sink = sink; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnPaste();

    IPasteSink* m_sink = nullptr;
};
