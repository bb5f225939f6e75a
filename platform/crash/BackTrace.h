// The symbolised back trace of one thread, written from inside a signal handler.
#pragma once

#include <ucontext.h>

class CSignalSafeWriter;

// Writes one line per frame ("#n 0xaddress name+0xoffset"), at most 64 frames, with the names
// of the symbol tables as they stand (c++filt reads them). With a signal context the trace
// starts at the interrupted instruction; without, at the caller. Allocates nothing.
void WriteBackTrace(CSignalSafeWriter& out, ucontext_t* context);
