// The answers a server link waits for: an answer is taken only while a request of ours awaits it.
#pragma once

// Thread contract: safe from any thread (takes m_lock); requests are noted on the threads that send
// them (the UI thread, the dispatcher thread for the lobby's own follow-ups and the game clients'
// relays), and answers are taken on the pool's dispatcher thread. Each request notes the answers it
// may bring before it goes out; an answer uses one note up, so a server that sends what nobody
// asked for, or more answers than requests, has the rest dropped. What an answer is about (a player
// found, a room counted, a kind of request) is part of the note when the request names it. Notes
// that no answer takes stay, at most kMaxNotes of one kind, until the client goes.

#include <cstdint>
#include <map>
#include <mutex>
#include <tuple>

class CAnswerGate {
public:
    // An answer about anything: the request names nothing the answer must match.
    static constexpr int64_t kAny = INT64_MIN;
    static constexpr int kMaxNotes = 16;

    // A result record (message 6) whose pid is the request's id.
    void ExpectResult(int32_t pid, int64_t what = kAny) { Expect(kResult, pid, what); }
    // A message of its own id.
    void ExpectMessage(int32_t id, int64_t what = kAny) { Expect(kMessage, id, what); }
    // True when such an answer was awaited (about what, or about anything); the note is used up.
    bool TakeResult(int32_t pid, int64_t what = kAny) { return Take(kResult, pid, what, true); }
    bool TakeMessage(int32_t id, int64_t what = kAny) { return Take(kMessage, id, what, true); }
    // True while such an answer is awaited; the note stays (the parts of an answer in pieces).
    bool AwaitsMessage(int32_t id, int64_t what = kAny) { return Take(kMessage, id, what, false); }

private:
    enum Kind { kResult, kMessage };
    using Key = std::tuple<Kind, int32_t, int64_t>;
    // Distinct things awaited at once; past it the oldest kind of note goes.
    static constexpr size_t kMaxKeys = 256;

    void Expect(Kind kind, int32_t id, int64_t what);
    bool Take(Kind kind, int32_t id, int64_t what, bool useUp);

    std::mutex m_lock;
    std::map<Key, int> m_notes;  // how many answers of each kind are awaited
};
