// The main window and the project window: New Project and Open Project, the one project window
// at a time, and pages opened from the project as documents.

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTreeWidget>

#include "AppFixture.h"
#include "app/AuthoringTools.h"
#include "app/Childwin.h"
#include "app/ToolRegistry.h"
#include "authoring/ui/pm.h"

namespace {

struct Projects : AppFixture {
    TTempDir site;
    Projects() {
        RegisterTools();
        site.Write("index.html", "<A HREF=\"page2.html\">2</A>");
        site.Write("page2.html", "<P>two</P>");
        site.Write("site.prj", "[Files]\r\nFile=" + site.File("index.html") + "\r\n");
    }
    ~Projects() override { AuthoringTools() = TAuthoringTools(); }
    TPMWin* ProjectWindow() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return form->findChild<TPMWin*>(QStringLiteral("PMWin"));
    }
};

}  // namespace

TEST_F(Projects, OneProjectWindowAtATimeAndAnUnsavedOneIsAskedAbout) {
    Start();
    ASSERT_TRUE(form->Item(QStringLiteral("NewProject1"))->isEnabled());
    form->Item(QStringLiteral("NewProject1"))->trigger();
    QPointer<TPMWin> fresh = ProjectWindow();
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->Root()->text(0), "New Project");
    fresh->AddFiles({site.File("page2.html")});

    // Cancel keeps the unsaved project, and nothing else opens
    script.AnswerButton(mrCancel);
    form->OpenProjectFile(site.File("site.prj"));
    ASSERT_EQ(script.Shown.size(), 1u);
    EXPECT_EQ(script.Shown[0].Text, "Project not saved.  Save before closing?");
    EXPECT_EQ(ProjectWindow(), fresh.data());

    // No lets it go; the project opens from the event loop, its pages open as documents
    script.Answer(TDialogAnswer::Accepted(site.File("site.prj")));
    script.AnswerButton(mrNo);
    form->Item(QStringLiteral("OpenProject1"))->trigger();
    ASSERT_EQ(script.Shown.size(), 3u);
    EXPECT_EQ(script.Shown[1].Caption, "Open Project");
    EXPECT_EQ(script.Shown[2].Text, "Project not saved.  Save before closing?");
    QCoreApplication::processEvents();
    EXPECT_FALSE(fresh);
    TPMWin* project = ProjectWindow();
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->ProjectFile(), site.File("site.prj"));
    ASSERT_EQ(project->Root()->childCount(), 1);
    project->FindLinks(project->Root()->child(0));
    project->OpenNode(project->Root()->child(0)->child(0));
    ASSERT_NE(form->ActiveDocumentWindow(), nullptr);
    EXPECT_EQ(form->ActiveDocumentWindow()->FileName(), site.File("page2.html"));
    EXPECT_EQ(script.Shown.size(), 3u) << ::testing::PrintToString(Shown());
}
