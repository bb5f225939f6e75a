// The state of one search: text, position, backtrack stack, capture stack and capture map.
#include "RegexContext.h"

// Holds everything a search changes, so the compiled elements can stay constant. Reset begins a
// search; StartAt must then run before each attempt, as it sizes the map that OpenCapture indexes.
// StartAt leaves the step count alone, so one budget covers all start positions. Exhausted limits
// leave as a thrown RegexError.
void CRegexContext::Reset(const char* text, int32_t length, int32_t searchStart)
{
    m_text = text;
    m_length = length;
    m_pos = searchStart;
    m_searchStart = searchStart;
    m_stack.clear();
    m_captures.clear();
    m_captureMap.clear();
    m_steps = 0;
    m_recursion = 0;
    m_stackBase = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
}

void CRegexContext::StartAt(int32_t position, int32_t maxGroup)
{
    m_pos = position;
    m_stack.clear();
    if (m_captureMap.size() != static_cast<size_t>(maxGroup) + 1) {
        m_captureMap.assign(static_cast<size_t>(maxGroup) + 1, -1);
    } else {
        // The records name the map entries to clear, so this has to happen before m_captures is
        // emptied.
        for (const RegexCapture& record : m_captures) {
            m_captureMap[record.group] = -1;
        }
    }
    m_captures.clear();
    m_recursion = 0;
}

int32_t CRegexContext::OpenCapture(int32_t group)
{
    if (m_captures.size() >= kRegexMaxStack) {
        throw REGEX_ERROR_MEMORY;
    }
    int32_t index = static_cast<int32_t>(m_captures.size());
    // Keeps the replaced index for undoing: if group 1 has record 0 and opens again as record 3,
    // previous is 0, and cutting back to size 3 points the map at 0 again.
    m_captures.push_back({group, m_pos, -1, 0, m_captureMap[group]});
    m_captureMap[group] = index;
    return index;
}

void CRegexContext::CutCaptures(size_t size)
{
    while (m_captures.size() > size) {
        const RegexCapture record = m_captures.back();
        m_captures.pop_back();
        // After the pop, size() is the removed record's own index; a map entry below it already
        // names an older record and is kept.
        if (record.group < 0 || static_cast<size_t>(record.group) >= m_captureMap.size() ||
            m_captureMap[record.group] < static_cast<int32_t>(m_captures.size())) {
            continue;
        }
        // The records below stay as they were when this one was added, so the group's newest
        // one is the one it replaced.
        m_captureMap[record.group] = record.previous;
    }
}

bool CRegexContext::HasCapture(int32_t group) const
{
    return group >= 0 && static_cast<size_t>(group) < m_captureMap.size() && m_captureMap[group] >= 0;
}

void CRegexContext::EnterRecursion()
{
    uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    // Taking the distance either way works whichever direction the machine stack grows.
    uintptr_t used = here < m_stackBase ? m_stackBase - here : here - m_stackBase;
    if (++m_recursion > kRegexMaxRecursion || used > kRegexMaxStackBytes) {
        throw REGEX_ERROR_RECURSION;
    }
}
