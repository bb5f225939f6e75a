// The sensitive-word module as the lobby loads it: dlopen, the export, the list beside the module.
#include "tools/testkit/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <string>

namespace {

using HasSensitiveWordFn = const char* (*)(const char*);

std::string ProgramDir()
{
    return std::string(HALL_BUILT_PROGRAM_DIR) + "/";
}

// The result is null both when the module does not load and when it lacks the export; dlerror
// tells which. A handle that was opened is the caller's to close.
HasSensitiveWordFn Bind(const std::string& modulePath, void** handle)
{
    *handle = dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!*handle)
        return nullptr;
    return reinterpret_cast<HasSensitiveWordFn>(dlsym(*handle, "HasSensitiveWord"));
}

TEST(LexGuard, ShippedModuleFindsAListedWord)
{
    void* handle = nullptr;
    HasSensitiveWordFn check = Bind(ProgramDir() + "liblexguard.so", &handle);
    ASSERT_NE(check, nullptr) << dlerror();
    EXPECT_EQ(check("今晚一起打牌吧"), nullptr);
    // The result is the listed word itself, not the text from there on, and null stands for a text
    // without one. It is compared before dlclose, after which the module's memory may be gone.
    const char* word = check("谁要买外挂找我");
    ASSERT_NE(word, nullptr);
    EXPECT_STREQ(word, "外挂");
    EXPECT_EQ(check(nullptr), nullptr);
    dlclose(handle);
}

TEST(LexGuard, ReadsTheListBesideTheModule)
{
    TempProgramFolder folder;
    // The module is copied because it looks for the list in its own folder, not in the program's.
    std::filesystem::copy_file(ProgramDir() + "liblexguard.so", folder.Path() + "liblexguard.so");
    folder.WriteFile("lexguard.txt", "\xBC\xD7\xD2\xD2\r\n\r\nabc\n");  // "甲乙", an empty line, "abc"
    void* handle = nullptr;
    HasSensitiveWordFn check = Bind(folder.Path() + "liblexguard.so", &handle);
    ASSERT_NE(check, nullptr) << dlerror();
    EXPECT_STREQ(check("x甲乙y"), "甲乙");
    EXPECT_STREQ(check("xabc"), "abc");
    // The shipped list has this word, the one here does not: the list beside the module is the
    // only one used.
    EXPECT_EQ(check("外挂"), nullptr);
    dlclose(handle);
}

}  // namespace
