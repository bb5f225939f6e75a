// The symbolised back trace of one thread, written from inside a signal handler.
#define UNW_LOCAL_ONLY
#include "platform/crash/BackTrace.h"

#include "platform/crash/SignalSafeWriter.h"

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
    for (int frame = 0; frame < kMaxFrames; ++frame) {
        unw_word_t ip = 0;
        unw_get_reg(&cursor, UNW_REG_IP, &ip);
        char name[512];
        unw_word_t offset = 0;
        out.Text("#").Dec(frame).Text(" ").Hex(ip).Text(" ");
        if (unw_get_proc_name(&cursor, name, sizeof(name), &offset) == 0)
            out.Text(name).Text("+").Hex(offset);
        else
            out.Text("??");
        out.Text("\n");
        if (unw_step(&cursor) <= 0)
            break;
    }
}
