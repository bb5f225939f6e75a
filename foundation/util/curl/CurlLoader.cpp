// The libcurl calls the programs make, forwarded to libcurl loaded at the first of them.
//
// Each user links its own copy, with hidden entry points: libcurl calls some of its public
// functions itself, and those calls must reach libcurl, never these.
#include "foundation/util/curl/CurlLoader.h"

#include "foundation/base/Diagnostics.h"
#include "foundation/util/crypto/CryptoLibrary.h"

#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <dlfcn.h>
#include <sys/socket.h>

#include <cstdarg>

namespace {

// The functions of the loaded library; all null when it cannot be loaded.
struct CurlFunctions {
    CURLcode (*globalInit)(long);
    void (*globalCleanup)();
    CURL* (*easyInit)();
    CURLcode (*easySetopt)(CURL*, CURLoption, ...);
    CURLcode (*easyPerform)(CURL*);
    CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...);
    void (*easyCleanup)(CURL*);
    const char* (*easyStrerror)(CURLcode);
    char* (*easyEscape)(CURL*, const char*, int);
    void (*free)(void*);
    curl_slist* (*slistAppend)(curl_slist*, const char*);
    void (*slistFreeAll)(curl_slist*);
    CURLU* (*url)();
    CURLU* (*urlDup)(CURLU*);
    void (*urlCleanup)(CURLU*);
    CURLUcode (*urlSet)(CURLU*, CURLUPart, const char*, unsigned int);
    CURLUcode (*urlGet)(CURLU*, CURLUPart, char**, unsigned int);
};

template <typename Function> bool Find(void* library, const char* name, Function* function)
{
    *function = reinterpret_cast<Function>(dlsym(library, name));
    return *function != nullptr;
}

CurlFunctions Load()
{
    CurlFunctions f{};
    // libcrypto is set up by us before libcurl can set it up its own way: libcurl's set-up would
    // give it an exit handler, which frees its state while our link threads may still use it.
    Crypto();
    void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        DiagnoseFormat("Error: libcurl cannot be loaded: %s\n", dlerror());
        return f;
    }
    const bool all = Find(library, "curl_global_init", &f.globalInit) &&
        Find(library, "curl_global_cleanup", &f.globalCleanup) && Find(library, "curl_easy_init", &f.easyInit) &&
        Find(library, "curl_easy_setopt", &f.easySetopt) && Find(library, "curl_easy_perform", &f.easyPerform) &&
        Find(library, "curl_easy_getinfo", &f.easyGetinfo) && Find(library, "curl_easy_cleanup", &f.easyCleanup) &&
        Find(library, "curl_easy_strerror", &f.easyStrerror) && Find(library, "curl_easy_escape", &f.easyEscape) &&
        Find(library, "curl_free", &f.free) && Find(library, "curl_slist_append", &f.slistAppend) &&
        Find(library, "curl_slist_free_all", &f.slistFreeAll) && Find(library, "curl_url", &f.url) &&
        Find(library, "curl_url_dup", &f.urlDup) && Find(library, "curl_url_cleanup", &f.urlCleanup) &&
        Find(library, "curl_url_set", &f.urlSet) && Find(library, "curl_url_get", &f.urlGet);
    if (!all) {
        Diagnose("Error: libcurl lacks a function the programs use\n");
        return CurlFunctions{};
    }
    return f;  // the library stays loaded for the life of the process
}

const CurlFunctions& Curl()
{
    static const CurlFunctions functions = Load();
    return functions;
}

}  // namespace

#define HIDDEN extern "C" __attribute__((visibility("hidden")))

__attribute__((visibility("hidden"))) void CurlPreload()
{
    Curl();
}

HIDDEN CURLcode curl_global_init(long flags)
{
    return Curl().globalInit ? Curl().globalInit(flags) : CURLE_FAILED_INIT;
}

HIDDEN void curl_global_cleanup()
{
    if (Curl().globalCleanup)
        Curl().globalCleanup();
}

// Every socket of a transfer is close-on-exec from its making on: libcurl opens its own without.
static curl_socket_t OpenCloseOnExecSocket(void*, curlsocktype, curl_sockaddr* address)
{
    const int fd = socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    return fd < 0 ? CURL_SOCKET_BAD : fd;
}

HIDDEN CURL* curl_easy_init()
{
    CURL* handle = Curl().easyInit ? Curl().easyInit() : nullptr;
    if (handle)
        Curl().easySetopt(handle, CURLOPT_OPENSOCKETFUNCTION, &OpenCloseOnExecSocket);
    return handle;
}

// The one argument goes on as the type the option's number range gives it.
HIDDEN CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...)
{
    if (!Curl().easySetopt)
        return CURLE_FAILED_INIT;
    va_list arguments;
    va_start(arguments, option);
    CURLcode result;
    if (option < CURLOPTTYPE_OBJECTPOINT)
        result = Curl().easySetopt(handle, option, va_arg(arguments, long));
    else if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB)
        result = Curl().easySetopt(handle, option, va_arg(arguments, curl_off_t));
    else  // objects, call-backs and blobs: pointers
        result = Curl().easySetopt(handle, option, va_arg(arguments, void*));
    va_end(arguments);
    return result;
}

HIDDEN CURLcode curl_easy_perform(CURL* handle)
{
    return Curl().easyPerform ? Curl().easyPerform(handle) : CURLE_FAILED_INIT;
}

// Every piece of information is written through the one pointer given.
HIDDEN CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...)
{
    if (!Curl().easyGetinfo)
        return CURLE_FAILED_INIT;
    va_list arguments;
    va_start(arguments, info);
    void* out = va_arg(arguments, void*);
    va_end(arguments);
    return Curl().easyGetinfo(handle, info, out);
}

HIDDEN void curl_easy_cleanup(CURL* handle)
{
    if (Curl().easyCleanup)
        Curl().easyCleanup(handle);
}

HIDDEN const char* curl_easy_strerror(CURLcode code)
{
    return Curl().easyStrerror ? Curl().easyStrerror(code) : "libcurl cannot be loaded";
}

HIDDEN char* curl_easy_escape(CURL* handle, const char* text, int length)
{
    return Curl().easyEscape ? Curl().easyEscape(handle, text, length) : nullptr;
}

HIDDEN void curl_free(void* pointer)
{
    if (Curl().free)
        Curl().free(pointer);
}

HIDDEN curl_slist* curl_slist_append(curl_slist* list, const char* text)
{
    return Curl().slistAppend ? Curl().slistAppend(list, text) : nullptr;
}

HIDDEN void curl_slist_free_all(curl_slist* list)
{
    if (Curl().slistFreeAll)
        Curl().slistFreeAll(list);
}

HIDDEN CURLU* curl_url()
{
    return Curl().url ? Curl().url() : nullptr;
}

HIDDEN CURLU* curl_url_dup(CURLU* url)
{
    return Curl().urlDup ? Curl().urlDup(url) : nullptr;
}

HIDDEN void curl_url_cleanup(CURLU* url)
{
    if (Curl().urlCleanup)
        Curl().urlCleanup(url);
}

HIDDEN CURLUcode curl_url_set(CURLU* url, CURLUPart part, const char* text, unsigned int flags)
{
    return Curl().urlSet ? Curl().urlSet(url, part, text, flags) : CURLUE_OUT_OF_MEMORY;
}

HIDDEN CURLUcode curl_url_get(CURLU* url, CURLUPart part, char** text, unsigned int flags)
{
    return Curl().urlGet ? Curl().urlGet(url, part, text, flags) : CURLUE_OUT_OF_MEMORY;
}
