// The development hall's match sign-ups: each sign-up and withdrawal answered, with the match's
// new count of sign-ups.
#pragma once

#include "tests/support/hallsim/HallRole.h"

#include <cstdint>
#include <map>
#include <mutex>

namespace devhall {

// Safe from any thread (m_lock): the match server's links answer on their own threads.
class MatchSignups {
public:
    // Answers 18102 on the match server.
    void Install(hallsim::HallRole& match);

private:
    std::vector<hallsim::SimReply> OnSignUp(const hallsim::Frame& request);

    std::mutex m_lock;
    std::map<int32_t, int32_t> m_counts;  // sign-ups by matchid
};

}  // namespace devhall
