// An Aho-Corasick automaton over GBK words: finds the first listed word in a text in one pass.
#include "modules/lexguard/WordMatcher.h"

#include <algorithm>
#include <deque>
#include <map>

namespace {

bool IsLeadByte(uint8_t c)
{
    return c >= 0x81 && c <= 0xFE;
}

}  // namespace

void CWordMatcher::Add(const std::string& word)
{
    if (!word.empty())
        m_words.push_back(word);
}

void CWordMatcher::Build()
{
    // The trie with edges in maps first, then packed into one sorted edge array.
    std::vector<std::map<uint8_t, int32_t>> children(1);
    m_states.assign(1, State{});
    for (size_t w = 0; w < m_words.size(); ++w) {
        int32_t state = 0;
        for (char ch : m_words[w]) {
            uint8_t c = static_cast<uint8_t>(ch);
            auto found = children[state].find(c);
            if (found != children[state].end()) {
                state = found->second;
                continue;
            }
            int32_t next = static_cast<int32_t>(m_states.size());
            State added;
            added.depth = m_states[state].depth + 1;
            m_states.push_back(added);
            children.emplace_back();
            children[state][c] = next;
            state = next;
        }
        if (m_states[state].word < 0)
            m_states[state].word = static_cast<int32_t>(w);
    }

    m_edges.clear();
    for (size_t s = 0; s < m_states.size(); ++s) {
        m_states[s].firstEdge = static_cast<uint32_t>(m_edges.size());
        m_states[s].edgeCount = static_cast<uint32_t>(children[s].size());
        for (const auto& [byte, next] : children[s])
            m_edges.push_back(Edge{byte, next});
    }
    std::fill(std::begin(m_rootNext), std::end(m_rootNext), 0);
    for (const auto& [byte, next] : children[0])
        m_rootNext[byte] = next;

    // Failure and output links, breadth first so every shorter state is done before it is used.
    std::deque<int32_t> queue;
    m_states[0].output = -1;
    for (const auto& [byte, next] : children[0]) {
        m_states[next].fail = 0;
        m_states[next].output = m_states[next].word >= 0 ? next : -1;
        queue.push_back(next);
    }
    while (!queue.empty()) {
        int32_t state = queue.front();
        queue.pop_front();
        for (const auto& [byte, next] : children[state]) {
            int32_t fail = m_states[state].fail;
            m_states[next].fail = Step(fail, byte);
            int32_t inherited = m_states[m_states[next].fail].output;
            m_states[next].output = m_states[next].word >= 0 ? next : inherited;
            queue.push_back(next);
        }
    }
}

int32_t CWordMatcher::Child(int32_t state, uint8_t byte) const
{
    const State& s = m_states[state];
    const Edge* first = m_edges.data() + s.firstEdge;
    const Edge* last = first + s.edgeCount;
    const Edge* found = std::lower_bound(first, last, byte, [](const Edge& e, uint8_t b) { return e.byte < b; });
    return (found != last && found->byte == byte) ? found->next : -1;
}

int32_t CWordMatcher::Step(int32_t state, uint8_t byte) const
{
    while (state != 0) {
        int32_t next = Child(state, byte);
        if (next >= 0)
            return next;
        state = m_states[state].fail;
    }
    return m_rootNext[byte];
}

const char* CWordMatcher::Find(const char* text) const
{
    if (!text || m_states.size() <= 1)
        return nullptr;
    // starts[i] tells whether byte i of the text begins a character; a chat line fits on the stack.
    uint8_t local[1024];
    std::vector<uint8_t> spill;
    uint8_t* starts = local;
    size_t capacity = sizeof(local);
    int32_t state = 0;
    bool trail = false;  // the current byte is the second byte of a two-byte character
    for (size_t i = 0; text[i] != '\0'; ++i) {
        if (i == capacity) {
            if (spill.empty())
                spill.assign(local, local + i);
            capacity = i * 2;
            spill.resize(capacity);
            starts = spill.data();
        }
        uint8_t c = static_cast<uint8_t>(text[i]);
        starts[i] = trail ? 0 : 1;
        trail = !trail && IsLeadByte(c);
        state = Step(state, c);
        // A word ends here only when the character is complete; the longest one that begins on
        // a character boundary wins.
        if (trail)
            continue;
        for (int32_t out = m_states[state].output; out >= 0; out = m_states[m_states[out].fail].output) {
            if (starts[i + 1 - m_states[out].depth])
                return m_words[static_cast<size_t>(m_states[out].word)].c_str();
        }
    }
    return nullptr;
}
