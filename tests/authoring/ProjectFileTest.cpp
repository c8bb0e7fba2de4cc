/*
 * Checks how a site project is saved to and loaded from its file, and how a project page's links
 * are found and resolved. SaveProject writes an INI-like text of a [Files] section and an
 * [Options] section with CR LF line ends and an empty Password field, and keeps the password in
 * TSecretStore under the key from ProjectSecretKey. LoadProject fills the password back in from
 * the store. NoKeyring points the session bus at a socket that does not exist, so those tests
 * never touch a real keyring. ScanLinks, LinkKind, ResolveLink and CanonicalPath are checked on
 * literal HTML and on real files in a temporary folder.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <cstdlib>

#include "KeyringSession.h"
#include "TestUtil.h"
#include "authoring/ProjectFile.h"
#include "engine/Crypt.h"
#include "platform/SecretStore.h"
#include "platform/SysUtils.h"

namespace {
// Without a session bus the secret store keeps passwords for the run only.
void NoKeyring() {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
    // The reset comes after setenv so the store starts over under the unreachable bus instead of
    // keeping the state of an earlier test.
    TSecretStore::Reset();
}
}  // namespace

TEST(ProjectFile, SavedProjectReadsBackWithThePasswordOutOfTheFile) {
    NoKeyring();
    TTempDir dir;
    const std::string prj = dir.File("site.prj");
    TProjectData data;
    data.Files = {dir.File("index.html"), dir.File("b c.htm")};
    // The fields go in the order the file shows them: host, user name, password, directory and
    // SITE command, here left empty.
    data.Options = {"ftp.example.org", "ann", "s3cret word", "www", ""};
    SaveProject(prj, data);
    // The password never reaches the file, even though it holds a blank. Its key is left with
    // nothing after the equals sign.
    EXPECT_EQ(dir.Read("site.prj"), "[Files]\r\nFile=" + dir.File("index.html") + "\r\nFile=" + dir.File("b c.htm") +
                                        "\r\n\r\n[Options]\r\nHost=ftp.example.org\r\nUsername=ann\r\nPassword=\r\n"
                                        "Directory=www\r\nSITE Command=\r\n");
    const TProjectData back = LoadProject(prj);
    EXPECT_EQ(back.Files, data.Files);
    EXPECT_EQ(back.Options.Host, "ftp.example.org");
    // The file has no password, so this value can only have come back from the secret store.
    EXPECT_EQ(back.Options.Password, "s3cret word");
    EXPECT_EQ(back.Options.Directory, "www");
    EXPECT_EQ(back.Options.SiteCommand, "");  // an empty command stays empty

    // a project without options: the SITE command defaults; LF ends and spacing are read too
    const TProjectData bare = ParseProjectFile("[Files]\nFile=/a.htm\n xFile=/not-a-file\n[options]\nhost = h \n");
    EXPECT_EQ(bare.Files, std::vector<std::string>{"/a.htm"});
    EXPECT_EQ(bare.Options.Host, "h");
    EXPECT_EQ(bare.Options.SiteCommand, "chmod 644");
    // the save leaves no temporary file behind
    EXPECT_EQ(QDir(QString::fromStdString(dir.Path())).entryList(QDir::Files).size(), 1);
}

TEST(ProjectFile, ALegacyScrambledPasswordMovesToTheKeyringOnce) {
    NoKeyring();
    TTempDir dir;
    const std::string prj = dir.File("old.prj");
    // The file is written the old way, with the scrambled password in the Password field.
    dir.Write("old.prj", "[Files]\r\nFile=/x.htm\r\n\r\n[Options]\r\nHost=h\r\nUsername=u\r\nPassword=" +
                             Crypt::ScrambleText("pa55 ~word") + "\r\nDirectory=\r\n");
    // The first load unscrambles the field, hands the password to the store and rewrites the file.
    EXPECT_EQ(LoadProject(prj).Options.Password, "pa55 ~word");
    const std::string rewritten = dir.Read("old.prj");
    // The rewrite blanks the password but keeps the rest of the project, such as its file list.
    EXPECT_NE(rewritten.find("Password=\r\n"), std::string::npos) << rewritten;
    EXPECT_NE(rewritten.find("File=/x.htm\r\n"), std::string::npos);
    EXPECT_EQ(LoadProject(prj).Options.Password, "pa55 ~word");  // now from the store
    // a field no scrambler wrote reads as no password
    EXPECT_EQ(ParseProjectFile("[Options]\r\nPassword=A\tB\r\n").Options.Password, "");
}

TEST(ProjectFile, WithAKeyringThePasswordOutlivesTheRun) {
    TKeyringSession session;
    // TKeyringSession starts a session bus and keyring for the test. When that fails, the test is
    // skipped rather than failed.
    if (!session.Ready()) GTEST_SKIP() << "no session bus or keyring daemon on this machine";
    TSecretStore::Reset();
    // Reset makes the store check again for the keyring that the session has just provided.
    ASSERT_TRUE(TSecretStore::KeyringAvailable());
    TTempDir dir;
    const std::string prj = dir.File("site.prj");
    TProjectData data;
    data.Options = {"h", "u", "kept-in-keyring", "", "chmod 644"};
    SaveProject(prj, data);
    // Even with a working keyring, the password must not appear in the file.
    EXPECT_EQ(dir.Read("site.prj").find("kept-in-keyring"), std::string::npos);
    TSecretStore::Reset();  // as a new run: only the keyring knows it
    EXPECT_EQ(LoadProject(prj).Options.Password, "kept-in-keyring");
    // The keyring entry is removed so that it does not outlive the test.
    TSecretStore::Remove(ProjectSecretKey(prj));
}

TEST(ProjectFile, LinkScanFindsEveryKindAndTagsSplitOverLines) {
    const std::string html =
        "<HTML><BODY BGCOLOR=\"white\" BACKGROUND=\"img/bg.gif\">\r\n"
        "<A HREF=\"page2.html\">two</A> <a href=\"https://example.org/x\">x</a>\r\n"
        "<A\r\nHREF=\"split.html\">split</A><A\nNAME=\"n\" HREF=\"mailto:ann@example.org\">m</A>\n"
        "<A HREF=\"#top\">top</A><A HREF=\"page2.html#part\">p</A><A HREF=\"\">empty</A>\r\n"
        "<IMG\tSRC=\"img/logo.gif\" ALT=\"a > b\"><AREA HREF=\"not-a-link.html\"><IMG SRC=unquoted.gif>\r\n"
        "<A HREF=\"never-closed.html\"";
    // The links are expected in the order they appear in the text. The scan leaves out an empty
    // HREF, AREA tags, an unquoted SRC and a tag that never closes. Tags broken over CR LF or LF
    // are still found, and so is HREF after NAME.
    const std::vector<TProjectLink> links = ScanLinks(html);
    const std::vector<std::pair<std::string, TProjectNodeKind>> expected = {
        {"img/bg.gif", pnPicture},  {"page2.html", pnFile},          {"https://example.org/x", pnExternal},
        {"split.html", pnFile},     {"mailto:ann@example.org", pnExternal}, {"#top", pnAnchor},
        {"page2.html#part", pnAnchor}, {"img/logo.gif", pnPicture}};
    ASSERT_EQ(links.size(), expected.size());
    for (size_t i = 0; i < links.size(); ++i) {
        EXPECT_EQ(links[i].Text, expected[i].first) << i;
        EXPECT_EQ(links[i].Kind, expected[i].second) << links[i].Text;
    }
    const struct {
        const char* Href;
        TProjectNodeKind Kind;
    } kinds[] = {{"HTTP://EXAMPLE.ORG/", pnExternal}, {"ftp://h/f", pnExternal}, {"gopher://h", pnExternal},
                 {"news:comp.lang", pnExternal},      {"a.html#x", pnAnchor},    {"sub/a.html", pnFile}};
    // A URL scheme makes a link external whatever its letter case. A "#" makes it an anchor even
    // after a page name. Anything else is a file.
    for (const auto& k : kinds) EXPECT_EQ(LinkKind(k.Href), k.Kind) << k.Href;
}

TEST(ProjectFile, LinksResolveAgainstTheirPagesFolder) {
    // The working folder is set away from /site, so a result that wrongly resolved against it
    // would show.
    ASSERT_TRUE(SetCurrentDir("/tmp"));
    const struct {
        const char* Link;
        const char* Path;
    } rows[] = {{"img/a.gif", "/site/sub/img/a.gif"}, {"../top.html", "/site/top.html"},
                {"/abs/x.gif", "/abs/x.gif"},         {"page.html#part", "/site/sub/page.html"},
                {"#top", "/site/sub/index.html"},     {"./b.html", "/site/sub/b.html"}};
    // A link is taken relative to the folder of its page, and "./" and ".." are folded. Any
    // "#part" is dropped, so a bare "#top" resolves to the page itself.
    for (const auto& r : rows) EXPECT_EQ(ResolveLink("/site/sub/index.html", r.Link), r.Path) << r.Link;

    TTempDir dir;
    dir.Write("f.html", "x");
    ASSERT_TRUE(QFile::link(QString::fromStdString(dir.File("f.html")), QString::fromStdString(dir.File("alias.html"))));
    // CanonicalPath follows the symbolic link to its target, drops "./" and gives an empty string
    // for a file that does not exist.
    EXPECT_EQ(CanonicalPath(dir.File("alias.html")), CanonicalPath(dir.File("f.html")));
    EXPECT_EQ(CanonicalPath(dir.Path() + "./f.html"), CanonicalPath(dir.File("f.html")));
    EXPECT_EQ(CanonicalPath(dir.File("missing.html")), "");
}
