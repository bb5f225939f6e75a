// The welfare dialog's relief-coin request.
#pragma once

#include <cstdint>

// Implemented by the main window; given to the welfare dialog. Called on the UI thread.
class IReliefCoinSink {
public:
    // Message 25040 of type 21 for the signed-in player, when the lobby link exists.
    virtual void RequestReliefCoin() = 0;

protected:
    ~IReliefCoinSink() = default;
};
