// One end of the pipe as the lobby and the updater own it, recording what reaches its UI thread.
#pragma once

#include "common/pipe/MsgDispatcher.h"
#include "common/pipe/PipeChannel.h"

#include "platform/win/Messaging.h"

#include <functional>
#include <string>
#include <vector>

// The sink posts every event to the dispatcher window, as the owners do; the dispatch records
// it on the UI thread. Used on the UI thread, except the sink operations (pipe worker).
class CPipeTestEndpoint : public IPipeChannelSink, public IMsgDispatchOwner {
public:
    struct Event {
        UINT message = 0;
        std::string body;  // WM_PIPE_MESSAGE
        uint32_t value = 0;  // WM_PIPE_HELLO: process id; WM_PIPE_CLOSED: error
        bool onUiThread = false;
    };

    CPipeTestEndpoint() : m_dispatcher(this) {}
    ~CPipeTestEndpoint()
    {
        CloseChannel();
        m_dispatcher.Destroy();
    }

    // Creates the dispatcher window and the channel and starts it; the result of Start.
    bool Open(int mode, const char* channelName = "Quarn.Update")
    {
        if (!m_dispatcher.GetSafeHwnd())
            m_dispatcher.Create(mode == PIPE_MODE_SERVER ? "Quarn.LiveUpdate" : "Brova.LiveUpdate");
        CloseChannel();
        m_channel = CreatePipeChannel(channelName, this, mode);
        return m_channel && m_channel->Start();
    }
    void CloseChannel()
    {
        if (!m_channel)
            return;
        m_channel->Close();
        m_channel->Release();
        m_channel = nullptr;
    }
    bool Send(const std::string& bytes)
    {
        return m_channel->SendData(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
    CPipeChannel* Channel() const { return m_channel; }

    void OnMessage(CPipeChannel*, const uint8_t* body, uint32_t length) override
    {
        m_dispatcher.PostPipeMessage(body, length);
    }
    void OnHello(CPipeChannel*, uint32_t peerProcessId) override { m_dispatcher.PostHello(peerProcessId); }
    void OnClose(CPipeChannel*, int error) override { m_dispatcher.PostClosed(error); }

    LRESULT OnDispatch(UINT message, WPARAM wParam, LPARAM) override
    {
        Event event;
        event.message = message;
        event.onUiThread = IsUiThread();
        if (message == WM_PIPE_MESSAGE)
            event.body = *CMsgDispatcher::TakePipeMessage(wParam);
        else
            event.value = static_cast<uint32_t>(wParam);
        events.push_back(event);
        if (onEvent)
            onEvent(event);
        return 0;
    }

    size_t Count(UINT message) const
    {
        size_t count = 0;
        for (const Event& event : events)
            count += event.message == message;
        return count;
    }
    std::vector<std::string> Bodies() const
    {
        std::vector<std::string> bodies;
        for (const Event& event : events)
            if (event.message == WM_PIPE_MESSAGE)
                bodies.push_back(event.body);
        return bodies;
    }
    bool AllOnUiThread() const
    {
        for (const Event& event : events)
            if (!event.onUiThread)
                return false;
        return true;
    }

    std::vector<Event> events;
    std::function<void(const Event&)> onEvent;

private:
    CMsgDispatcher m_dispatcher;
    CPipeChannel* m_channel = nullptr;
};
