// Outside XML within bounds: the nesting walk agrees with the parser, and deep or costly
// documents are refused by the manifest and description readers without reaching the parser.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <vector>

#include "common/update/BoundedXml.h"
#include "common/update/UpdateManifest.h"
#include "common/update/UpdateModule.h"
#include "tools/testkit/EventDeadline.h"
#include "tools/testkit/TempProgramFolder.h"
#include "tools/testkit/ZipFixture.h"

namespace {

// How deep the parser's tree goes, walked without recursion (a failed parse keeps the nodes it
// made, so this is how deep the parser went).
int TreeDepth(const TiXmlNode* root)
{
    int deepest = 0;
    std::vector<std::pair<const TiXmlNode*, int>> pending{{root, 0}};
    while (!pending.empty()) {
        auto [node, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling())
            pending.emplace_back(child, child->ToElement() ? depth + 1 : depth);
    }
    return deepest;
}

int WalkDepth(const std::string& text)
{
    std::string padded(text.c_str());
    padded.append(8, '\0');
    return MeasureXmlParse(padded.c_str(), 1 << 20).depth;
}

std::string Repeat(const std::string& piece, int count)
{
    std::string text;
    text.reserve(piece.size() * static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

// Shapes whose closing marks sit where the parser reads them as text, not as ends.
const std::vector<std::string> kNestedShapes = {
    "<a>",
    "<a x=\"/>\">",
    "<a x='</a>'>",
    "<a><![CDATA[</]]>",
    "<a><!-- </a> -->",
    "<a><?p </a> ?>",
    "<a><!DOCTYPE </a>",
};

}  // namespace

TEST(BoundedXmlTest, TheWalkCountsWhatTheParserEnters)
{
    const std::string bom = "\xEF\xBB\xBF";
    const std::vector<std::string> texts = {
        "<a><b/><c><d></d></c></a>",
        "<a x=\"/>\"><b x='/>'/></a>",
        "<a><![CDATA[</a>]]><b/></a>",
        "<a>text &amp; &#x3c; &#60; &unknown; </a>",
        "<a><b></b><b></a>",
        // A UTF-8 lead byte takes the bytes after it, '<' included, only once the text is UTF-8.
        bom + "<a>\xE0</a><b>\xE0</b></b></a>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xE0</a><b></b></a>",
        "<?xml version=\"1.0\" encoding=\"gb2312\"?><a>\xE0</a><b></b></a>",
        "<?xml version=\"1.0\"?><a x=\"\xF0\">\"><c/></a>",
        "<a>\xE0</a><?xml encoding='utf8'?><b>\xE0</b><c></c></b>",
        "<a b=c d/>",
        "<a><b x=\"1\" x=\"2\"><c/></b></a>",
        "<a><!-- -- > --><b><!x></b></a>",
        "  \n<a   >\n<b\n/>\n</a>",
        // End tags may hold white space before their '>'; comments are read byte by byte.
        "<a><b></b \f\f><c/></a  >",
        bom + "<a><!-- \xE0--><b/></a>",
        // The parser keeps an element whose name it cannot read.
        bom + "<" + bom + "<a>",
    };
    for (const std::string& text : texts) {
        TiXmlDocument document;
        document.Parse(text.c_str());
        EXPECT_GE(WalkDepth(text), TreeDepth(&document)) << text;
        EXPECT_LE(WalkDepth(text), TreeDepth(&document) + 1) << text;
    }
    EXPECT_EQ(WalkDepth("<a><b><c/></b></a>"), 3);
    EXPECT_EQ(WalkDepth(Repeat("<a x=\"/>\">", 1000)), 1000);
}

TEST(BoundedXmlTest, DeepDocumentsAreRefusedBeforeParsing)
{
    for (const std::string& shape : kNestedShapes) {
        for (int levels : {10000, 50000, 100000}) {
            TiXmlDocument document;
            EXPECT_FALSE(ParseBoundedXml(document, Repeat(shape, levels), 16u << 20)) << shape << levels;
            EXPECT_EQ(document.FirstChild(), nullptr);
        }
    }
    TiXmlDocument shallow;
    EXPECT_TRUE(ParseBoundedXml(shallow, Repeat("<a>", 256) + Repeat("</a>", 256), 16u << 20));
    TiXmlDocument deeper;
    EXPECT_FALSE(ParseBoundedXml(deeper, Repeat("<a>", 257) + Repeat("</a>", 257), 16u << 20));
}

TEST(BoundedXmlTest, CostlyAndOversizedDocumentsAreRefusedQuickly)
{
    // Each reference without a ';' would make the parser search the whole rest of the text.
    const std::vector<std::string> texts = {
        "<a>" + Repeat("&#x", 2'000'000) + "</a>",
        "<a " + Repeat("x", 1000) + "0=\"\"" + Repeat(" " + std::string(1000, 'x') + "1=\"\"", 20'000) + "/>",
    };
    // Counted in this thread's processor time, so that a busy machine does not stretch it.
    const auto threadTime = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
    };
    for (const std::string& text : texts) {
        const auto start = threadTime();
        TiXmlDocument document;
        EXPECT_FALSE(ParseBoundedXml(document, text, 64u << 20));
        EXPECT_LT(threadTime() - start, std::chrono::seconds(5 * kSanitizerSlowdown));
    }
    TiXmlDocument large;
    EXPECT_FALSE(ParseBoundedXml(large, "<a>" + std::string(100, ' ') + "</a>", 50));
}

TEST(BoundedXmlTest, TheManifestAndTheDescriptionRefuseDeepNesting)
{
    TempProgramFolder folder;
    for (const std::string& shape : kNestedShapes) {
        for (int levels : {10000, 50000, 100000}) {
            const std::string text = "<modules><module key=\"k\">" + Repeat(shape, levels);
            const std::string zip = folder.Path() + "gameversioncombine.zip";
            ASSERT_TRUE(WriteZipFixture(zip, {ZipFixtureEntry::File("versioncombine.xml", text)}));
            CUpdateManifest manifest;
            EXPECT_FALSE(manifest.LoadZip(zip)) << shape << levels;
            EXPECT_EQ(manifest.GetCount(), 0u);
            CUpdateModule module;
            EXPECT_FALSE(module.ReadDescription(text.substr(0, 1u << 20))) << shape << levels;
        }
    }
}
