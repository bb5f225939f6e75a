// The symbolised back trace of one thread, written from inside a signal handler.
#define UNW_LOCAL_ONLY
#include "platform/crash/BackTrace.h"

#include "platform/crash/SignalSafeWriter.h"
#include "platform/crash/SymbolLookup.h"

#include <libunwind.h>

namespace {

constexpr int kMaxFrames = 64;

}  // namespace

void WriteBackTrace(CSignalSafeWriter& out, ucontext_t* context)
{
    unw_context_t own;
    unw_cursor_t cursor;
    int started;
    if (context) {
        started = unw_init_local2(&cursor, reinterpret_cast<unw_context_t*>(context), UNW_INIT_SIGNAL_FRAME);
    } else {
        unw_getcontext(&own);
        started = unw_init_local(&cursor, &own);
    }
    if (started != 0) {
        out.Text("  (no back trace)\n");
        return;
    }
    // The names come from our own lookup: the unwinder's allocates, and a thread that faulted
    // inside the heap holds the heap's lock.
    bool exact = true;  // the first frame, and one a signal interrupted, stand at their instruction
    for (int frame = 0; frame < kMaxFrames; ++frame) {
        unw_word_t ip = 0;
        unw_get_reg(&cursor, UNW_REG_IP, &ip);
        char name[512];
        uintptr_t offset = 0;
        out.Text("#").Dec(frame).Text(" ").Hex(ip).Text(" ");
        // A return address may lie past its call's function: the call itself is looked up.
        const uintptr_t call = exact || ip == 0 ? ip : ip - 1;
        if (LookupSymbol(call, name, sizeof(name), &offset))
            out.Text(name).Text("+").Hex(offset + (ip - call));
        else
            out.Text("??");
        out.Text("\n");
        exact = unw_is_signal_frame(&cursor) > 0;
        if (unw_step(&cursor) <= 0)
            break;
    }
}
