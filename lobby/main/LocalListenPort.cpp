// The lobby's local TCP port for game clients.
#include "LocalListenPort.h"

int32_t LocalListenPort = 10000;
