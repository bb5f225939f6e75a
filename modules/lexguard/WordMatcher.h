// An Aho-Corasick automaton over GBK words: finds the first listed word in a text in one pass.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Matching works on bytes but respects GBK characters: a word only matches where a character
// starts, so the second byte of one character and the first of the next never form a word.
// A word found always occurs byte for byte in the text, so callers can search for it there.
// Built once, then read-only: Find is safe from any number of threads at once.
class CWordMatcher {
public:
    // Adds one word; empty words are ignored. Only before Build.
    void Add(const std::string& word);
    // Completes the automaton (failure and output links). Add may not follow.
    void Build();

    // The listed word that ends first in the text (the longest of those ending there), as a
    // zero-terminated text owned by the matcher; null when the text holds none.
    const char* Find(const char* text) const;

    size_t WordCount() const { return m_words.size(); }

private:
    struct Edge {
        uint8_t byte;
        int32_t next;
    };
    struct State {
        uint32_t firstEdge = 0;  // edges of a state sit together in m_edges once built
        uint32_t edgeCount = 0;
        int32_t fail = 0;
        int32_t output = -1;  // the nearest state on the failure chain (itself included) that ends a word
        int32_t word = -1;  // the word this state ends, or -1
        uint32_t depth = 0;  // bytes from the root
    };

    int32_t Child(int32_t state, uint8_t byte) const;
    int32_t Step(int32_t state, uint8_t byte) const;

    std::vector<std::string> m_words;
    std::vector<State> m_states;
    std::vector<Edge> m_edges;
    int32_t m_rootNext[256] = {};  // the root's transitions, dense: 0 stays at the root
};
