// The answers a server link waits for: an answer is taken only while a request of ours awaits it.
#include "AnswerGate.h"

void CAnswerGate::Expect(Kind kind, int32_t id, int64_t what)
{
    std::lock_guard<std::mutex> lock(m_lock);
    const Key key{kind, id, what};
    auto found = m_notes.find(key);
    if (found == m_notes.end()) {
        if (m_notes.size() >= kMaxKeys)
            m_notes.erase(m_notes.begin());
        m_notes.emplace(key, 1);
    } else if (found->second < kMaxNotes) {
        ++found->second;
    }
}

bool CAnswerGate::Take(Kind kind, int32_t id, int64_t what, bool useUp)
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto found = m_notes.find(Key{kind, id, what});
    if (found == m_notes.end() && what != kAny)
        found = m_notes.find(Key{kind, id, kAny});
    if (found == m_notes.end())
        return false;
    if (useUp && --found->second == 0)
        m_notes.erase(found);
    return true;
}
