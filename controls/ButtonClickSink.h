// The call-back through which a button bar reports clicks to its owner.
#pragma once

// Called on the UI thread.
class IButtonClickSink {
public:
    virtual void OnButtonClick(int id) = 0;

protected:
    ~IButtonClickSink() = default;
};
