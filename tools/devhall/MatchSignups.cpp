// The development hall's match sign-ups: each sign-up and withdrawal answered, with the match's
// new count of sign-ups.
#include "MatchSignups.h"

#include "DevRecords.h"

#include <algorithm>
#include <cstdio>

namespace devhall {

namespace {

using hallsim::BodyReader;
using hallsim::BodyWriter;
using hallsim::Frame;
using hallsim::SimReply;

constexpr int kSignUp = 18102, kSignupCounts = 18107;
constexpr int32_t kNoSuchMatch = 98107;

}  // namespace

void MatchSignups::Install(hallsim::HallRole& match)
{
    match.Script(kSignUp, [this](const Frame& request) { return OnSignUp(request); });
}

// The count follows the requests, not the players: a second sign-up of one player counts twice.
std::vector<SimReply> MatchSignups::OnSignUp(const Frame& request)
{
    BodyReader in(request.body);
    const int32_t matchid = in.I32();
    const int32_t flag = in.I32();  // 1 sign up, 0 withdraw
    if (!in.Ok())
        return {};
    const auto match = std::find_if(Matches().begin(), Matches().end(),
                                    [&](const MatchEntry& entry) { return entry.matchid == matchid; });
    if (match == Matches().end())
        return {SimReply{6, hallsim::ResultBody(kSignUp, kNoSuchMatch, matchid, flag)}};
    int32_t count = 0;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        count = m_counts[matchid] = std::max(0, m_counts[matchid] + (flag == 1 ? 1 : -1));
    }
    std::printf("devhall: match %d %s, %d signed up\n", matchid, flag == 1 ? "sign-up" : "withdrawal", count);
    std::fflush(stdout);
    return {SimReply{6, hallsim::ResultBody(kSignUp, 0, matchid, flag)},
            SimReply{kSignupCounts, BodyWriter().I16(1).I32(match->itemid).I32(matchid).I32(count).Data()}};
}

}  // namespace devhall
