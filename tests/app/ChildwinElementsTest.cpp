// The element dialog commands: an edited tag keeps what its dialog does not show; document
// properties, the image map and the designers through their entries.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "MarkupFixture.h"
#include "app/AuthoringTools.h"

namespace {

// Looks a child up by object name. A missing one fails the test, naming it, and the function still
// returns null.
template <class W>
W* Child(QWidget* dialog, const char* name) {
    W* w = dialog->findChild<W*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Runs the command while the real dialog it opens is answered by Act (which then clicks OK).
void WithDialog(TMDIChild* doc, const char* command, std::function<void(QWidget*)> act) {
    // Real dialogs are used while this object lives.
    TRealDialogs real;
    bool seen = false;
    // WhenModal hands the modal dialog to the callback. OK is clicked only after act, so act's
    // changes are what the command reads.
    WhenModal([&](QWidget* d) {
        seen = true;
        act(d);
        Child<QPushButton>(d, "OKBtn")->click();
    });
    Markup::Run(doc, command);
    // seen proves the command actually opened a dialog.
    EXPECT_TRUE(seen) << command;
}

}  // namespace

TEST_F(Markup, HorizontalRuleThroughTheRealDialog) {
    // Edited without changes: the same tag, its ID where it was.
    TMDIChild* doc = NewDocument("a<HR ID=\"top\" SIZE=3 WIDTH=50%>b");
    // Columns 2 to 32 cover the 30-character tag, from its '<' at column 2 up to just after '>'.
    Select(doc, 1, 2, 1, 32);
    WithDialog(doc, "HRwithOptions1", [](QWidget* d) {
        EXPECT_EQ(Child<QLineEdit>(d, "SizeEdit")->text(), QStringLiteral("3"));
        EXPECT_EQ(Child<QLineEdit>(d, "WidthEdit")->text(), QStringLiteral("50%"));
    });
    // Unchanged dialog fields give back the same text, ID included, though the dialog does not
    // show it.
    EXPECT_EQ(Line(doc), "a<HR ID=\"top\" SIZE=3 WIDTH=50%>b");
    EXPECT_EQ(form->LastMarkupItem, "HRwithOptions1");

    // A new rule: SIZE and WIDTH without quotes.
    doc = NewDocument();
    WithDialog(doc, "HRwithOptions1", [](QWidget* d) {
        // Index -1 leaves no alignment chosen, so no ALIGN attribute is written.
        Child<QComboBox>(d, "AlignCombo")->setCurrentIndex(-1);
        Child<QLineEdit>(d, "SizeEdit")->setText(QStringLiteral("3"));
        Child<QLineEdit>(d, "WidthEdit")->setText(QStringLiteral("50%"));
    });
    EXPECT_EQ(Line(doc), "<HR SIZE=3 WIDTH=50%>");
}

TEST_F(Markup, FontThroughTheRealDialog) {
    TMDIChild* doc = NewDocument("<FONT SIZE=\"-2\" COLOR=\"red\">x");
    // Columns 1 to 29 cover the 28-character FONT tag exactly.
    Select(doc, 1, 1, 1, 29);
    WithDialog(doc, "FontSize1", [](QWidget*) {});
    EXPECT_EQ(Line(doc), "<FONT SIZE=\"-2\" COLOR=\"red\">x");  // no end tag when editing

    doc = NewDocument("word");
    Select(doc, 1, 1, 1, 5);
    // With Absolute unchecked, size 2 is written as relative "+2", and the selected word is
    // wrapped in the tag and its end tag.
    WithDialog(doc, "FontSize1", [](QWidget* d) {
        Child<QCheckBox>(d, "AbsoluteCheck")->setChecked(false);
        Child<QSpinBox>(d, "SizeEdit")->setValue(2);
    });
    EXPECT_EQ(Line(doc), "<FONT SIZE=\"+2\">word</FONT>");
}

TEST_F(Markup, VideoWithAnInfiniteLoopKeepsThePicturesOwnAttributes) {
    TMDIChild* doc = NewDocument("<IMG SRC=\"still.gif\" DYNSRC=\"v.avi\" LOOP=2 LOOPDELAY=3>");
    // Columns 1 to 56 cover the 55-character IMG tag.
    Select(doc, 1, 1, 1, 56);
    WithDialog(doc, "Video1", [](QWidget* d) {
        EXPECT_EQ(Child<QLineEdit>(d, "VideoEdit")->text(), QStringLiteral("v.avi"));
        Child<QCheckBox>(d, "InfiniteCheckBox")->setChecked(true);
    });
    // SRC and DYNSRC stay. LOOP becomes "infinite" and LOOPDELAY is dropped.
    EXPECT_EQ(Line(doc), "<IMG SRC=\"still.gif\" DYNSRC=\"v.avi\" LOOP=\"infinite\">");
}

TEST_F(Markup, DocumentPropertiesRewriteTheHeadAndRepairThePage) {
    TDocumentProperties seen;
    // The hook records what the command read from the page and returns new values. A true result
    // means the values are applied.
    AuthoringTools().EditDocumentProperties = [&seen](QWidget*, const TDocumentProperties& in, TDocumentProperties& out) {
        seen = in;
        out = in;
        out.DocType = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\">";
        out.Title = "New";
        out.Author = "Me";
        out.BodyTag = "<BODY BGCOLOR=\"#ffff00\">";
        return true;
    };
    TMDIChild* doc = NewDocument(
        "<HTML>\n<HEAD>\n<TITLE>Old</TITLE>\n</HEAD>\n<BODY CLASS=\"main\" ONLOAD=\"go()\" BGCOLOR=\"#ffffff\">\ntext");
    Run(doc, "DocumentProperties1");
    EXPECT_FALSE(seen.Frameset);
    // Head is the text from <HEAD> through </HEAD>, and BodyTag is the whole start tag.
    EXPECT_EQ(seen.Head, "<HEAD>\n<TITLE>Old</TITLE>\n</HEAD>");
    EXPECT_EQ(seen.BodyTag, "<BODY CLASS=\"main\" ONLOAD=\"go()\" BGCOLOR=\"#ffffff\">");
    // The doctype goes before <HTML> and the title is replaced. Generator and Author META lines
    // are added, and BODY keeps CLASS and ONLOAD but takes the new BGCOLOR. </BODY> and </HTML>
    // are added at the end.
    EXPECT_EQ(Text(doc),
              "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\">\n<HTML>\n<HEAD>\n<TITLE>New</TITLE>\n"
              "<META NAME=\"Generator\" CONTENT=\"Velmora Pro 3.0\">\n<META NAME=\"Author\" CONTENT=\"Me\">\n</HEAD>\n"
              "<BODY CLASS=\"main\" ONLOAD=\"go()\" BGCOLOR=\"#ffff00\">\ntext\n</BODY>\n\n</HTML>\n");
    // Paragraph 9 is the "text" line, the first after the BODY tag.
    EXPECT_EQ(doc->Editor->Caret().Para, 9);  // after the BODY tag

    // A second run finds every part and changes nothing more.
    Run(doc, "DocumentProperties1");
    EXPECT_EQ(Text(doc),
              "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\">\n<HTML>\n<HEAD>\n<TITLE>New</TITLE>\n"
              "<META NAME=\"Generator\" CONTENT=\"Velmora Pro 3.0\">\n<META NAME=\"Author\" CONTENT=\"Me\">\n</HEAD>\n"
              "<BODY CLASS=\"main\" ONLOAD=\"go()\" BGCOLOR=\"#ffff00\">\ntext\n</BODY>\n\n</HTML>\n");
    // The hooks are reset to empty, so no later test runs this one.
    AuthoringTools() = TAuthoringTools{};
}

TEST_F(Markup, TheImageMapReplacesTheWholeElementAndKeepsWhatTheEditorCannotRead) {
    TImageMapRequest request;
    // The hook gets the map and its picture and gives back the lines that replace the map.
    AuthoringTools().EditImageMap = [&request](QWidget*, const TImageMapRequest& r, std::vector<std::string>& lines) {
        request = r;
        lines = {"<MAP NAME=\"nav\">", "<AREA SHAPE=\"RECT\" COORDS=\"0,0,4,4\" HREF=\"r.htm\">", "</MAP>"};
        return true;
    };
    TMDIChild* doc = NewDocument(
        "<IMG SRC=\"pics/nav.gif\" USEMAP=\"#nav\">\n<MAP NAME=\"nav\">\n<AREA SHAPE=\"circle\" COORDS=\"10,20,5\" HREF=\"a.htm\">\n"
        "<AREA SHAPE=\"poly\" COORDS=\"1,1,5,5,1,9\" HREF=\"p.htm\">\n</MAP>after");
    Select(doc, 2, 1, 2, 17);
    Run(doc, "MapEditor1");
    EXPECT_EQ(request.MapName, "nav");
    // The picture is found through the IMG whose USEMAP names this map, resolved against the
    // document's folder.
    EXPECT_EQ(request.PictureFile, work.File("pics/nav.gif"));
    // Only the circle area is read: its centre is 10,20 and R is the third coordinate, 5. The poly
    // area is kept after the new lines.
    ASSERT_EQ(request.Areas.size(), 1u);
    EXPECT_TRUE(request.Areas[0].Circle);
    EXPECT_EQ(request.Areas[0].R, 5);
    EXPECT_EQ(request.Areas[0].Url, "a.htm");
    // Text that followed </MAP> on its line moves to a line of its own.
    EXPECT_EQ(Text(doc),
              "<IMG SRC=\"pics/nav.gif\" USEMAP=\"#nav\">\n<MAP NAME=\"nav\">\n"
              "<AREA SHAPE=\"RECT\" COORDS=\"0,0,4,4\" HREF=\"r.htm\">\n"
              "<AREA SHAPE=\"poly\" COORDS=\"1,1,5,5,1,9\" HREF=\"p.htm\">\n</MAP>\nafter\n");

    struct Case { const char* text; const char* message; };
    // A map with no end tag, or one whose MAP tags do not pair up, shows one message and leaves
    // the text as it was.
    const Case cases[] = {
        {"<MAP NAME=\"a\">x", "Cannot Find a </MAP> tag for this map"},
        {"<MAP NAME=\"a\"><MAP NAME=\"b\"></MAP>", "<MAP> and  </MAP> tags for this map do not match up"},
    };
    for (const Case& c : cases) {
        doc = NewDocument(c.text);
        Select(doc, 1, 1, 1, 15);
        script.Shown.clear();
        Run(doc, "MapEditor1");
        ASSERT_EQ(script.Shown.size(), 1u) << c.text;
        EXPECT_EQ(script.Shown[0].Text, c.message);
        EXPECT_EQ(Line(doc), c.text);
        doc->SetModified(false);
    }
    AuthoringTools() = TAuthoringTools{};
}

TEST_F(Markup, TheDesignersAreReachedFromTheDocumentAndTheMainWindow) {
    TMDIChild* doc = NewDocument("<TABLE>");
    // Without a DesignTable hook, both table designer items are disabled.
    EXPECT_FALSE(doc->Item(QStringLiteral("TableWiz1"))->isEnabled());  // no designer: disabled
    form->UpdateMenuItems();
    EXPECT_FALSE(form->Item(QStringLiteral("TableDesigner1"))->isEnabled());
    doc->SetModified(false);

    std::string given;
    // With the hooks set, a double click on a table passes the whole element and puts the hook's
    // result in its place.
    AuthoringTools().DesignTable = [&given](QWidget*, const std::string& table, std::string& result) {
        given = table;
        result = "<TABLE BORDER=1>\n</TABLE>";
        return true;
    };
    AuthoringTools().DesignForm = [](QWidget*, std::vector<std::string>& lines) {
        lines = {"<FORM>", "</FORM>"};
        return true;
    };
    form->SetupManager()->SetNoAutoSelect(false);
    doc = NewDocument("a\n<TABLE>\n<TR><TD>x</TD></TR>\n</TABLE>\nz");
    Select(doc, 2, 3, 2, 3);
    bool Default = true;
    doc->EditorEdDblClk(Default);  // a double click on the table
    // The table reaches the hook with CRLF line breaks.
    EXPECT_EQ(given, "<TABLE>\r\n<TR><TD>x</TD></TR>\r\n</TABLE>");
    EXPECT_EQ(Text(doc), "a\n<TABLE BORDER=1>\n</TABLE>\nz\n");

    form->UpdateMenuItems();
    ASSERT_TRUE(form->Item(QStringLiteral("FormDesigner1"))->isEnabled());
    Select(doc, 4, 1, 4, 1);
    form->Item(QStringLiteral("FormDesigner1"))->trigger();
    EXPECT_EQ(Text(doc), "a\n<TABLE BORDER=1>\n</TABLE>\n<FORM>\n</FORM>\nz\n");
    // The hooks are reset to empty for later tests.
    AuthoringTools() = TAuthoringTools{};
}
