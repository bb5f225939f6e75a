// What a chat view tells its owner: a click on one of its links.
#pragma once

#include <string>

class IChatLinkSink {
public:
    // The clicked link's record: its character range, its data and its text (GBK). UI thread.
    virtual void OnLinkClick(int cpMin, int cpMax, int data, std::string text) = 0;

protected:
    ~IChatLinkSink() = default;
};
