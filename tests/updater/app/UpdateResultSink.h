// The lobby side's sink of the live update in the end-to-end tests: it keeps the module results.
#pragma once

#include "lobby/liveupdate/LiveUpdateSink.h"

#include <vector>

class UpdateResultSink : public ILiveUpdateSink {
public:
    void OnUpdateResult(const std::vector<ModuleUpdateResult>& list) override { results.push_back(list); }
    void OnLobbyUpdateError(int32_t, const std::string&) override {}
    void OnUpdaterReport(int32_t, int32_t, int32_t, int32_t) override {}
    void OnCloseLobby(int32_t) override {}
    std::vector<std::vector<ModuleUpdateResult>> results;
};
