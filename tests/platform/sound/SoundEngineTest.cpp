// Tests of the sound engine's modes, stops and end handling on the fake backend.
#include "platform/sound/SoundEngine.h"
#include "platform/sound/SoundFake.h"
#include "tools/testkit/TempProgramFolder.h"

#include <gtest/gtest.h>

namespace {

// Drives the engine over a fake backend, so a sound ends when a test calls End and no audio device
// or waiting is involved. End passes the stream to the sink set in the constructor, which calls
// OnSoundNotify with code 1; the engine then starts a next sound or forgets the stream. The tests
// read the result right after End, so this whole path has to run before End returns.
class SoundEngineTest : public ::testing::Test {
protected:
    SoundEngineTest() : m_engine(&m_backend, m_folder.Path())
    {
        // The files have to exist, since a missing one gives stream 0, but four bytes are no
        // playable WAV: nothing here may depend on decoding.
        for (const char* name : {"a.wav", "b.wav", "c.wav"})
            m_folder.WriteFile(std::string("sound/") + name, "RIFF");
        // As the owner does: an end comes back on the UI thread as code 1.
        m_backend.SetEndSink([this](uint32_t stream) { m_engine.OnSoundNotify(1, stream); });
    }
    std::string Path(const char* name) { return m_folder.Path() + "sound/" + name; }
    uint32_t Playing(const char* name) { return m_backend.StreamOf(Path(name)); }

    // The order matters: the engine's initializer needs the folder's path and the backend's
    // address, so both are declared before it and outlive it.
    TempProgramFolder m_folder;
    CSoundFake m_backend;
    CSoundEngine m_engine;
};

TEST_F(SoundEngineTest, InOrderListPlaysEachFileOnceThenForgetsEverything)
{
    const uint32_t first = m_engine.PlayNextInList({"sound/a.wav", "sound/b.wav"}, 3);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(m_engine.ModeOf(first), 3);
    m_backend.End(first);
    const uint32_t second = Playing("b.wav");
    ASSERT_NE(second, 0u);
    m_backend.End(second);
    EXPECT_EQ(m_backend.Played(), (std::vector<std::string>{Path("a.wav"), Path("b.wav")}));
    EXPECT_EQ(m_engine.RememberedCount(), 0u);
    EXPECT_TRUE(m_backend.Live().empty());
}

TEST_F(SoundEngineTest, CycleRandomAndLoopKeepPlaying)
{
    uint32_t stream = m_engine.PlayNextInList({"sound/a.wav", "sound/b.wav"}, 4);
    // Three ends after the first play make four plays, a, b, a, b, so the list wraps twice. One
    // stream is live at a time, which makes begin() the current one.
    for (int i = 0; i < 3; ++i) {
        m_backend.End(stream);
        stream = *m_backend.Live().begin();
    }
    EXPECT_EQ(m_backend.Played(),
              (std::vector<std::string>{Path("a.wav"), Path("b.wav"), Path("a.wav"), Path("b.wav")}));
    m_engine.StopAllSounds();

    // With a single file the random pick can only be c.wav.
    uint32_t random = m_engine.PlayNextInList({"sound/c.wav"}, 5);
    m_backend.End(random);
    random = Playing("c.wav");
    EXPECT_NE(random, 0u);
    EXPECT_EQ(m_engine.ModeOf(random), 5);

    uint32_t loop = m_engine.PlaySingleSound("sound/a.wav", 2);
    m_backend.End(loop);
    // The random stream is still live, so the loop is found by its path; the cycle that also used
    // a.wav was stopped above.
    loop = Playing("a.wav");
    EXPECT_EQ(m_engine.ModeOf(loop), 2);
}

TEST_F(SoundEngineTest, StopAllLeavesLoopsAndStopLoopsEndsThem)
{
    const uint32_t loop = m_engine.PlaySingleSound("sound/a.wav", 2);
    const uint32_t list = m_engine.PlayNextInList({"sound/b.wav", "sound/c.wav"}, 4);
    m_engine.StopAllSounds();
    EXPECT_EQ(m_backend.Live(), (std::set<uint32_t>{loop}));
    // A forgotten stream reads as mode 0, the same value a plain single sound has.
    EXPECT_EQ(m_engine.ModeOf(list), 0);
    m_engine.StopLoopSounds();
    EXPECT_TRUE(m_backend.Live().empty());
    EXPECT_EQ(m_engine.RememberedCount(), 0u);
}

TEST_F(SoundEngineTest, NotifyCodeEightStopsWithoutANextFile)
{
    const uint32_t stream = m_engine.PlayNextInList({"sound/a.wav", "sound/b.wav"}, 5);
    // Code 1 would move this mode 5 list on to another file; code 8 must leave the play count at
    // one.
    m_engine.OnSoundNotify(8, stream);
    EXPECT_TRUE(m_backend.Live().empty());
    EXPECT_EQ(m_engine.RememberedCount(), 0u);
    EXPECT_EQ(m_backend.Played().size(), 1u);
    m_engine.OnSoundNotify(3, 999);  // other codes do nothing
}

TEST_F(SoundEngineTest, RequestsThatPlayNothing)
{
    EXPECT_EQ(m_engine.PlaySingleSound("", 0), 0u);
    EXPECT_EQ(m_engine.PlaySingleSound("sound/missing.wav", 2), 0u);  // logged, not remembered
    EXPECT_EQ(m_engine.PlayNextInList({"sound/a.wav"}, 7), 0u);
    EXPECT_EQ(m_engine.PlayNextInList({}, 3), 0u);
    // Names from outside stay inside the root.
    for (const char* outside : {"../x.wav", "sound/../../x.wav", "/etc/passwd", "sound\\..\\..\\x.wav"})
        EXPECT_EQ(m_engine.PlaySingleSound(outside, 0), 0u) << outside;
    // The file exists this time, so the failure comes from the backend's play; even a loop must
    // then leave no live stream and no entry.
    m_backend.FailNextPlay();
    EXPECT_EQ(m_engine.PlaySingleSound("sound/a.wav", 2), 0u);
    EXPECT_EQ(m_engine.RememberedCount(), 0u);
    EXPECT_TRUE(m_backend.Live().empty());
    EXPECT_TRUE(m_backend.Played().empty());
}

TEST_F(SoundEngineTest, ASingleSoundIsFreedAtItsEnd)
{
    const uint32_t stream = m_engine.PlaySingleSound("sound/a.wav", 0);
    EXPECT_EQ(m_engine.ModeOf(stream), 0);
    m_backend.End(stream);
    EXPECT_TRUE(m_backend.Live().empty());
    m_backend.End(stream);  // a late end of a stream already gone does nothing
}

}  // namespace
