// Tests of the SDL2_mixer backend under SDL's dummy audio driver.
#include "platform/sound/SoundEngine.h"
#include "platform/sound/SoundSdl.h"
#include "tests/support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A mono 16-bit WAV of the given length of silence.
std::string MakeWav(int milliseconds)
{
    const uint32_t rate = 22050, samples = rate * static_cast<uint32_t>(milliseconds) / 1000, bytes = samples * 2;
    std::string wav;
    auto put32 = [&](uint32_t v) { wav.append(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [&](uint16_t v) { wav.append(reinterpret_cast<const char*>(&v), 2); };
    wav += "RIFF";
    put32(36 + bytes);
    wav += "WAVEfmt ";
    put32(16);
    put16(1);
    put16(1);
    put32(rate);
    put32(rate * 2);
    put16(2);
    put16(16);
    wav += "data";
    put32(bytes);
    wav.append(bytes, '\0');
    return wav;
}

TEST(SoundSdlTest, AnInOrderListOfTwoFilesPlaysBothThenStops)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    TempProgramFolder folder;
    folder.WriteFile("sound/one.wav", MakeWav(60));
    folder.WriteFile("sound/two.wav", MakeWav(60));
    CSoundSdl backend;
    ASSERT_TRUE(backend.Start());
    CSoundEngine engine(&backend, folder.Path());
    std::mutex lock;
    std::condition_variable changed;
    std::vector<uint32_t> ended;
    // As the sound window does: the audio thread only hands the end over.
    backend.SetEndSink([&](uint32_t stream) {
        std::lock_guard<std::mutex> guard(lock);
        ended.push_back(stream);
        changed.notify_all();
    });
    const uint32_t first = engine.PlayNextInList({"sound/one.wav", "sound/two.wav"}, 3);
    ASSERT_NE(first, 0u);
    std::vector<uint32_t> handled;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (handled.size() < 2 && std::chrono::steady_clock::now() < deadline) {
        uint32_t stream = 0;
        {
            std::unique_lock<std::mutex> guard(lock);
            changed.wait_for(guard, std::chrono::milliseconds(100), [&] { return !ended.empty(); });
            if (ended.empty())
                continue;
            stream = ended.front();
            ended.erase(ended.begin());
        }
        handled.push_back(stream);
        engine.OnSoundNotify(1, stream);
    }
    ASSERT_EQ(handled.size(), 2u);
    EXPECT_EQ(handled[0], first);
    EXPECT_NE(handled[1], first);
    EXPECT_EQ(engine.RememberedCount(), 0u);
    backend.Shutdown();
}

}  // namespace
