// Loading libcurl ahead of the first libcurl call a program makes through its loader.
#pragma once

// Loads libcurl now, on the calling thread, so that the first transfer need not wait for it.
// Safe from any thread; every call after the first returns at once.
void CurlPreload();
