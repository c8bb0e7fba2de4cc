/*
 * Exercises the dialog layer three ways. With a TDialogScript in scope, dialog calls take queued
 * answers in order and record every box they would show. With a TRealDialogs in scope, the same
 * calls open real Qt dialogs, which WhenModal handlers drive to an end. TMessageTarget's Post and
 * Send are checked for delivery order, for exceptions thrown by handlers and for a target deleted
 * early. Each WhenModal handler is registered before the call that opens its dialog, because that
 * call blocks until the dialog closes.
 */
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Messages.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"
#include "TestUtil.h"

// Three answers queued in order are taken by the next three dialog calls in that order. The two
// message boxes get No, then Cancel, and InputQuery gets the accepted text, which replaces "old"
// in place.
TEST(DialogSeam, AnswersFromTheScriptAndRecordsWhatWasShown) {
    TDialogScript script;
    script.AnswerButton(mrNo);
    script.AnswerButton(mrCancel);
    script.Answer(TDialogAnswer::Accepted("new text"));
    // No caption is passed: mtWarning alone yields the recorded caption "Warning" checked below.
    EXPECT_EQ(MessageDlg("\"a.htm\" has changed.  Save this file?", mtWarning, mbYesNoCancel), mrNo);
    EXPECT_EQ(MessageDlg("again?", mtWarning, mbYesNoCancel), mrCancel);
    std::string v = "old";
    EXPECT_TRUE(InputQuery("Caption", "Prompt", v));
    EXPECT_EQ(v, "new text");
    ShowMessage("unanswered");  // nothing scripted: recorded, cancel answer, no block
    // Every call is recorded whether or not an answer was waiting, so four calls give four entries
    // in call order.
    ASSERT_EQ(script.Shown.size(), 4u);
    EXPECT_EQ(script.Shown[0].Text, "\"a.htm\" has changed.  Save this file?");
    EXPECT_EQ(script.Shown[0].Caption, "Warning");
    EXPECT_EQ(script.Shown[0].Buttons, mbYesNoCancel);
    // Entry 2 is the InputQuery that took the third answer; entry 3 is ShowMessage, reached with
    // the queue already empty.
    EXPECT_TRUE(script.Shown[2].Answered);
    EXPECT_FALSE(script.Shown[3].Answered);
}

// One accepted answer carries several names separated by newlines. With AllowMultiSelect set, they
// come back split into Files, in order.
TEST(DialogSeam, FileDialogsReturnScriptedNames) {
    TDialogScript script;
    script.Answer(TDialogAnswer::Accepted("/tmp/a.htm\n/tmp/b.htm"));
    TFileDialogOptions o;
    o.AllowMultiSelect = true;
    ASSERT_TRUE(OpenFileDialog(o));
    EXPECT_EQ(o.Files, (std::vector<std::string>{"/tmp/a.htm", "/tmp/b.htm"}));
    // The only answer was used by the open dialog, so the save dialog gets the cancel answer and
    // returns false.
    EXPECT_FALSE(SaveFileDialog(o));
}

// --- the real Qt dialogs, driven to their end -------------------------------------------

namespace {

// Presses the button of a real message box whose caption is Caption; records the box's title
// and text.
void PressBoxButton(QWidget* dialog, const char* caption, std::string* title = nullptr, std::string* text = nullptr) {
    // Any modal widget may arrive here. A widget that is not a message box fails the test and is
    // closed, so the blocking call under test can return instead of waiting for input.
    auto* box = qobject_cast<QMessageBox*>(dialog);
    if (!box) {
        ADD_FAILURE() << "not a message box: " << dialog->metaObject()->className();
        dialog->close();
        return;
    }
    // Title and text are read before the click, since the click ends the dialog.
    if (title) *title = FromQString(box->windowTitle());
    if (text) *text = FromQString(box->text());
    // Captions compare exactly, mnemonic ampersand included, so callers pass "&No" or "&Yes" but
    // plain "OK".
    for (QAbstractButton* b : box->buttons())
        if (b->text() == QString::fromLatin1(caption)) {
            b->click();
            return;
        }
    // No button matched: the test fails, and the box is closed so the dialog call still returns.
    ADD_FAILURE() << "the box has no button " << caption;
    box->close();
}

}  // namespace

