// The state of one search: text, position, backtrack stack, capture stack and capture map.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One record of a group on the capture stack.
struct RegexCapture {
    int32_t group;
    int32_t start;
    int32_t end;  // -1 while the group is open
    int32_t reentry;  // 0; one lower for each time the group is entered again while still open
    int32_t previous;  // the group's newest record when this one was added, or -1
};

// Why a search was cut short; the search then reports no match with this error.
enum RegexError {
    REGEX_ERROR_NONE = 0,
    REGEX_ERROR_STEPS = 1,  // too much backtracking
    REGEX_ERROR_RECURSION = 2,  // recursion into groups nested too deeply
    REGEX_ERROR_MEMORY = 3,  // the backtrack or capture stack grew too large
};

// Limits that keep any pattern and text from crashing or hanging a search.
constexpr uint64_t kRegexMaxSteps = 10000000;
constexpr int32_t kRegexMaxRecursion = 400;
constexpr size_t kRegexMaxStack = 8u << 20;
// Machine stack a search may use below its start before a recursion fails.
constexpr size_t kRegexMaxStackBytes = 1u << 20;

// Used by one search at a time, on the searching thread. A caller may keep one and hand it
// to several searches in turn so the stacks keep their capacity.
class CRegexContext {
public:
    const char* m_text = nullptr;
    int32_t m_length = 0;
    int32_t m_pos = 0;
    int32_t m_searchStart = 0;  // what \G tests
    std::vector<int32_t> m_stack;
    std::vector<RegexCapture> m_captures;
    std::vector<int32_t> m_captureMap;  // group number to the index of its newest record, or -1

    // Prepares the context for a new search; the budgets start again. Called on the searching
    // thread, near the top of the search.
    void Reset(const char* text, int32_t length, int32_t searchStart);
    // Empties both stacks and clears the map for the groups 0..maxGroup before a start position;
    // only the entries the last attempt set are touched, so many groups cost nothing per position.
    void StartAt(int32_t position, int32_t maxGroup);

    unsigned char ByteAt(int32_t position) const { return static_cast<unsigned char>(m_text[position]); }

    // Moves over the one byte beside the position (before it leftward) when accepts takes it.
    template <class Accepts> bool MatchByte(bool leftward, const Accepts& accepts)
    {
        if (leftward ? m_pos <= 0 : m_pos >= m_length) {
            return false;
        }
        if (!accepts(ByteAt(leftward ? m_pos - 1 : m_pos))) {
            return false;
        }
        m_pos += leftward ? -1 : 1;
        return true;
    }
    // The start of the count bytes that end at the position (leftward) or begin there; -1 when
    // the text holds fewer on that side.
    int32_t RunStart(int32_t count, bool leftward) const
    {
        if (leftward) {
            return m_pos >= count ? m_pos - count : -1;
        }
        return m_length - m_pos >= count ? m_pos : -1;
    }

    void Push(int32_t value)
    {
        if (m_stack.size() >= kRegexMaxStack) {
            throw REGEX_ERROR_MEMORY;
        }
        m_stack.push_back(value);
    }
    int32_t Pop()
    {
        int32_t value = m_stack.back();
        m_stack.pop_back();
        return value;
    }
    // Counts one matching step; throws a RegexError when the budget is spent (caught by the search).
    void Step()
    {
        if (++m_steps > kRegexMaxSteps) {
            throw REGEX_ERROR_STEPS;
        }
    }
    // Counts work that is longer than one step (comparing a captured text again) as several.
    void Steps(uint64_t count)
    {
        m_steps += count;
        if (m_steps > kRegexMaxSteps) {
            throw REGEX_ERROR_STEPS;
        }
    }

    // An atomic match keeps what its body matched but forgets the body's other ways: Commit
    // drops the body's backtracking entries above the mark taken before it, and UndoCommit later
    // takes back its captures and its position.
    struct Mark {
        size_t stack;
        int32_t captures;
        int32_t pos;
    };
    Mark MarkHere() const { return {m_stack.size(), static_cast<int32_t>(m_captures.size()), m_pos}; }
    void Commit(const Mark& mark)
    {
        m_stack.resize(mark.stack);
        Push(mark.pos);
        Push(mark.captures);
    }
    void UndoCommit()
    {
        CutCaptures(static_cast<size_t>(Pop()));
        m_pos = Pop();
    }

    // Adds an open record for the group at the position; returns its index.
    int32_t OpenCapture(int32_t group);
    // Removes the records from index size up, pointing each group at its previous record.
    void CutCaptures(size_t size);
    // True when the group has a record that the map points at.
    bool HasCapture(int32_t group) const;

    void EnterRecursion();
    void LeaveRecursion() { --m_recursion; }

private:
    uint64_t m_steps = 0;
    int32_t m_recursion = 0;
    uintptr_t m_stackBase = 0;  // the machine stack's position when the search began
};
