/*
 * Checks the upload plan that PlanUpload builds from a project's link-tree nodes. Paths are
 * compared in canonical form, so each real file appears once, and files outside the project folder
 * are listed but not marked to send. The second test covers RemoteFolders, which lists the remote
 * folders a path needs, and FtpLogLine, which rewrites FTP log lines for display.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "TestUtil.h"
#include "authoring/ProjectUpload.h"
#include "net/FtpCli.h"

TEST(ProjectUpload, PlanKeepsFoldersSendsEachFileOnceAndHoldsBackFilesOutsideTheRoot) {
    TTempDir site, elsewhere;
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(site.File("img"))));
    site.Write("index.html", "i");
    site.Write("img/logo.gif", "g");
    elsewhere.Write("id_rsa", "secret");
    // "key" inside the site is a symbolic link to a file outside the project folder.
    ASSERT_TRUE(QFile::link(QString::fromStdString(elsewhere.File("id_rsa")), QString::fromStdString(site.File("key"))));
    const std::string prj = site.File("site.prj");
    const std::vector<TUploadNode> nodes = {
        {"", pnRoot},
        {site.File("index.html"), pnFile},
        {site.File("img/logo.gif"), pnPicture},
        {site.Path() + "img/../img/logo.gif", pnPicture},  // the same picture from another page
        {site.File("index.html"), pnAnchor},               // "#top": never sent itself
        {"", pnExternal},
        {site.File("missing.gif"), pnPicture},             // skipped without a word
        {elsewhere.File("id_rsa"), pnFile},                // a File= line from a received project
        {site.File("key"), pnPicture},                     // a link inside that leads outside
    };
    // From the nine nodes, only three items remain. The root and external nodes have no path and
    // are skipped. The anchor repeats index.html and is not planned itself. The "img/../img" path
    // folds into the same picture as before. The missing picture is dropped. The outside file and
    // the link to it merge into one item.
    const std::vector<TUploadItem> plan = PlanUpload(prj, nodes);
    ASSERT_EQ(plan.size(), 3u);
    // A remote name is the path relative to the project's folder, such as "img/logo.gif".
    EXPECT_EQ(plan[0].RemoteName, "index.html");
    EXPECT_TRUE(plan[0].Inside && plan[0].Send);
    EXPECT_EQ(plan[1].RemoteName, "img/logo.gif");
    EXPECT_TRUE(plan[1].Inside && plan[1].Send);
    EXPECT_EQ(plan[2].RemoteName, "id_rsa");  // the symbolic link and its target are one file
    EXPECT_FALSE(plan[2].Inside || plan[2].Send);
    // The held-back item carries the canonical path of the outside file, which is also where the
    // symbolic link leads.
    EXPECT_EQ(plan[2].LocalPath, CanonicalPath(elsewhere.File("id_rsa")));
}

TEST(ProjectUpload, RemoteFoldersAndTheMaskedLog) {
    // Each parent folder is given from the outermost in. A file at the top level needs none.
    EXPECT_EQ(RemoteFolders("a/b/c.gif"), (std::vector<std::string>{"a", "a/b"}));
    EXPECT_TRUE(RemoteFolders("c.gif").empty());
    const struct {
        const char* Line;
        const char* Shown;
    } rows[] = {{"> PASS ****", "> PASS ******"}, {"> PASS secret", "> PASS ******"}, {"! Abort requested", "< Abort requested"},
                {"< 230 Login successful.", "< 230 Login successful."}, {"> USER ann", "> USER ann"}, {"", ""}};
    // A PASS argument always shows as six stars whatever its length, so the log never shows how
    // long the password is. Lines starting with "!" are shown as replies with "<". Every other
    // line, including an empty one, passes through unchanged.
    for (const auto& r : rows) EXPECT_EQ(FtpLogLine(r.Line), r.Shown) << r.Line;
}