TEST(RealDialogs, MessageBoxesGiveTheButtonPressed) {
    TRealDialogs real;
    std::string title, text;
    // The handler records the box's title and text, then presses No, which MessageDlg returns as
    // mrNo.
    WhenModal([&](QWidget* d) { PressBoxButton(d, "&No", &title, &text); });
    EXPECT_EQ(MessageDlg("\"a.htm\" has changed.  Save this file?", mtWarning, mbYesNoCancel), mrNo);
    EXPECT_EQ(title, "Warning");
    EXPECT_EQ(text, "\"a.htm\" has changed.  Save this file?");

    WhenModal([&](QWidget* d) { PressBoxButton(d, "&Yes", &title); });
    // The Windows-style MessageBox takes the title as its second argument and maps the Yes button
    // to IDYES.
    EXPECT_EQ(MessageBox("Replace?", "File I/O Error", MB_YESNOCANCEL | MB_ICONQUESTION), IDYES);
    EXPECT_EQ(title, "File I/O Error");

    WhenModal([&](QWidget* d) { PressBoxButton(d, "OK", nullptr, &text); });
    ShowMessage("File not found: /x/elements.txt");
    EXPECT_EQ(text, "File not found: /x/elements.txt");
}

TEST(RealDialogs, InputQueryReturnsTheTypedTextOnlyOnOk) {
    TRealDialogs real;
    std::string value = "old";
    WhenModal([](QWidget* d) {
        // The first line edit found in the dialog is the value field, and it must already show the
        // current value.
        auto* edit = d->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), QStringLiteral("old"));
        // UTF-8 é is typed and Return accepts the dialog; the text comes back converted to
        // single-byte form.
        edit->setText(QString::fromUtf8("caf\xC3\xA9"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_TRUE(InputQuery("Caption", "Prompt", value));
    EXPECT_EQ(value, "caf\xE9");  // Windows-1252
    // Escape cancels: InputQuery returns false and leaves the value from the earlier accepted
    // query untouched.
    WhenModal([](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); });
    EXPECT_FALSE(InputQuery("Caption", "Prompt", value));
    EXPECT_EQ(value, "caf\xE9");
}

TEST(RealDialogs, TheSaveDialogAsksBeforeReplacingAFile) {
    TTempDir dir;
    dir.Write("there.htm", "old");
    TRealDialogs real;
    // Enter on an existing name brings the dialog's own question; No keeps the dialog open.
    auto chooseExisting = [&](const char* answer) {
        // The outer handler fills in an existing name. The inner handler must be registered before
        // Return, since the overwrite question opens inside that key press and blocks until
        // answered.
        WhenModal([&, answer](QWidget* d) {
            auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(edit, nullptr);
            edit->setText(QStringLiteral("there.htm"));
            WhenModal([answer, d](QWidget* box) {
                PressBoxButton(box, answer);
                // after No the file dialog stays open: cancel it once the box has gone
                if (std::string(answer) == "&No") QTimer::singleShot(0, d, [d] { QTest::keyClick(d, Qt::Key_Escape); });
            }, d);
            QTest::keyClick(edit, Qt::Key_Return);
        });
    };
    TFileDialogOptions o;
    o.Title = "Save As";
    o.InitialDir = dir.Path();
    chooseExisting("&No");
    // After No the dialog is escaped, so nothing is chosen and the call returns false.
    EXPECT_FALSE(SaveFileDialog(o));
    chooseExisting("&Yes");
    // Yes accepts the existing name, returned as the full path inside InitialDir.
    ASSERT_TRUE(SaveFileDialog(o));
    EXPECT_EQ(o.FileName, dir.File("there.htm"));
    // OverwriteConfirmed reports that the dialog itself already asked about replacing the file.
    EXPECT_TRUE(o.OverwriteConfirmed);
    EXPECT_EQ(dir.Read("there.htm"), "old");  // the dialog only chooses
}

TEST(RealDialogs, FolderAndColourChoices) {
    TTempDir dir;
    TRealDialogs real;
    WhenModal([&](QWidget* d) {
        auto* fd = qobject_cast<QFileDialog*>(d);
        ASSERT_NE(fd, nullptr);
        fd->setDirectory(PathToQ(dir.Path()));
        // accept is invoked through the meta-object by slot name, choosing the directory just set
        // without clicking any button.
        QMetaObject::invokeMethod(fd, "accept");
    });
    std::string folder = "/";
    ASSERT_TRUE(SelectDirectory("Working Directory", folder));
    // Adding the delimiter before comparing makes the check hold whether or not SelectDirectory
    // returns the folder with a trailing one.
    EXPECT_EQ(IncludeTrailingPathDelimiter(folder), dir.Path());

    WhenModal([](QWidget* d) {
        auto* cd = qobject_cast<QColorDialog*>(d);
        ASSERT_NE(cd, nullptr);
        // QColor takes red 0x11, green 0x22 and blue 0x33. TColor keeps red in the low byte and
        // blue in the high byte, so the result is 0x332211.
        cd->setCurrentColor(QColor(0x11, 0x22, 0x33));
        QTest::keyClick(cd, Qt::Key_Return);
    });
    TColor color = 0;
    std::vector<std::string> custom = {"ColorA=0000FF"};
    ASSERT_TRUE(ColorDialog(color, custom));
    EXPECT_EQ(color, TColor(0x332211));  // blue-green-red
    // The custom colour list comes back with 16 entries, and the existing first entry is
    // unchanged.
    ASSERT_EQ(custom.size(), 16u);
    EXPECT_EQ(custom[0], "ColorA=0000FF");
}

TEST(Application, AnExceptionInAnEventHandlerIsShownAndTheLoopGoesOn) {
    TDialogScript script;
    TMessageTarget target;
    int handled = 0;
    // WM_USER+1 throws an Exception, WM_USER+2 an EAbort, and WM_USER+3 returns normally. All
    // three must be handled for the wait to end, which proves the loop continued past both throws.
    target.OnMessage = [&](TMessage& m) {
        ++handled;
        if (m.Msg == WM_USER + 1) throw Exception("Something went wrong");
        if (m.Msg == WM_USER + 2) throw EAbort();
    };
    target.Post(WM_USER + 1);
    target.Post(WM_USER + 2);
    target.Post(WM_USER + 3);
    // WaitUntil polls for up to five seconds; a timeout means delivery stopped after a throw.
    ASSERT_TRUE(WaitUntil([&] { return handled == 3; }, std::chrono::seconds(5)));
    ASSERT_EQ(script.Shown.size(), 1u);  // the abort is silent
    // The shown text is the exception message with a full stop added, and the box is an error box.
    EXPECT_EQ(script.Shown[0].Text, "Something went wrong.");
    EXPECT_EQ(script.Shown[0].Type, mtError);
}

TEST(Messages, PostedMessagesArriveInOrderAfterTheCaller) {
    TMessageTarget target;
    std::vector<uint32_t> got;
    // Each entry adds WParam to the message number, so one value checks both the order and the
    // parameter.
    target.OnMessage = [&](TMessage& m) { got.push_back(m.Msg + static_cast<uint32_t>(m.WParam)); };
    target.Post(WM_SHOWTIP, 1);
    target.Post(WM_EDITOR_STATUS, 2);
    // Posting never delivers during the Post call itself.
    EXPECT_TRUE(got.empty());
    // Send delivers at once, ahead of the two earlier posts, and with this handler it returns 0.
    EXPECT_EQ(target.Send(WM_PROGRESS, 0), 0);
    ASSERT_EQ(got.size(), 1u);
    // Running the event loop then delivers the posts in posting order.
    QCoreApplication::processEvents();
    EXPECT_EQ(got, (std::vector<uint32_t>{WM_PROGRESS, WM_SHOWTIP + 1, WM_EDITOR_STATUS + 2}));
}

// A message posted to a target that is deleted before the event loop runs is dropped, so
// OnMessage, which captures a local, is never called.
TEST(Messages, ATargetDeletedFirstNeverSeesItsPostedMessage) {
    bool seen = false;
    auto* target = new TMessageTarget;
    target->OnMessage = [&](TMessage&) { seen = true; };
    target->Post(WM_USER);
    delete target;
    QCoreApplication::processEvents();
    EXPECT_FALSE(seen);
}
