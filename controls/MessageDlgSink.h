// The call-back through which the message box answers its owner.
#pragma once

// Called on the UI thread. Result 1: OK, Charge or the close box; 2: Cancel.
class IMessageDlgSink {
public:
    virtual void OnMessageResult(int result, int userValue) = 0;

protected:
    ~IMessageDlgSink() = default;
};
