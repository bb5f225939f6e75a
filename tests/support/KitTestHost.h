// A fresh interface kit per test, in a program folder of its own, with script-writing helpers.
#pragma once

#include "tools/testkit/TempProgramFolder.h"
#include "tools/testkit/WinTestApp.h"

#include "foundation/config/LuaSandbox.h"
#include "platform/kit/KitSandbox.h"
#include "platform/kit/UiKit.h"
#include "platform/win/MessageBox.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// A UTF-8 literal as bytes: plain literals of this tree are GBK, scripts are UTF-8.
inline std::string U8(const char8_t* text)
{
    return reinterpret_cast<const char*>(text);
}

// UTF-16 of an ASCII or UTF-8 text (test paths and names).
inline std::u16string Wide(const std::string& text)
{
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        char32_t code = c;
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (extra)
            code = c & (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < text.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += 1 + extra;
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
    }
    return out;
}

// The kit started as the programs start it, its state closed at the end of the test. Message
// boxes are recorded and answered with IDOK; script errors are recorded.
class KitTest : public WinTest {
protected:
    struct ScriptError {
        std::u16string extra, error, stack;
    };

    void SetUp() override
    {
        WinTest::SetUp();
        s_errors.clear();
        XLFS_Init();
        XLGraphicParam param;
        ASSERT_NE(XL_PrepareGraphicParam(&param), 0);
        param.first = 1;
        XL_InitGraphicLib(&param);
        XL_SetFreeTypeEnabled(1);
        XLUE_InitLoader(nullptr);
        XLLRT_ErrorHandle(&KitTest::RecordError);
        SetMessageBoxOverride([this](HWND, const std::string& text, const std::string& caption, UINT) {
            m_boxes.push_back({text, caption});
            return IDOK;
        });
        XL_LRT_ENV_HANDLE env = XLLRT_GetEnv(nullptr);
        m_runtime = XLLRT_GetRuntime(env, nullptr);
        m_state = XLLRT_GetLuaState(m_runtime);
        XLLRT_ReleaseEnv(env);
        XLUE_AddXARSearchPath(Wide(m_folder.Path() + "XAR").c_str());
    }
    void TearDown() override
    {
        XLLRT_ReleaseRunTime(m_runtime);
        XLUE_Uninit(nullptr);
        XLUE_UninitLuaHost(nullptr);
        XL_UnInitGraphicLib();
        XLUE_UninitHandleMap(nullptr);
        XLFS_Uninit();
        SetMessageBoxOverride(nullptr);
        KitSetCallBudget(kKitCallBudget);
        WinTest::TearDown();
    }

    // Writes XAR/<relative> and returns its full path.
    std::string WriteScript(const std::string& relative, const std::string& text)
    {
        return m_folder.WriteFile("XAR/" + relative, text);
    }
    // Runs a snippet in the kit's state as the package entry script of a new package.
    int RunPackage(const std::string& name, const std::string& text)
    {
        WriteScript(name + "/onload.lua", text);
        return XLUE_LoadXAR(Wide(name).c_str());
    }
    int RunPackage(const std::string& name, const char8_t* text) { return RunPackage(name, U8(text)); }
    // A global of the state as a number (0 when missing) or text.
    double Number(const char* name)
    {
        lua_getglobal(m_state, name);
        double value = lua_tonumber(m_state, -1);
        lua_pop(m_state, 1);
        return value;
    }
    // Lets the state take at most slack bytes beyond what it holds now, as a package that filled
    // it would; RestoreMemoryCap puts the usual cap back.
    void CapMemory(size_t slack)
    {
        LuaSandbox::StateData* data = LuaSandbox::DataOf(m_state);
        data->limit = data->used + slack;
    }
    void RestoreMemoryCap() { LuaSandbox::DataOf(m_state)->limit = LuaSandbox::kDefaultMemoryLimit; }
    std::string Text(const char* name)
    {
        lua_getglobal(m_state, name);
        const char* value = lua_tostring(m_state, -1);
        std::string text = value ? value : "";
        lua_pop(m_state, 1);
        return text;
    }

    static int RecordError(lua_State*, const char16_t* extra, const char16_t* error, const char16_t* stack)
    {
        s_errors.push_back({extra ? extra : u"", error ? error : u"", stack ? stack : u""});
        return 0;
    }

    struct Box {
        std::string text, caption;
    };
    TempProgramFolder m_folder;
    XL_LRT_RUNTIME_HANDLE m_runtime = nullptr;
    lua_State* m_state = nullptr;
    std::vector<Box> m_boxes;
    static inline std::vector<ScriptError> s_errors;
};

// An error text as UTF-8 (tests compare ASCII parts).
inline std::string Narrow(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text)
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}
