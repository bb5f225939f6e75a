// The base idle of a pool owner: serving the pool's sockets until a packet is queued.
#include "ConnectPoolSink.h"

#include "Dispatcher.h"
#include "foundation/base/SystemUtil.h"

void IConnectPoolSink::OnIdle()
{
    if (CDispatcher* dispatcher = CDispatcher::Current())
        dispatcher->IdleWait();
    else
        SleepMs(1);
}
