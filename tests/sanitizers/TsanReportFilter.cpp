// The thread checker's report filter, linked into every program of the thread-sanitizer build: a
// report goes only when a frame shows it is a library's alone.
//
// The system libraries (Qt, its D-Bus and X threads, the web engine, Mesa) are not built for the
// checker: it sees their memory only through the C library's functions it intercepts, and none of
// their own locks, so what they pass between their own threads can look unguarded. Their internal
// functions have no names in the installed libraries, so no suppression entry can name them, and an
// entry naming a whole library also hides a race between our code and a call into that library.
// The checker asks the program about each report before it prints it (a weak hook of its runtime)
// and hands it over through its debugger interface; the rule is ReportIsOurs below. A stack there
// holds the frames of code built for the checker (ours) and, on top, the library frame that called
// an intercepted function: the library code in between is not on it. Ours: every loaded object
// built for the checker, known by the checker's runtime among the libraries it needs, wherever it
// lies (a program folder under /usr is ours all the same). A frame in no loaded object tells
// nothing; a stack of nothing but such frames, or of none (an access too old for the checker to
// restore its stack), keeps its report. A report this keeps still goes through the suppressions
// file (tests/support/tsan.supp).
#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <cstdint>
#include <cstring>

namespace __tsan {
struct ReportDesc;
bool OnReport(const ReportDesc* rep, bool suppressed);
}  // namespace __tsan

// The checker's report interface (its debugger API), resolved in its runtime.
extern "C" {
int __tsan_get_report_data(void* report, const char** description, int* count, int* stack_count, int* mop_count,
                           int* loc_count, int* mutex_count, int* thread_count, int* unique_tid_count,
                           void** sleep_trace, std::uintptr_t trace_size);
int __tsan_get_report_stack(void* report, std::uintptr_t idx, void** trace, std::uintptr_t trace_size);
int __tsan_get_report_mop(void* report, std::uintptr_t idx, int* tid, void** addr, int* size, int* write, int* atomic,
                          void** trace, std::uintptr_t trace_size);
int __tsan_get_report_loc(void* report, std::uintptr_t idx, const char** type, void** addr, void** start,
                          std::uintptr_t* size, int* tid, int* fd, int* suppressable, void** trace,
                          std::uintptr_t trace_size);
int __tsan_get_report_thread(void* report, std::uintptr_t idx, int* tid, std::uint64_t* os_id, int* running,
                             const char** name, int* parent_tid, void** trace, std::uintptr_t trace_size);

// The checker's settings every program starts with; the environment's TSAN_OPTIONS come after and
// may change them. The checker keeps about 4 million accesses of each thread (its most): a stack
// it cannot restore tells nothing, so the older an access it can still name, the fewer reports
// rest on an empty stack.
const char* __tsan_default_options()
{
    return "history_size=7";
}
}

