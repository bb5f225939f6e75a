// The owner's call-backs of the live-update controller.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/update/ModuleUpdateResult.h"

// Implemented by the lobby's main window. The controller calls it on the lobby's UI thread only
// (from its dispatcher window's messages or from the ILiveUpdate operation being called).
class ILiveUpdateSink {
public:
    // A module handed to the updater has a result for every record that needed an update, or its
    // updater ended before that (the records it did not report are kUpdateInterrupted): the
    // module's main record first, then its required records in manifest order.
    virtual void OnUpdateResult(const std::vector<ModuleUpdateResult>& results) = 0;
    // The updater reported a failed lobby update (12821 with a non-zero error).
    virtual void OnLobbyUpdateError(int32_t error, const std::string& text) = 0;
    // The updater sent its four report values (12826), in record order.
    virtual void OnUpdaterReport(int32_t value1, int32_t value2, int32_t value3, int32_t value4) = 0;
    // The lobby is to close: a lobby update was handed to the updater, or the updater asked (12827).
    virtual void OnCloseLobby(int32_t value) = 0;

protected:
    ~ILiveUpdateSink() = default;
};
