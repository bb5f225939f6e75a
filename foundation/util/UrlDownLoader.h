// Fetches one URL into a local file with libcurl and reports how it ended.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// Receives the result code of every Download call. It stands for the main window, which gets the
// code as a window message of its own (wParam the code, lParam 0), posted, never sent. Called on
// the downloading thread: an implementation only posts.
class IDownloadResultPoster {
public:
    virtual ~IDownloadResultPoster() = default;
    virtual void PostDownloadResult(int32_t code) = 0;
};

// The state is class-wide: every instance shares it. Init and Cleanup run on the UI thread (the
// owners' constructors and destructors); Download runs on download threads, several at once:
// each transfer has its own libcurl handle, libcurl's global set-up is done once per process (by
// the first transfer, so that Init itself never fails), and the shared state (set-up flag, base
// URL, last result, poster) is guarded by one lock.
class CUrlDownLoader {
public:
    enum Result : int32_t {
        kFetched = 0,
        kNotSetUp = 1,
        kBadUrl = 2,
        kNoObject = 3,
        kCannotCreateFile = 4,
        kAborted = 5,
        kNotFound = 6,
        kTransferFailed = 7,
    };
    // Service-type numbers of the schemes (they appear in the debug log line only).
    enum ServiceType : int32_t { kServiceOther = 0, kServiceFtp = 1, kServiceHttp = 3, kServiceHttps = 4 };
    static constexpr long kTransferSeconds = 10;
    // A body larger than this is refused (result 7): far above any file a script fetches, it
    // only stops a server that sends without end.
    static constexpr uint64_t kMaxBodyBytes = 64ull << 20;

    bool Init(const char* baseUrl);
    void Cleanup();
    // True for result 0. status gets results 1 to 7 and is left alone for 0. Only a fetched
    // file stays at the path: a failed transfer removes what it wrote (a 404 page included).
    bool Download(const char* url, const char* path, int32_t* status);

    // The main window's poster (null while there is none). Safe from any thread.
    static void SetResultPoster(std::shared_ptr<IDownloadResultPoster> poster);
    // The libcurl code of the last global set-up or transfer.
    static int32_t LastResult();
};
