// The Tidy call on libtidy: options from the named section of the configuration file, pages it
// rejects, and what is left in the output file when it fails.

#include <gtest/gtest.h>

#include "TestUtil.h"
#include "app/HTMLTidy.h"
#include "platform/SysUtils.h"

namespace {

struct Tidy : ::testing::Test {
    TTempDir dir;
    // Runs Tidy on Page with the configuration text; the output file's bytes ("" when none).
    int Run(const std::string& page, const std::string& config, std::string& out, std::string& report,
            uint32_t flags = kTidyAcceptWarnings) {
        dir.Write("in.htm", page);
        dir.Write("tidy.ini", config);
        DeleteFile(dir.File("out.htm"));
        const int rc = HTMLTidy(dir.File("in.htm"), dir.File("out.htm"), dir.File("tidy.ini"), "SPT", flags, &report);
        out = FileExists(dir.File("out.htm")) ? dir.Read("out.htm") : std::string();
        return rc;
    }
};

}  // namespace

TEST_F(Tidy, OptionsComeFromTheNamedSection) {
    std::string out, report;
    const std::string page = "<title>t</title><p>caf\xE9<br>x";
    // Only the option set "SPT" counts; another section is not read.
    ASSERT_EQ(Run(page, "[Other]\nuppercase-tags=no\n[SPT]\nuppercase-tags=yes\ntidy-mark=no\n", out, report), 0) << report;
    EXPECT_NE(out.find("<P>"), std::string::npos) << out;
    EXPECT_EQ(out.find("Generator"), std::string::npos) << out;
    // Windows-1252 text survives unless the options choose another encoding.
    EXPECT_NE(out.find("caf\xE9"), std::string::npos) << out;
    ASSERT_EQ(Run(page, "[SPT]\nuppercase-tags=no\n", out, report), 0) << report;
    EXPECT_NE(out.find("<p>"), std::string::npos) << out;
    // No configuration file: the library's defaults.
    DeleteFile(dir.File("tidy.ini"));
    EXPECT_EQ(HTMLTidy(dir.File("in.htm"), dir.File("out.htm"), dir.File("tidy.ini"), "SPT", kTidyAcceptWarnings), 0);
}

TEST_F(Tidy, FailuresWriteNothingAndSayWhy) {
    struct Row {
        const char* page;
        const char* config;
        uint32_t flags;
        const char* reason;
    };
    const Row rows[] = {
        {"<p>x <frob>y</frob>", "[SPT]\n", kTidyAcceptWarnings, "frob"},
        {"<p>x", "[SPT]\nno-such-option=1\n", kTidyAcceptWarnings, "no-such-option"},
        {"<p>x", "[SPT]\nindent=sideways\n", kTidyAcceptWarnings, "sideways"},
        // Warnings (a missing title and doctype) fail unless the flag accepts them.
        {"<p>x", "[SPT]\n", 0, "Warning"},
    };
    for (const Row& r : rows) {
        std::string out, report;
        EXPECT_NE(Run(r.page, r.config, out, report, r.flags), 0) << r.config;
        EXPECT_EQ(out, "") << r.config;
        EXPECT_NE(report.find(r.reason), std::string::npos) << report;
    }
    std::string report;
    EXPECT_NE(HTMLTidy(dir.File("missing.htm"), dir.File("out.htm"), "", "SPT", kTidyAcceptWarnings, &report), 0);
    EXPECT_NE(report.find("missing.htm"), std::string::npos) << report;
}
