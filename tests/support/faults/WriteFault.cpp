// A full disk for one file in the test's own process, through the fault of FaultInjection.c.
#include "WriteFault.h"

#include "FaultInjection.h"

#include <stdexcept>

ScopedWriteFault::ScopedWriteFault(const std::string& pathPart)
{
    if (HallFaultArm("ENOSPC", pathPart.c_str()) != 0)
        throw std::invalid_argument("no write fault for the path " + pathPart);
}

ScopedWriteFault::~ScopedWriteFault()
{
    HallFaultDisarm();
}

int ScopedWriteFault::Refused() const
{
    return HallFaultStruck();
}
