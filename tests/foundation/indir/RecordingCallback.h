// An application call-back that records what the encrypted layer tells it.
#pragma once

#include "foundation/indir/IndirCallback.h"
#include "tools/testkit/EventDeadline.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

// Calls from the layer are stored under one mutex and announced through a condition variable. The
// test thread waits on that same pair until enough calls have arrived, then takes copies to
// inspect. Counts run from construction and are not reset, so after one connect a wait for the
// next must ask for 2.
struct ReceivedMsg {
    int id = 0;
    int length = 0;
    std::vector<uint8_t> body;
    int32_t h[4] = {0, 0, 0, 0};
};

struct CloseEvent {
    bool active;
    bool reconnect;
};

// Called on the dispatcher thread; read from the test thread with bounded waits.
class RecordingCallback : public IIndirCallback {
public:
    // What OnMsg answers; false makes the layer close the connection.
    std::atomic<bool> answer{true};

    void OnConnect(bool) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_connects;
        m_changed.notify_all();
    }
    bool OnClose(bool active, bool reconnect) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_closes.push_back({active, reconnect});
        m_changed.notify_all();
        return true;
    }
    bool OnMsg(int id, const uint8_t* body, int length, int32_t h1, int32_t h2, int32_t h3, int32_t h4) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        ReceivedMsg msg;
        msg.id = id;
        msg.length = length;
        // Copies the bytes, so the record stays valid whatever happens to the buffer after the
        // return.
        msg.body.assign(body, body + length);
        msg.h[0] = h1;
        msg.h[1] = h2;
        msg.h[2] = h3;
        msg.h[3] = h4;
        m_msgs.push_back(std::move(msg));
        m_changed.notify_all();
        // The message is already recorded here, so one answered with false still counts in
        // WaitMsgs.
        return answer.load();
    }

    bool WaitConnects(int count, int ms = kEventDeadlineMs)
    {
        return Wait(ms, [&] { return m_connects >= count; });
    }
    bool WaitCloses(int count, int ms = kEventDeadlineMs)
    {
        return Wait(ms, [&] { return static_cast<int>(m_closes.size()) >= count; });
    }
    bool WaitMsgs(int count, int ms = kEventDeadlineMs)
    {
        return Wait(ms, [&] { return static_cast<int>(m_msgs.size()) >= count; });
    }

    int Connects()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_connects;
    }
    // Returns a copy, so the test can index it unlocked while further closes are appended.
    std::vector<CloseEvent> Closes()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_closes;
    }
    std::vector<ReceivedMsg> Msgs()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_msgs;
    }
    // Every call received so far.
    int Events()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // One lock covers the whole sum, giving a single moment's total: 1 connect, 1 close and 3
        // messages make 5.
        return m_connects + static_cast<int>(m_closes.size() + m_msgs.size());
    }

private:
    // pred reads the fields directly under this lock; calling Closes() or Msgs() inside it would
    // lock the non-recursive mutex twice.
    template <typename Pred> bool Wait(int ms, Pred pred)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return WaitOn(m_changed, lock, ms, pred);
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_connects = 0;
    std::vector<CloseEvent> m_closes;
    std::vector<ReceivedMsg> m_msgs;
};
