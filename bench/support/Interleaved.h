// Our code and its anchor measured in alternating rounds, and the ratio of their figures.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <string>
#include <vector>

// One benchmark iteration is one round of both sides; the order alternates (ours, anchor, anchor,
// ours, ours, anchor ...), so a change of the machine's load falls on both alike. A side appends
// its samples of the round (seconds per unit of work: one batch or each of many calls; or a
// share, such as a fraction of a core, reported in "pct").
// Report gives, for each quantile asked (0.5 is the median), both sides' figures over all rounds,
// their ratio (ours over the anchor) and, as its spread, the 10th and 90th percentiles of the
// same ratio taken round by round.
class CInterleaved {
public:
    using Samples = std::vector<double>;

    template <typename Ours, typename Anchor>
    void Round(Ours&& ours, Anchor&& anchor)
    {
        Samples mine, theirs;
        if (m_rounds.size() % 2 == 0) {
            ours(mine);
            anchor(theirs);
        } else {
            anchor(theirs);
            ours(mine);
        }
        m_rounds.push_back({std::move(mine), std::move(theirs)});
    }

    // Counters "ours_<unit>", "anchor_<unit>", "ratio", "ratio_p10", "ratio_p90" for the median
    // and the same with the quantile's name ("p99_ours_us", "p99_ratio" ...) for the others.
    void Report(benchmark::State& state, const char* unit = "us", std::initializer_list<double> quantiles = {0.5}) const
    {
        const double scale = Scale(unit);
        for (double q : quantiles) {
            const std::string prefix = q == 0.5 ? "" : "p" + std::to_string(static_cast<int>(q * 100 + 0.5)) + "_";
            Samples allOurs, allAnchor, ratios;
            for (const RoundSamples& round : m_rounds) {
                allOurs.insert(allOurs.end(), round.ours.begin(), round.ours.end());
                allAnchor.insert(allAnchor.end(), round.anchor.begin(), round.anchor.end());
                if (!round.ours.empty() && Quantile(round.anchor, q) > 0)
                    ratios.push_back(Quantile(round.ours, q) / Quantile(round.anchor, q));
            }
            if (allOurs.empty() || allAnchor.empty())
                continue;
            const double ours = Quantile(allOurs, q);
            const double anchor = Quantile(allAnchor, q);
            state.counters[prefix + "ours_" + unit] = ours * scale;
            state.counters[prefix + "anchor_" + unit] = anchor * scale;
            // An anchor that measured nothing (an idle program's CPU) gives no ratio.
            if (anchor > 0)
                state.counters[prefix + "ratio"] = ours / anchor;
            if (!ratios.empty()) {
                state.counters[prefix + "ratio_p10"] = Quantile(ratios, 0.1);
                state.counters[prefix + "ratio_p90"] = Quantile(ratios, 0.9);
            }
        }
    }

    // The seconds a call takes.
    template <typename Work>
    static double Time(Work&& work)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    // The q-quantile of the values (nearest rank); 0 for none.
    static double Quantile(Samples values, double q)
    {
        if (values.empty())
            return 0;
        const size_t rank = std::min(values.size() - 1, static_cast<size_t>(q * static_cast<double>(values.size())));
        std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(rank), values.end());
        return values[rank];
    }

private:
    struct RoundSamples {
        Samples ours;
        Samples anchor;
    };

    static double Scale(const std::string& unit)
    {
        if (unit == "ns")
            return 1e9;
        if (unit == "ms")
            return 1e3;
        if (unit == "s")
            return 1;
        if (unit == "pct")
            return 100;
        return 1e6;
    }

    std::vector<RoundSamples> m_rounds;
};
