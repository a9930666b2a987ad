// What a split's set says of itself.
#include "ops/sets/split_set.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tavrin {
namespace {

// The name a joined file may take comes from a stranger's file: only the
// last part of it, and never a place, a hidden file or nothing at all.
TEST(SplitSetTest, TheOriginalsNameIsAPlainNameOrTheStemsOrNone) {
    const std::string digest(64, 'a');
    const struct {
        std::string whole;  // the whole input's line's name; "" for none
        std::string stem;
        std::optional<std::string> name;
    } cases[] = {
        {"movie.avi", "movie.avi-0-ABC", "movie.avi"},
        {"", "movie.avi-0-ABC", "movie.avi"},
        {"../../x", "movie.avi-0-ABC", "x"},
        {"/etc/passwd", "movie.avi-0-ABC", "passwd"},
        {"dir\\x.bin", "movie.avi-0-ABC", "x.bin"},
        {".", "movie.avi-0-ABC", "movie.avi"},
        {"..", "movie.avi-0-ABC", "movie.avi"},
        {"a/", "movie.avi-0-ABC", "movie.avi"},
        {".bashrc", "movie.avi-0-ABC", "movie.avi"},
        {"../.bashrc", ".profile-0-ABC", std::nullopt},
        {"x\ny", "movie.avi-0-ABC", "movie.avi"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.whole + " / " + c.stem);
        Manifest manifest;
        manifest.stem = c.stem;
        manifest.pieces.push_back({digest, "1-" + c.stem});
        if (!c.whole.empty()) manifest.whole = ManifestLine{digest, c.whole};
        SplitSet set;
        set.stem = c.stem;
        set.manifest = manifest;
        EXPECT_EQ(OriginalName(set), c.name);
    }
}

}  // namespace
}  // namespace tavrin
