// Tests of the SDL2_mixer backend under SDL's dummy audio driver.
#include "platform/sound/SoundEngine.h"
#include "platform/sound/SoundSdl.h"
#include "tools/testkit/EventDeadline.h"
#include "tools/testkit/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sched.h>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t kRate = 22050;

// A mono 16-bit WAV of so many samples of silence.
std::string MakeWavOfSamples(uint32_t samples)
{
    const uint32_t rate = kRate, bytes = samples * 2;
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

// A mono 16-bit WAV of the given length of silence.
std::string MakeWav(int milliseconds)
{
    return MakeWavOfSamples(kRate * static_cast<uint32_t>(milliseconds) / 1000);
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
    EventDeadline deadline;
    while (handled.size() < 2 && !deadline.Passed()) {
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

// Sounds so short that they can end on the audio thread before Play has returned: every end is
// still reported (one in some thousands was lost when the audio thread shared one processor with
// the player).
// A start that opens no device fails (the subsystem is let go of behind it); the next start opens
// the device and plays.
TEST(SoundSdlTest, AStartWithoutADeviceFailsAndTheNextStartOpensIt)
{
    TempProgramFolder folder;
    const std::string path = folder.WriteFile("tick.wav", MakeWav(20));
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (folder.Path() + "no/such/folder/out.raw").c_str(), 1);
    {
        CSoundSdl failed;
        EXPECT_FALSE(failed.Start());
        EXPECT_EQ(failed.Create(path), 0u);
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    CSoundSdl backend;
    ASSERT_TRUE(backend.Start());
    std::atomic<int> ends{0};
    backend.SetEndSink([&](uint32_t) { ++ends; });
    const uint32_t stream = backend.Create(path);
    ASSERT_NE(stream, 0u);
    ASSERT_TRUE(backend.Play(stream));
    WaitUntil([&] { return ends.load() > 0; }, kEventDeadlineMs, 10);
    EXPECT_EQ(ends.load(), 1);
    backend.Shutdown();
}

TEST(SoundSdlTest, EverySoundThatEndsAtOnceIsReported)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    cpu_set_t all, one;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);  // the audio thread made by Start shares it
    TempProgramFolder folder;
    const std::string path = folder.WriteFile("tick.wav", MakeWavOfSamples(1));
    CSoundSdl backend;
    ASSERT_TRUE(backend.Start());
    std::atomic<int> ends{0};
    backend.SetEndSink([&](uint32_t) { ++ends; });
    std::vector<uint32_t> streams;
    for (int i = 0; i < 20000; ++i)
        streams.push_back(backend.Create(path));
    int plays = 0;
    for (uint32_t stream : streams)
        plays += backend.Play(stream) ? 1 : 0;
    sched_setaffinity(0, sizeof all, &all);
    WaitUntil([&] { return ends.load() >= plays; }, kEventDeadlineMs, 10);
    EXPECT_EQ(plays, 20000);
    EXPECT_EQ(ends.load(), plays);
    backend.Shutdown();
}

}  // namespace
