// The base idle of a pool owner: a short wait that ends as soon as a packet is queued.
#include "ConnectPoolSink.h"

#include "Dispatcher.h"
#include "foundation/base/SystemUtil.h"

void IConnectPoolSink::OnIdle()
{
    if (CDispatcher* dispatcher = CDispatcher::Current())
        dispatcher->IdleWait(1);
    else
        SleepMs(1);
}
