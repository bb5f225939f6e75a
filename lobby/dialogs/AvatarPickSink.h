// How the avatar chooser reports a pick to the dialog that opened it.
#pragma once

// Called on the UI thread. Kind 1: a client head picture; kind 0: a lobby figure.
class IAvatarPickSink {
public:
    virtual void OnAvatarPicked(int kind, int number) = 0;

protected:
    ~IAvatarPickSink() = default;
};
