// A package unpacked while it comes in: pieces of any size, entries it must leave to the install,
// a package that ends short, and temporaries that never outlive what did not take them.
#include "updater/PackageStream.h"
#include "common/update/InstallLeftovers.h"

#include "tools/testkit/UpdateFixture.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <zlib.h>

namespace fs = std::filesystem;

namespace {

uint32_t Crc(const std::string& data)
{
    return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each test gets its own folder with pack.zip, the file the package comes into, and game, the tree
// its files are meant for. List must be called before Stream, because the stream is built from
// m_targets.
class PackageStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the folder's real name over the X's, so the pattern has to be a writable
        // array.
        char pattern[] = "/tmp/hall-stream-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        m_root = std::string(pattern) + "/";
        // Nothing but game and game/sub exists, so a target such as none/c has no folder to hold
        // its temporary.
        fs::create_directories(m_root + "game/sub");
        m_fd = open((m_root + "pack.zip").c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(m_fd, 0);
    }
    void TearDown() override
    {
        close(m_fd);
        fs::remove_all(m_root);
    }
    // Lists the file in the stream's targets under its path in the package.
    void List(const std::string& name, const std::string& data)
    {
        // The key goes through StreamEntryKey, so an entry is found under another spelling of its
        // name, while the target keeps the spelling given here. List("none\\c", c) gives
        // game/none/c with the unpacked size 7000.
        m_targets[CPackageStream::StreamEntryKey(name)] = StreamTarget{m_root + "game/" + ToForwardSlashesForTest(name),
                                                                       static_cast<uint32_t>(data.size())};
    }
    // Writes the zip's first `upTo` bytes in pieces of `piece`, telling the stream after each, then
    // ends the stream and returns what it unpacked.
    void Stream(const std::string& zip, size_t piece, size_t upTo, CUnpackedFiles* out)
    {
        // A test may stream several times through the same descriptor. Without emptying the file,
        // bytes of an earlier round would already lie beyond what has been announced.
        ASSERT_EQ(ftruncate(m_fd, 0), 0);
        CPackageStream stream(m_fd, m_targets, 3);
        for (size_t at = 0; at < upTo; at += piece) {
            // The last piece is cut to what is left: 10000 bytes in pieces of 4099 are written as
            // 4099, 4099 and 1802.
            const size_t n = std::min(piece, upTo - at);
            ASSERT_EQ(pwrite(m_fd, zip.data() + at, n, static_cast<off_t>(at)), static_cast<ssize_t>(n));
            // The count is the total from the start of the file, not the size of this piece, and
            // it is given only after the bytes are written.
            stream.Arrived(static_cast<int64_t>(at + n));
        }
        stream.Finish(out);
    }
    // The names in the game folder holding the temporary mark.
    std::vector<std::string> Temporaries() const
    {
        std::vector<std::string> found;
        for (const auto& item : fs::recursive_directory_iterator(m_root + "game"))
            if (item.path().filename().string().find(kTemporaryMark) != std::string::npos)
                found.push_back(item.path().string());
        return found;
    }
    std::string Target(const std::string& name) const { return m_root + "game/" + name; }

    std::string m_root;
    int m_fd = -1;
    std::unordered_map<std::string, StreamTarget> m_targets;
};

}  // namespace

TEST_F(PackageStreamTest, ListedFilesAreUnpackedBesideTheirTargetsWhateverThePiecesTheirBytesComeIn)
{
    const std::string big = NoiseBytes(300000, 1), text(70000, 't'), small = "x";
    const std::string zip = ZipBytes(
        {ZipFixtureEntry::File("Sub\\Big.bin", big), ZipFixtureEntry::File("text.txt", text),
         ZipFixtureEntry::File("unlisted.txt", "u"), ZipFixtureEntry::File("s", small).Stored()});
    List("sub\\big.bin", big);  // found whatever the letter case and separator
    List("text.txt", text);
    List("s", small);
    // The first size hands over the whole zip at once. Seven bytes is less than a local file
    // header, which has 30, so headers are split as well as data.
    for (size_t piece : {size_t{1} << 30, size_t{65536}, size_t{4099}, size_t{7}}) {
        SCOPED_TRACE(piece);
        CUnpackedFiles unpacked;
        Stream(zip, piece, zip.size(), &unpacked);
        for (const auto& [name, data] : {std::pair{"sub/big.bin", big}, {"text.txt", text}, {"s", small}}) {
            UnpackedFile* file = unpacked.Find(Target(name));
            ASSERT_TRUE(file) << name;
            // Size and checksum are those of the unpacked data, not of the compressed entry.
            EXPECT_EQ(file->crc, Crc(data));
            EXPECT_EQ(file->size, data.size());
            // rfind from position 0 tests for a prefix: the temporary stands in its target's
            // folder and starts with the target's name and the mark.
            EXPECT_EQ(file->temporary.rfind(Target(name) + kTemporaryMark, 0), 0u) << file->temporary;
            EXPECT_TRUE(ReadWholeFile(file->temporary) == data) << name;
        }
        EXPECT_FALSE(unpacked.Find(Target("unlisted.txt")));
        EXPECT_EQ(Temporaries().size(), 3u);
        // Clearing removes the three temporaries, so the next piece size starts with a clean
        // folder and its count of three holds again.
        unpacked.Clear();
        EXPECT_TRUE(Temporaries().empty());
    }
}

