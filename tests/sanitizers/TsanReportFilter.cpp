// The thread checker's report filter, linked into every program of the thread-sanitizer build: a
// report goes when it is not about our code.
//
// The system libraries (Qt, its D-Bus and X threads, the web engine, Mesa) are not built for the
// checker: it sees their memory only through the C library's functions it intercepts, and none of
// their own locks, so what they pass between their own threads can look unguarded. Their internal
// functions have no names in the installed libraries, so no suppression entry can name them, and an
// entry naming a whole library also hides a race between our code and a call into that library.
// The checker asks the program about each report before it prints it (a weak hook of its runtime)
// and hands it over through its debugger interface; the rule is ReportIsOurs below. A stack there
// holds the frames of code built for the checker (ours) and, on top, the library frame that called
// an intercepted function: the library code in between is not on it. Ours: the programs, the test
// programs and our shared libraries, anything not installed in the system's folders. A report
// this keeps still goes through the suppressions file (tests/support/tsan.supp).
#include <dlfcn.h>
#include <link.h>

#include <cstdint>
#include <cstring>

namespace __tsan {
struct ReportDesc;
bool OnReport(const ReportDesc* rep, bool suppressed);
}  // namespace __tsan

// The checker's report interface (its debugger API), resolved in its runtime.
extern "C" {
int __tsan_get_report_data(void* report, const char** description, int* count, int* stack_count,
                           int* mop_count, int* loc_count, int* mutex_count, int* thread_count,
                           int* unique_tid_count, void** sleep_trace, std::uintptr_t trace_size);
int __tsan_get_report_stack(void* report, std::uintptr_t idx, void** trace, std::uintptr_t trace_size);
int __tsan_get_report_mop(void* report, std::uintptr_t idx, int* tid, void** addr, int* size, int* write,
                          int* atomic, void** trace, std::uintptr_t trace_size);
int __tsan_get_report_thread(void* report, std::uintptr_t idx, int* tid, std::uint64_t* os_id, int* running,
                             const char** name, int* parent_tid, void** trace, std::uintptr_t trace_size);
}

namespace {

constexpr std::uintptr_t kTraceSize = 64;

// Where a frame's code lies: the checker's runtime and the C++ standard library pass a call on for
// their caller (an interceptor such as malloc or memcpy, a std::thread starting, a string copied).
enum class Module { kPassOn, kOurs, kSystem };

// The loaded object that holds an address. The checker asks the filter while it holds its thread
// registry's lock, which an ending thread also takes, perhaps under the dynamic loader's lock
// (dladdr takes that lock too and would deadlock there): _dl_find_object takes no lock.
const link_map* ObjectOf(const void* address)
{
    dl_find_object found;
    return _dl_find_object(const_cast<void*>(address), &found) == 0 ? found.dlfo_link_map : nullptr;
}

Module ModuleOf(const void* pc)
{
    static const link_map* const runtime = ObjectOf(reinterpret_cast<void*>(&__tsan_get_report_data));
    const link_map* object = ObjectOf(pc);
    if (!object || !object->l_name)
        return Module::kSystem;
    if (object == runtime)
        return Module::kPassOn;
    const char* name = object->l_name;  // empty for the program itself
    if (std::strstr(name, "/libstdc++.so"))
        return Module::kPassOn;
    const bool system = std::strncmp(name, "/usr/", 5) == 0 || std::strncmp(name, "/lib", 4) == 0;
    return system ? Module::kSystem : Module::kOurs;
}

// What a stack as the checker lists it (innermost frame first, null past the last) says of us.
struct StackOwner {
    bool madeByUs = false;  // its innermost frame past the runtime's and the standard library's
    bool holdsOurs = false;  // any frame
};

StackOwner OwnerOf(void* const* trace)
{
    StackOwner owner;
    bool first = true;
    for (std::uintptr_t i = 0; i < kTraceSize && trace[i]; ++i) {
        const Module module = ModuleOf(trace[i]);
        if (module == Module::kPassOn)
            continue;
        if (module == Module::kOurs) {
            owner.holdsOurs = true;
            owner.madeByUs = owner.madeByUs || first;
        }
        first = false;
    }
    return owner;
}

// A race is ours when each of its accesses ran under code of ours: both on threads of ours, or one
// of them in a call of ours into a library (its write inside Qt, say) or under our event loop. A
// race with a library's own thread (Qt's D-Bus thread and its painting pool, the web engine's, the
// X connection's reader), which runs nothing of ours, is the library's: its own locks, which the
// checker cannot see, order the two. Its stack names no function: the library's frames are
// unnamed. The stacks tell nothing by their depth: a library call of ours that writes and an
// event loop under a test's body that allocates both show our frame right under one of Qt's.
// Any other report (a mutex's misuse, a lock-order inversion, a leaked thread) is ours when our
// code made one of its calls itself.
bool ReportIsOurs(void* report)
{
    const char* description = nullptr;
    int count = 0, stacks = 0, mops = 0, locations = 0, mutexes = 0, threads = 0, tids = 0;
    void* sleep[kTraceSize] = {};
    __tsan_get_report_data(report, &description, &count, &stacks, &mops, &locations, &mutexes, &threads,
                           &tids, sleep, kTraceSize);
    void* trace[kTraceSize];
    if (mops > 0) {
        for (int i = 0; i < mops; ++i) {
            int tid = 0, size = 0, write = 0, atomic = 0;
            void* address = nullptr;
            std::memset(trace, 0, sizeof trace);
            __tsan_get_report_mop(report, i, &tid, &address, &size, &write, &atomic, trace, kTraceSize);
            if (!OwnerOf(trace).holdsOurs)
                return false;
        }
        return true;
    }
    for (int i = 0; i < stacks; ++i) {
        std::memset(trace, 0, sizeof trace);
        __tsan_get_report_stack(report, i, trace, kTraceSize);
        if (OwnerOf(trace).madeByUs)
            return true;
    }
    // A leaked thread is known by where it was started.
    if (std::strcmp(description, "thread-leak") == 0) {
        for (int i = 0; i < threads; ++i) {
            int tid = 0, running = 0, parent = 0;
            std::uint64_t os_id = 0;
            const char* name = nullptr;
            std::memset(trace, 0, sizeof trace);
            __tsan_get_report_thread(report, i, &tid, &os_id, &running, &name, &parent, trace, kTraceSize);
            if (OwnerOf(trace).madeByUs)
                return true;
        }
    }
    return false;
}

}  // namespace

bool __tsan::OnReport(const ReportDesc* rep, bool suppressed)
{
    return suppressed || !ReportIsOurs(const_cast<ReportDesc*>(rep));
}
