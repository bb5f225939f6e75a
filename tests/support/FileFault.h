// The file-system fault of tests/support/faults, preloaded into the programs a test starts.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

// A fault for the programs a test starts (the build names the library FAULT_INJECTION_LIBRARY).
struct FileFault {
    std::string fault;  // "ENOSPC", "EDQUOT", "EACCES", "EROFS", "stall" or "kill"
    std::string path;  // the text the path of a file it strikes holds
    std::string on;  // "rename": it strikes renames onto such a file; empty: its writes (or making)
    std::string program = "Updater";  // the program's file name it is for
    std::string once;  // a file whose removal it takes, striking once; empty: every time
    std::string stalled;  // for "stall": the file that gets the stalled process's id

    // The environment entries that preload and set it. A sanitizer's run-time is not the first
    // library then, which the address sanitizer must be told it may accept.
    std::vector<std::string> Environment() const
    {
        std::vector<std::string> entries = {std::string("LD_PRELOAD=") + FAULT_INJECTION_LIBRARY, "HALL_FAULT=" + fault,
                                            "HALL_FAULT_PATH=" + path, "HALL_FAULT_PROGRAM=" + program};
        if (!once.empty())
            entries.push_back("HALL_FAULT_ONCE=" + once);
        if (!on.empty())
            entries.push_back("HALL_FAULT_ON=" + on);
        if (!stalled.empty())
            entries.push_back("HALL_FAULT_STALLED=" + stalled);
        const char* asan = std::getenv("ASAN_OPTIONS");
        entries.push_back(std::string("ASAN_OPTIONS=") + (asan && *asan ? std::string(asan) + ":" : "") +
                          "verify_asan_link_order=0");
        return entries;
    }
};

// Sets the fault in this process's environment, for the programs it starts, until it goes.
class ScopedFileFault {
public:
    explicit ScopedFileFault(const FileFault& fault)
    {
        for (const std::string& entry : fault.Environment()) {
            const std::string name = entry.substr(0, entry.find('='));
            const char* old = std::getenv(name.c_str());
            m_saved.push_back({name, old != nullptr, old ? old : ""});
            setenv(name.c_str(), entry.c_str() + name.size() + 1, 1);
        }
    }
    ~ScopedFileFault()
    {
        for (const Saved& saved : m_saved) {
            if (saved.present)
                setenv(saved.name.c_str(), saved.value.c_str(), 1);
            else
                unsetenv(saved.name.c_str());
        }
    }
    ScopedFileFault(const ScopedFileFault&) = delete;
    ScopedFileFault& operator=(const ScopedFileFault&) = delete;

private:
    struct Saved {
        std::string name;
        bool present;
        std::string value;
    };
    std::vector<Saved> m_saved;
};
