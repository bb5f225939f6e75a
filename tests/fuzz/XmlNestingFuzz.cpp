// The nesting walk that guards the XML parser against the parser itself: on any text the walk
// never counts fewer levels than the parser's tree holds, and a text it passes parses safely.
#include "common/update/BoundedXml.h"

#include <tinyxml.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string padded(text.c_str());
    padded.append(8, '\0');
    const XmlParseCost cost = MeasureXmlParse(padded.c_str(), kMaxXmlDepth);
    TiXmlDocument document;
    const bool parsed = ParseBoundedXml(document, text, size);
    if (cost.depth <= kMaxXmlDepth && cost.extraWork <= kMaxXmlExtraWork) {
        // Parsed for real: the tree the parser built never goes deeper than the walk counted.
        if (TreeDepth(&document) > cost.depth)
            std::abort();
    } else if (parsed || document.FirstChild() != nullptr) {
        std::abort();  // a refused text never reaches the parser
    }
    return 0;
}
