#include "common/print/pattern_walk.h"

#include <gtest/gtest.h>

#include <map>

namespace common::print {
namespace {

using Names = std::vector<std::string>;

// Files from a table instead of a folder; records what the walk hands on.
class Recorder : public PatternVisitor {
public:
    std::map<std::string, Names> files;  // pattern -> names found
    std::string skip;                    // this path is skipped
    std::string stopAt;                  // the walk ends at this path
    Names searched, used, events;

    Names FindFiles(const std::string& pattern) override {
        searched.push_back(pattern);
        const auto it = files.find(pattern);
        return it == files.end() ? Names{} : it->second;
    }
    FileUse UseFile(const std::string& path) override {
        events.push_back("use " + path);
        if (path == stopAt) return FileUse::Stop;
        if (path == skip) return FileUse::Skipped;
        used.push_back(path);
        return FileUse::Used;
    }
    void ReportNotFound(const std::string& piece, const std::string& message) override {
        events.push_back("missing [" + piece + "] " + message);
    }
    void PatternDone() override { events.push_back("done"); }
};

TEST(WalkPatterns, SplitsAtTheSeparatorAndJoinsWithTheFolder) {
    Recorder r;
    r.files["/d/b.ps"] = {"b.ps"};
    r.files["/d/*.ps"] = {"a.ps", "b.ps"};
    const WalkCounts c = WalkPatterns(";b.ps;;*.ps;", ';', "/d", r);
    EXPECT_EQ(r.searched, (Names{"/d/b.ps", "/d/*.ps"}));
    EXPECT_EQ(r.used, (Names{"/d/b.ps", "/d/a.ps", "/d/b.ps"}));
    EXPECT_EQ(c.patterns, 2);
    EXPECT_EQ(c.used, 3);
    EXPECT_EQ(c.missingPatterns, 0);

    // The text printer's lists are separated by blanks; several blanks make empty pieces.
    Recorder t;
    t.files["/d/x.txt"] = {"x.txt"};
    t.files["/d/y.txt"] = {"y.txt"};
    WalkPatterns("x.txt   y.txt ", ' ', "/d/", t);
    EXPECT_EQ(t.used, (Names{"/d/x.txt", "/d/y.txt"}));
}

TEST(WalkPatterns, APieceWithAFolderIsSearchedAndJoinedThere) {
    Recorder r;
    // CompleteFileName leaves a name with a folder as it stands: "sub/" is the current
    // folder's, not the list's.
    r.files["sub/*.ps"] = {"in.ps"};
    r.files["/abs/x.ps"] = {"x.ps"};
    WalkPatterns("sub/*.ps;/abs/x.ps", ';', "/d", r);
    EXPECT_EQ(r.used, (Names{"sub/in.ps", "/abs/x.ps"}));
}

TEST(WalkPatterns, APieceThatNamesNothingUsableIsReportedAfterItsFiles) {
    Recorder r;
    r.files["/d/ out*.ps"] = {"out.ps"};  // only the output itself
    r.skip = "/d/out.ps";
    const WalkCounts c = WalkPatterns("gone.ps; out*.ps", ';', "/d", r);
    EXPECT_EQ(r.events, (Names{"done", "missing [gone.ps] GONE.PS nicht gefunden!", "use /d/out.ps",
                               "done", "missing [ out*.ps]  OUT*.PS nicht gefunden!"}));
    EXPECT_EQ(c.missingPatterns, 2);
    EXPECT_EQ(c.skipped, 1);
}

TEST(WalkPatterns, TheVisitorCanEndTheWalk) {
    Recorder r;
    r.files["/d/*.ps"] = {"a.ps", "b.ps"};
    r.files["/d/c.ps"] = {"c.ps"};
    r.stopAt = "/d/a.ps";
    const WalkCounts c = WalkPatterns("*.ps;c.ps", ';', "/d", r);
    EXPECT_TRUE(c.stopped);
    EXPECT_EQ(r.events, (Names{"use /d/a.ps"}));
}

}  // namespace
}  // namespace common::print