// In each case a sound entry, b, follows the one that is refused, so the stream must skip the bad
// one and read on.
TEST_F(PackageStreamTest, EntriesTheInstallMustJudgeAreLeftToIt)
{
    const std::string a(5000, 'a'), b(6000, 'b'), c(7000, 'c');
    struct Case {
        const char* what;
        std::vector<ZipFixtureEntry> entries;
        std::vector<std::string> unpacked;
    };
    const Case cases[] = {
        {"a wrong checksum", {ZipFixtureEntry::File("a", a).BadCrc(), ZipFixtureEntry::File("b", b)}, {"b"}},
        {"a size other than the list's", {ZipFixtureEntry::File("a", a + "!"), ZipFixtureEntry::File("b", b)}, {"b"}},
        {"a folder that does not exist", {ZipFixtureEntry::File("none/c", c), ZipFixtureEntry::File("b", b)}, {"b"}},
    };
    List("a", a);
    List("b", b);
    List("none\\c", c);
    for (const Case& test : cases) {
        CUnpackedFiles unpacked;
        Stream(ZipBytes(test.entries), 1000, ZipBytes(test.entries).size(), &unpacked);
        for (const char* name : {"a", "b", "none/c"}) {
            const bool expected = std::count(test.unpacked.begin(), test.unpacked.end(), name) > 0;
            EXPECT_EQ(unpacked.Find(Target(name)) != nullptr, expected) << test.what << ": " << name;
        }
        // A wrong checksum shows only once all the data is unpacked, so the count also proves that
        // the finished temporary of a refused entry was removed.
        EXPECT_EQ(Temporaries().size(), test.unpacked.size()) << test.what;
    }
}

TEST_F(PackageStreamTest, AnEntryWhoseSizesFollowItsDataEndsTheReadingThere)
{
    const std::string a(5000, 'a'), b(6000, 'b'), c(7000, 'c');
    std::string zip = ZipBytes(
        {ZipFixtureEntry::File("a", a), ZipFixtureEntry::File("b", b), ZipFixtureEntry::File("c", c)});
    // The search starts at 4 to pass the signature of the first entry at offset 0. Byte 6 of the
    // header it finds is the low byte of the flags.
    const size_t second = zip.find("PK\x03\x04", 4);
    ASSERT_NE(second, std::string::npos);
    zip[second + 6] |= 0x08;  // "sizes after the data": the header's sizes may not be trusted
    List("a", a);
    List("b", b);
    List("c", c);
    CUnpackedFiles unpacked;
    Stream(zip, 512, zip.size(), &unpacked);
    EXPECT_TRUE(unpacked.Find(Target("a")));
    EXPECT_FALSE(unpacked.Find(Target("b")));
    // The entry c is sound, but its header can't be located without the size of b, so it is left
    // as well.
    EXPECT_FALSE(unpacked.Find(Target("c")));
}

TEST_F(PackageStreamTest, APackageThatEndsShortOrIsAbandonedLeavesNoTemporary)
{
    // Noise hardly compresses, so a cut 1000 bytes into the second entry falls well inside its
    // data.
    const std::string a = NoiseBytes(50000, 2), b = NoiseBytes(50000, 3);
    const std::string zip = ZipBytes({ZipFixtureEntry::File("a", a), ZipFixtureEntry::File("b", b)});
    List("a", a);
    List("b", b);
    {
        // Ends in the middle of the second file: only the first is whole.
        CUnpackedFiles unpacked;
        Stream(zip, 4096, zip.find("PK\x03\x04", 4) + 1000, &unpacked);
        EXPECT_TRUE(unpacked.Find(Target("a")));
        EXPECT_FALSE(unpacked.Find(Target("b")));
        // Finish has already dropped the half-written b. The temporary of a stays until the set
        // goes out of scope.
        EXPECT_EQ(Temporaries().size(), 1u);
    }
    EXPECT_TRUE(Temporaries().empty()) << "what no one took goes with the set";
    {
        // The transfer failed: the stream goes without handing anything out.
        CPackageStream stream(m_fd, m_targets, 2);
        ASSERT_EQ(pwrite(m_fd, zip.data(), zip.size(), 0), static_cast<ssize_t>(zip.size()));
        // Finish is not called, so the stream's destructor has to remove whatever was unpacked by
        // then.
        stream.Arrived(static_cast<int64_t>(zip.size()));
    }
    EXPECT_TRUE(Temporaries().empty());
}

TEST_F(PackageStreamTest, ATakenFileStaysWhenTheRestIsCleared)
{
    const std::string a(100, 'a'), b(200, 'b');
    const std::string zip = ZipBytes({ZipFixtureEntry::File("a", a), ZipFixtureEntry::File("b", b)});
    List("a", a);
    List("b", b);
    CUnpackedFiles unpacked;
    Stream(zip, zip.size(), zip.size(), &unpacked);
    UnpackedFile* taken = unpacked.Find(Target("a"));
    ASSERT_TRUE(taken);
    taken->taken = true;
    // The path is copied because the entry belongs to the set that is cleared next.
    const std::string kept = taken->temporary;
    unpacked.Clear();
    EXPECT_TRUE(fs::exists(kept));
    // One temporary is left, the taken one; b was not taken and went with the clearing.
    EXPECT_EQ(Temporaries(), std::vector<std::string>{kept});
}
