// The card code box: an edit box that takes a pasted card code apart.
#include "PasteEdit.h"

#include <cstdlib>
#include <cstring>

#include "platform/win/Clipboard.h"

namespace {

// The value of the text's leading digits, as the C library's conversion reads it.
bool HasNonZeroValue(const std::string& text)
{
    // "0000" and "abcd" both give 0, while "12ab" gives 12 and passes.
    return std::atoi(text.c_str()) != 0;
}

// Empty when the clipboard cannot be opened or holds no text. The block stays the clipboard's
// property, so it is unlocked but not freed.
std::string ClipboardText(HWND owner)
{
    std::string text;
    if (!OpenClipboard(owner))
        return text;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        auto* block = static_cast<HGLOBAL>(data);
        if (const char* bytes = static_cast<const char*>(GlobalLock(block))) {
            // The length is bounded by the block, in case the text has no terminator.
            text.assign(bytes, strnlen(bytes, GlobalSize(block)));
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    return text;
}

}  // namespace

PasteSplit SplitPastedCode(const std::string& text)
{
    PasteSplit split;
    if (text.size() == 4 && HasNonZeroValue(text)) {
        split.kind = PasteSplit::kIntoBox;
        split.text = text;
    } else if (text.size() == 16 && HasNonZeroValue(text.substr(0, 8)) && HasNonZeroValue(text.substr(8, 8))) {
        // Tested in halves because sixteen digits overflow an int, while eight reach 99999999 at
        // most. A single group may be zero here: 0000123456789012 passes.
        split.kind = PasteSplit::kFourGroups;
        for (size_t i = 0; i < 4; ++i)
            split.groups[i] = text.substr(4 * i, 4);
    } else if (text.size() == 19 && text[4] == ' ' && text[9] == ' ' && text[14] == ' ') {
        for (size_t i = 0; i < 4; ++i)
            split.groups[i] = text.substr(5 * i, 4);
        // Here each group must be non-zero on its own, so 0000 1234 5678 9012 is dropped; a fresh
        // result discards the groups already filled.
        for (const std::string& group : split.groups)
            if (!HasNonZeroValue(group))
                return PasteSplit{};
        split.kind = PasteSplit::kFourGroups;
    }
    return split;
}

LRESULT CPasteEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PASTE) {
        OnPaste();
        return 0;
    }
    return CEdit::WindowProc(message, wParam, lParam);
}

void CPasteEdit::OnPaste()
{
    const PasteSplit split = SplitPastedCode(ClipboardText(m_hWnd));
    if (split.kind == PasteSplit::kIntoBox) {
        SetWindowText(split.text.c_str());
        // The caret goes behind the text.
        SetSel(static_cast<int>(split.text.size()), static_cast<int>(split.text.size()));
    } else if (split.kind == PasteSplit::kFourGroups && m_sink) {
        m_sink->OnPasteCode(split.groups);
    }
}
