// OpenSSL's libcrypto, loaded by the first call that needs it.
#include "foundation/util/crypto/CryptoLibrary.h"

#include "foundation/base/Diagnostics.h"

#include <dlfcn.h>

#include <string.h>

namespace {

// What a function of the missing library returns: OpenSSL's failure (0 or null).
template <typename Function> struct Failing;
template <typename Result, typename... Arguments> struct Failing<Result (*)(Arguments...)> {
    static Result Call(Arguments...) { return Result(); }
};

CryptoLibrary Unavailable()
{
    CryptoLibrary library{};
#define HALL_CRYPTO_FAILING(name) library.name = &Failing<decltype(&::name)>::Call;
    HALL_CRYPTO_FUNCTIONS(HALL_CRYPTO_FAILING)
#undef HALL_CRYPTO_FAILING
    return library;
}

CryptoLibrary Load()
{
    void* handle = dlopen("libcrypto.so.3", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        DiagnoseFormat("Error: libcrypto cannot be loaded: %s\n", dlerror());
        return Unavailable();
    }
    CryptoLibrary library{};
    const char* missing = nullptr;
#define HALL_CRYPTO_BIND(name)                                                                                         \
    library.name = reinterpret_cast<decltype(library.name)>(dlsym(handle, #name));                                     \
    if (!library.name && !missing)                                                                                     \
        missing = #name;
    HALL_CRYPTO_FUNCTIONS(HALL_CRYPTO_BIND)
#undef HALL_CRYPTO_BIND
    if (missing) {
        DiagnoseFormat("Error: libcrypto has no %s\n", missing);
        return Unavailable();
    }
    // The library frees its state in an exit handler of its own unless its first set-up says
    // otherwise (every later one, libcurl's included, keeps that). The programs' threads (links,
    // downloads) may still use it while the process exits (Qt ends the lobby with exit() when its
    // display is lost), so its state stays until the process is gone.
    library.OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
    return library;  // the library stays loaded for the life of the process
}

}  // namespace

const CryptoLibrary& Crypto()
{
    static const CryptoLibrary library = Load();
    return library;
}

void SecureZero(void* data, size_t size)
{
    explicit_bzero(data, size);
}
