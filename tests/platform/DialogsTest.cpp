#include <gtest/gtest.h>

#include <QTest>

#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Messages.h"
#include "platform/SysUtils.h"

TEST(DialogSeam, AnswersFromTheScriptAndRecordsWhatWasShown) {
    TDialogScript script;
    script.AnswerButton(mrNo);
    script.AnswerButton(mrCancel);
    script.Answer(TDialogAnswer::Accepted("new text"));
    EXPECT_EQ(MessageDlg("\"a.htm\" has changed.  Save this file?", mtWarning, mbYesNoCancel), mrNo);
    EXPECT_EQ(MessageDlg("again?", mtWarning, mbYesNoCancel), mrCancel);
    std::string v = "old";
    EXPECT_TRUE(InputQuery("Caption", "Prompt", v));
    EXPECT_EQ(v, "new text");
    ShowMessage("unanswered");  // nothing scripted: recorded, cancel answer, no block
    ASSERT_EQ(script.Shown.size(), 4u);
    EXPECT_EQ(script.Shown[0].Text, "\"a.htm\" has changed.  Save this file?");
    EXPECT_EQ(script.Shown[0].Caption, "Warning");
    EXPECT_EQ(script.Shown[0].Buttons, mbYesNoCancel);
    EXPECT_TRUE(script.Shown[2].Answered);
    EXPECT_FALSE(script.Shown[3].Answered);
}

TEST(DialogSeam, FileDialogsReturnScriptedNames) {
    TDialogScript script;
    script.Answer(TDialogAnswer::Accepted("/tmp/a.htm\n/tmp/b.htm"));
    TFileDialogOptions o;
    o.AllowMultiSelect = true;
    ASSERT_TRUE(OpenFileDialog(o));
    EXPECT_EQ(o.Files, (std::vector<std::string>{"/tmp/a.htm", "/tmp/b.htm"}));
    EXPECT_FALSE(SaveFileDialog(o));
}

TEST(Application, AnExceptionInAnEventHandlerIsShownAndTheLoopGoesOn) {
    TDialogScript script;
    TMessageTarget target;
    int handled = 0;
    target.OnMessage = [&](TMessage& m) {
        ++handled;
        if (m.Msg == WM_USER + 1) throw Exception("Something went wrong");
        if (m.Msg == WM_USER + 2) throw EAbort();
    };
    target.Post(WM_USER + 1);
    target.Post(WM_USER + 2);
    target.Post(WM_USER + 3);
    ASSERT_TRUE(WaitUntil([&] { return handled == 3; }, std::chrono::seconds(5)));
    ASSERT_EQ(script.Shown.size(), 1u);  // the abort is silent
    EXPECT_EQ(script.Shown[0].Text, "Something went wrong.");
    EXPECT_EQ(script.Shown[0].Type, mtError);
}

TEST(Messages, PostedMessagesArriveInOrderAfterTheCaller) {
    TMessageTarget target;
    std::vector<uint32_t> got;
    target.OnMessage = [&](TMessage& m) { got.push_back(m.Msg + static_cast<uint32_t>(m.WParam)); };
    target.Post(WM_SHOWTIP, 1);
    target.Post(WM_EDITOR_STATUS, 2);
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(target.Send(WM_PROGRESS, 0), 0);
    ASSERT_EQ(got.size(), 1u);
    QCoreApplication::processEvents();
    EXPECT_EQ(got, (std::vector<uint32_t>{WM_PROGRESS, WM_SHOWTIP + 1, WM_EDITOR_STATUS + 2}));
}

TEST(Messages, ATargetDeletedFirstNeverSeesItsPostedMessage) {
    bool seen = false;
    auto* target = new TMessageTarget;
    target->OnMessage = [&](TMessage&) { seen = true; };
    target->Post(WM_USER);
    delete target;
    QCoreApplication::processEvents();
    EXPECT_FALSE(seen);
}
