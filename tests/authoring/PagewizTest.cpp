/*
 * Drives the home page wizard through its six pages with Next and Prev, its help button and its
 * two file pickers. Finish checks the title and file name and asks before replacing an existing
 * file. It then writes the page that HomePageText builds, reports the saved file and opens it
 * through the main services. TOpeningServices records each opened file, and Answer fills in the
 * minimum that Finish needs.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedWidget>

#include "DialogDriver.h"
#include "RecordingServices.h"
#include "authoring/HomePageGen.h"
#include "authoring/ui/Pagewiz.h"
#include "platform/SysUtils.h"
#include "ui_PageWizDlg.h"

namespace {

// Records the documents the wizard opens, each opened as the file it is.
struct TOpeningServices : TRecordingServices {
    // Adds OpenDocument to the provided services so that the wizard's request to open the page
    // reaches this object.
    TOpeningServices() { Provided.insert(TMainService::OpenDocument); }
    void OpenDocument(const std::string& file, bool asNew) override {
        // The saved page has to open as the existing file, not as a new document.
        EXPECT_FALSE(asNew);
        TRecordingServices::OpenDocument(file, asNew);
    }
};

// The title and the save path are the answers Finish checks, and the paragraph gives the page a
// body.
void Answer(TPageWizDlg& d, const std::string& file) {
    d.ui->TitleEdit->setText("Hello");
    d.ui->ParagraphMemo->setPlainText("Some text");
    d.ui->SaveBrowseEdit->setText(QString::fromStdString(file));
}

}  // namespace

TEST(PageWizard, PagesAndFinishThroughTheDialog) {
    TTempDir dir;
    TOpeningServices services;
    const std::string file = dir.File("home.htm");
    std::vector<TDialogRecord> boxes;
    const int result = WithRealDialog(
        [&](QWidget* w) {
            auto* d = qobject_cast<TPageWizDlg*>(w);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(w->windowTitle(), "HTML Page Builder");
            EXPECT_EQ(d->ui->PageNumLabel->text(), "1 of 6");
            EXPECT_FALSE(d->ui->PrevButton->isEnabled());
            for (int i = 0; i < 7; ++i) Click(w, "NextButton");  // not past the last page
            EXPECT_EQ(d->ui->PageNumLabel->text(), "6 of 6");
            EXPECT_FALSE(d->ui->NextButton->isEnabled());
            EXPECT_TRUE(d->ui->PrevButton->isEnabled());
            Click(w, "PrevButton");
            EXPECT_EQ(d->ui->PageNumLabel->text(), "5 of 6");
            // BitBtn1 asks the services for the page_builder help topic.
            Click(w, "BitBtn1");
            EXPECT_EQ(services.HelpTopics, std::vector<std::string>{"page_builder"});

            SetEdit(w, "TitleEdit", "My Page");
            SetEdit(w, "SubHeadingEdit", "All about me");
            Click(w, "HRAfterHeadingsCheck");
            Click(w, "CenterCheck");
            d->ui->ParagraphMemo->setPlainText("Line one\nLine two");
            SetEdit(w, "LinkDesc1Edit", "Home");
            SetEdit(w, "LinkURL1Edit", "http://a.example/");
            SetEdit(w, "LinkDesc2Edit", "No address");
            TDialogScript script;
            // Each browse button opens a box and puts the accepted answer in its edit. The queued
            // answers are taken in order.
            script.Answer(TDialogAnswer::Accepted("/pics/me.gif"));
            Click(w, "ImageBrowseButton");
            EXPECT_EQ(d->ui->ImageFileNameEdit->text(), "/pics/me.gif");
            script.Answer(TDialogAnswer::Accepted(file));
            Click(w, "SaveBrowseButton");
            EXPECT_EQ(d->ui->SaveBrowseEdit->text().toStdString(), file);
            // This OK answers the box that reports the saved file.
            script.AnswerButton(mrOk);
            Click(w, "FinishButton");
            boxes = script.Shown;
        },
        [] { return ShowPageWizard(nullptr); });
    EXPECT_EQ(result, mrOk);
    // The two file boxes come first and the saved message last.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].Caption, "Select Image");
    EXPECT_EQ(boxes[1].Caption, "Home Page Filename");
    EXPECT_EQ(boxes[2].Text, "Your Home Page has been saved in the file " + file);

    // The expected text is built from the same answers, with the second link kept but given an
    // empty URL.
    THomePage page;
    page.Title = "My Page";
    page.SubHeading = "All about me";
    page.RuleAfterHeadings = page.CenterHeadings = true;
    page.ImageFile = "/pics/me.gif";
    page.Paragraph = "Line one\nLine two";
    page.Links[0] = {"Home", "http://a.example/"};
    page.Links[1] = {"No address", ""};
    EXPECT_EQ(dir.Read("home.htm"), HomePageText(page));
    EXPECT_EQ(services.Opened, std::vector<std::string>{file});
}

// Each case clicks Finish with an answer missing, which shows one information box, leaves the
// result at 0 and writes nothing. With neither a title nor a file, the missing file name is
// reported first.
TEST(PageWizard, MissingAnswersWriteNothing) {
    TTempDir dir;
    const struct {
        const char* Title;
        const char* File;
        const char* Message;
    } cases[] = {
        {"Hello", "", "You must specify a file name."},
        {"", "x.htm", "You must specify a title."},
        {"", "", "You must specify a file name."},
    };
    for (const auto& c : cases) {
        TPageWizDlg d;
        d.ui->TitleEdit->setText(c.Title);
        // An empty file entry leaves the save edit blank.
        if (*c.File) d.ui->SaveBrowseEdit->setText(QString::fromStdString(dir.File(c.File)));
        TDialogScript script;
        Click(&d, "FinishButton");
        ASSERT_EQ(script.Shown.size(), 1u);
        EXPECT_EQ(script.Shown[0].Text, c.Message);
        EXPECT_EQ(script.Shown[0].Type, mtInformation);
        EXPECT_EQ(d.result(), 0);
    }
    EXPECT_FALSE(FileExists(dir.File("x.htm")));
}

// old.htm already exists, so Finish first asks for confirmation and names the file. No keeps the
// file and leaves the dialog open. Yes writes the page and then shows the saved box, and OK on
// that box gives the result mrOk.
TEST(PageWizard, AnExistingFileIsReplacedOnlyAfterAYes) {
    TTempDir dir;
    TOpeningServices services;
    const std::string file = dir.File("old.htm");
    dir.Write("old.htm", "keep me");
    {
        TPageWizDlg d;
        Answer(d, file);
        TDialogScript script;
        script.AnswerButton(mrNo);
        Click(&d, "FinishButton");
        ASSERT_EQ(script.Shown.size(), 1u);
        EXPECT_EQ(script.Shown[0].Type, mtConfirmation);
        EXPECT_NE(script.Shown[0].Text.find(file), std::string::npos);
        EXPECT_EQ(dir.Read("old.htm"), "keep me");
        EXPECT_EQ(d.result(), 0);
        EXPECT_TRUE(services.Opened.empty());
    }
    {
        TPageWizDlg d;
        Answer(d, file);
        TDialogScript script;
        script.AnswerButton(mrYes);
        script.AnswerButton(mrOk);
        Click(&d, "FinishButton");
        EXPECT_EQ(script.Shown.size(), 2u);
        EXPECT_NE(dir.Read("old.htm"), "keep me");
        EXPECT_EQ(d.result(), mrOk);
    }
    {
        // A file that cannot be written is reported and the dialog stays open.
        TPageWizDlg d;
        // The folder does not exist, so the write fails.
        Answer(d, dir.File("no such folder/home.htm"));
        TDialogScript script;
        script.AnswerButton(mrOk);
        Click(&d, "FinishButton");
        ASSERT_EQ(script.Shown.size(), 1u);
        EXPECT_EQ(script.Shown[0].Type, mtError);
        EXPECT_EQ(d.result(), 0);
    }
}