namespace {

constexpr std::uintptr_t kTraceSize = 64;

// Where a frame's code lies. The checker's runtime and the C++ standard library pass a call on for
// their caller (an interceptor such as malloc or memcpy, a std::thread starting, a string copied);
// so does the C library, for a call that the checker reports by itself (a signal handler's).
enum class Module { kPassOn, kCLibrary, kOurs, kLibrary, kUnknown };

// The loaded object that holds an address. The checker asks the filter while it holds its thread
// registry's lock, which an ending thread also takes, perhaps under the dynamic loader's lock
// (dladdr takes that lock too and would deadlock there): _dl_find_object takes no lock.
const link_map* ObjectOf(const void* address)
{
    dl_find_object found;
    return _dl_find_object(const_cast<void*>(address), &found) == 0 ? found.dlfo_link_map : nullptr;
}

const char* BaseName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// Whether the object names a library of this file name among those it needs (its dynamic
// section's entries; the loader has made the string table's address absolute, or left it as an
// offset from the object's base for a section it could not write).
bool Needs(const link_map* object, const char* fileName)
{
    if (!object->l_ld)
        return false;
    const char* strings = nullptr;
    for (const ElfW(Dyn)* entry = object->l_ld; entry->d_tag != DT_NULL; ++entry) {
        if (entry->d_tag == DT_STRTAB) {
            ElfW(Addr) address = entry->d_un.d_ptr;
            if (address < object->l_addr)
                address += object->l_addr;
            strings = reinterpret_cast<const char*>(address);
        }
    }
    if (!strings)
        return false;
    for (const ElfW(Dyn)* entry = object->l_ld; entry->d_tag != DT_NULL; ++entry) {
        if (entry->d_tag == DT_NEEDED && std::strcmp(strings + entry->d_un.d_val, fileName) == 0)
            return true;
    }
    return false;
}

Module ModuleOf(const void* pc)
{
    static const link_map* const runtime = ObjectOf(reinterpret_cast<void*>(&__tsan_get_report_data));
    const link_map* object = ObjectOf(pc);
    if (!object)
        return Module::kUnknown;
    if (object == runtime)
        return Module::kPassOn;
    const char* name = object->l_name ? BaseName(object->l_name) : "";
    if (std::strncmp(name, "libstdc++.so", 12) == 0)
        return Module::kPassOn;
    if (std::strncmp(name, "libc.so", 7) == 0)
        return Module::kCLibrary;
    // Code built for the checker calls into its runtime, so the object needs it.
    if (runtime && runtime->l_name && Needs(object, BaseName(runtime->l_name)))
        return Module::kOurs;
    return Module::kLibrary;
}

// What a stack as the checker lists it (innermost frame first, null past the last) says of us.
struct StackOwner {
    bool named = false;  // a frame lies in a library or in ours
    bool madeByUs = false;  // its innermost such frame is ours
    bool holdsOurs = false;  // any frame is ours
};

// cLibraryPassesOn: a C library function on the stack acts for its caller.
StackOwner OwnerOf(void* const* trace, bool cLibraryPassesOn)
{
    StackOwner owner;
    for (std::uintptr_t i = 0; i < kTraceSize && trace[i]; ++i) {
        Module module = ModuleOf(trace[i]);
        if (module == Module::kCLibrary)
            module = cLibraryPassesOn ? Module::kPassOn : Module::kLibrary;
        if (module == Module::kPassOn || module == Module::kUnknown)
            continue;
        if (module == Module::kOurs) {
            owner.holdsOurs = true;
            owner.madeByUs = owner.madeByUs || !owner.named;
        }
        owner.named = true;
    }
    return owner;
}

// Whether a thread's creation stack says our code started it: its innermost frame that is neither
// the C or C++ library's nor Qt's thread class (QThread::start, acting for its caller) is ours. A
// thread a library starts for itself while our code calls it (the web engine's, Qt's painting
// pool's) is the library's to end; a stack that names nothing keeps its report.
bool StartedByUs(void* const* trace)
{
    for (std::uintptr_t i = 0; i < kTraceSize && trace[i]; ++i) {
        const Module module = ModuleOf(trace[i]);
        if (module == Module::kPassOn || module == Module::kUnknown || module == Module::kCLibrary)
            continue;
        if (module == Module::kOurs)
            return true;
        const link_map* object = ObjectOf(trace[i]);
        if (object && object->l_name && std::strncmp(BaseName(object->l_name), "libQt6Core.so", 13) == 0)
            continue;
        return false;
    }
    return true;
}

// A race is the library's only when one of its accesses ran with no code of ours on its stack (on a
// library's own thread: Qt's D-Bus thread and its painting pool, the web engine's, the X
// connection's reader) and no other access was made by our code on memory of ours: the library's
// own locks, which the checker cannot see, order what it does with its memory (an event it posts
// us, the picture it paints in parallel before our code draws on it). Memory is the library's when
// a library frame allocated the block or the variable lies in a library. So a race is kept when no
// access is the library's alone (two of our threads, also through library calls or with a stack
// the checker could not restore), or when our code made an access on our own memory which a
// library's thread also touched. The stacks tell nothing by their depth: a library call of ours
// that writes and an event loop under a test's body that allocates both show our frame right
// under one of Qt's.
// A leaked thread is ours when our code started it, also through Qt's thread class (StartedByUs);
// any other report (a mutex's misuse, a lock-order inversion, a call a signal handler must not
// make) when our code made one of its calls itself, a signal handler's also through the C library.
// A stack that names nothing keeps its report.
bool MemoryIsTheLibrarys(void* report, int locations)
{
    void* trace[kTraceSize];
    for (int i = 0; i < locations; ++i) {
        const char* type = nullptr;
        void *address = nullptr, *start = nullptr;
        std::uintptr_t size = 0;
        int tid = 0, fd = 0, suppressable = 0;
        std::memset(trace, 0, sizeof trace);
        __tsan_get_report_loc(report, i, &type, &address, &start, &size, &tid, &fd, &suppressable, trace, kTraceSize);
        if (!type)
            continue;
        if (std::strcmp(type, "heap") == 0) {
            const StackOwner allocation = OwnerOf(trace, false);
            if (allocation.named && !allocation.madeByUs)
                return true;
        } else if (std::strcmp(type, "global") == 0 && start && ModuleOf(start) == Module::kLibrary) {
            return true;
        }
    }
    return false;
}

bool ReportIsOurs(void* report)
{
    const char* description = nullptr;
    int count = 0, stacks = 0, mops = 0, locations = 0, mutexes = 0, threads = 0, tids = 0;
    void* sleep[kTraceSize] = {};
    __tsan_get_report_data(report, &description, &count, &stacks, &mops, &locations, &mutexes, &threads, &tids, sleep,
                           kTraceSize);
    const char* type = description ? description : "";
    void* trace[kTraceSize];
    if (mops > 0) {
        bool libraryAlone = false;
        bool madeByUs = false;
        for (int i = 0; i < mops; ++i) {
            int tid = 0, size = 0, write = 0, atomic = 0;
            void* address = nullptr;
            std::memset(trace, 0, sizeof trace);
            __tsan_get_report_mop(report, i, &tid, &address, &size, &write, &atomic, trace, kTraceSize);
            const StackOwner owner = OwnerOf(trace, false);
            libraryAlone = libraryAlone || (owner.named && !owner.holdsOurs);
            madeByUs = madeByUs || owner.madeByUs;
        }
        return !libraryAlone || (madeByUs && !MemoryIsTheLibrarys(report, locations));
    }
    if (std::strcmp(type, "thread-leak") == 0) {
        for (int i = 0; i < threads; ++i) {
            int tid = 0, running = 0, parent = 0;
            std::uint64_t os_id = 0;
            const char* name = nullptr;
            std::memset(trace, 0, sizeof trace);
            __tsan_get_report_thread(report, i, &tid, &os_id, &running, &name, &parent, trace, kTraceSize);
            if (StartedByUs(trace))
                return true;
        }
        return threads == 0;
    }
    const bool signal = std::strcmp(type, "signal-unsafe-call") == 0 ||
        std::strcmp(type, "errno-in-signal-handler") == 0;
    for (int i = 0; i < stacks; ++i) {
        std::memset(trace, 0, sizeof trace);
        __tsan_get_report_stack(report, i, trace, kTraceSize);
        const StackOwner owner = OwnerOf(trace, signal);
        if (!owner.named || owner.madeByUs)
            return true;
    }
    return stacks == 0;
}

}  // namespace

bool __tsan::OnReport(const ReportDesc* rep, bool suppressed)
{
    return suppressed || !ReportIsOurs(const_cast<ReportDesc*>(rep));
}
