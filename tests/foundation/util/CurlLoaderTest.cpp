// libcurl loaded by the programs' loader: the crypto library it brings keeps its state to the end.
#include "foundation/indir/StreamCipher.h"

#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace {

// Encrypts a block with a fresh cipher; ends the process with 0 when that worked.
void EncryptInAnExitHook()
{
    const uint8_t key[CStreamCipher::kMaxKeyLength] = {1, 2, 3};
    const uint8_t iv[CStreamCipher::kIvLength] = {4, 5, 6};
    uint8_t plain[32] = {7, 8, 9};
    uint8_t sealed[32] = {};
    CStreamCipher cipher(key);
    _exit(cipher.Encrypt(plain, sealed, sizeof plain, iv, 0) ? 0 : 3);
}

}  // namespace

// A program whose first use of the crypto library is libcurl's set-up (a download started before
// any link) still has the library whole in the exit hooks it registered earlier: the library's own
// exit clean-up would run first and take its state away from a link thread the hooks stop.
TEST(CurlLoaderTest, TheCryptoLibraryOutlivesTheExitHooksRegisteredBeforeLibcurlsSetUp)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atexit(&EncryptInAnExitHook);
            curl_global_init(CURL_GLOBAL_DEFAULT);
            std::exit(1);
        },
        testing::ExitedWithCode(0), "");
}
