// The insert-image dialog: the SRC rule on this system's paths, the attribute order, reading a
// tag to edit, sizes from browsed pictures, and the history file.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <unistd.h>

#include "AppFixture.h"
#include "app/Testbox.h"
#include "engine/Setup.h"
#include "platform/ImageCodecs.h"

namespace {

// Each test gets a fresh config and a temporary working folder, so the history file IMAGES.HIS is
// created there. The constructor body runs after every member is built, so work.Path() is ready.
// The destructor body runs before the members are destroyed, so the working folder is pointed back
// at the system temp folder before this one goes away.
struct ImageBox : ::testing::Test {
    ImageBox() { Setup::SetWorkingDir(work.Path()); }
    ~ImageBox() override { Setup::SetWorkingDir(QDir::tempPath().toStdString()); }
    std::string Text(QLineEdit* e) { return e->text().toStdString(); }
    TFreshConfig cfg;
    TTempDir work;
    TDialogScript script;
};

// Builds just enough of a GIF header for the size reader: the signature, then width and height as
// two bytes each, low byte first. For example, 320 gives 0x40 then 0x01. Only values up to 65535
// survive, since only eight bits of v >> 8 fit the char.
std::string Gif(unsigned w, unsigned h) {
    std::string s = "GIF89a";
    for (unsigned v : {w, h}) {
        s.push_back(static_cast<char>(v & 0xFF));
        s.push_back(static_cast<char>(v >> 8));
    }
    return s + std::string("\x80\x00\x00", 3);
}

}  // namespace

TEST(ImageSrc, LocalFilesFollowTheBoxesAndUrlsStayAsTyped) {
    // None passes both flags as false, and no case sets both flags at once.
    enum { None, Relative, Include };
    struct Case { const char* typed; int mode; const char* src; };
    const Case cases[] = {
        {"/home/ann/web/img/logo.gif", None, "logo.gif"},
        {"/home/ann/web/img/logo.gif", Relative, "/home/ann/web/img/logo.gif"},
        {"/home/ann/web/img/logo.gif", Include, "file:///home/ann/web/img/logo.gif"},
        {"/home/ann/my pics/a:b.gif", Include, "file:///home/ann/my%20pics/a:b.gif"},
        {"/home/ann/a:b.gif", Relative, "/home/ann/a:b.gif"},  // no drive letter: the colon stays
        {"images\\logo.gif", Relative, "images/logo.gif"},
        {"images/logo.gif", None, "logo.gif"},
        {"C:\\WEB\\IMAGES\\LOGO.GIF", None, "LOGO.GIF"},
        {"C:\\WEB\\IMAGES\\LOGO.GIF", Relative, "C|/WEB/IMAGES/LOGO.GIF"},
        {"C:\\WEB\\IMAGES\\LOGO.GIF", Include, "file:///C|/WEB/IMAGES/LOGO.GIF"},
        {"http://example.com/img/a.gif", None, "http://example.com/img/a.gif"},
        {"http://example.com/img/a.gif", Include, "http://example.com/img/a.gif"},
        {"ftp://example.com/a.gif", Relative, "ftp://example.com/a.gif"},
        {"img/x://y.gif", None, "y.gif"},  // "://" after a folder is no scheme
    };
    // The typed text and mode number are printed with a failure so the failing row can be found.
    for (const Case& c : cases)
        EXPECT_EQ(ImageSrcValue(c.typed, c.mode == Include, c.mode == Relative), c.src) << c.typed << " mode " << c.mode;
}

// Tag writes the attributes in one fixed order, whatever order the fields were filled in: SRC ALT
// ALIGN WIDTH HEIGHT BORDER VSPACE HSPACE USEMAP ISMAP. Empty fields are left out, and the map
// name gets a leading '#'.
TEST_F(ImageBox, TheTagFollowsEveryFieldInTheFixedAttributeOrder) {
    TInsertImageBox box;
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Inline Image"));
    box.SrcEdit()->setText(QStringLiteral("/srv/site/a.gif"));
    // The relative-path box starts unchecked, so SRC is cut to the file name.
    EXPECT_EQ(box.Tag(), "<IMG SRC=\"a.gif\">");
    box.IsMapCheck()->setChecked(true);
    box.UseMapCombo()->setEditText(QStringLiteral("m"));
    box.WidthEdit()->setText(QStringLiteral("10"));
    box.AlignCombo()->setEditText(QStringLiteral("left"));
    box.AltEdit()->setText(QStringLiteral("A logo"));
    EXPECT_EQ(box.Tag(), "<IMG SRC=\"a.gif\" ALT=\"A logo\" ALIGN=\"left\" WIDTH=\"10\" USEMAP=\"#m\" ISMAP>");
    // Checking the relative-path box makes SRC the full typed path, as in the Relative rows above.
    box.RelativePathCheck()->setChecked(true);
    box.HSpaceEdit()->setText(QStringLiteral("2"));
    box.VSpaceEdit()->setText(QStringLiteral("3"));
    // A border of "0" is still written: only an empty field is dropped.
    box.BorderEdit()->setText(QStringLiteral("0"));
    box.HeightEdit()->setText(QStringLiteral("4"));
    EXPECT_EQ(box.Tag(), "<IMG SRC=\"/srv/site/a.gif\" ALT=\"A logo\" ALIGN=\"left\" WIDTH=\"10\" HEIGHT=\"4\" "
                         "BORDER=\"0\" VSPACE=\"3\" HSPACE=\"2\" USEMAP=\"#m\" ISMAP>");
    // The client-side map box is open exactly while the server-map box is checked.
    EXPECT_TRUE(box.UseMapCombo()->isEnabled());
    box.IsMapCheck()->setChecked(false);
    EXPECT_FALSE(box.UseMapCombo()->isEnabled());
}

// FormShow reads TagText's lowercase attributes into the fields and strips the '#' from the map
// name. Because the source has a folder, it checks the relative-path box, so Tag gives back
// "pics/a.gif" rather than "a.gif".
TEST_F(ImageBox, ATagToEditFillsTheFieldsAndKeepsItsPath) {
    TInsertImageBox box;
    box.TagText = "<img src=\"pics/a.gif\" usemap=\"#nav\" alt=\"A b\" border=\"0\" align=\"right\">";
    box.FormShow();
    EXPECT_EQ(Text(box.SrcEdit()), "pics/a.gif");
    EXPECT_EQ(box.UseMapCombo()->currentText().toStdString(), "nav");
    EXPECT_TRUE(box.RelativePathCheck()->isChecked());
    EXPECT_EQ(box.Tag(), "<IMG SRC=\"pics/a.gif\" ALT=\"A b\" ALIGN=\"right\" BORDER=\"0\" USEMAP=\"#nav\">");
}

// A fresh box is used for each file. Width and height are filled only for a .gif or .jpg whose
// header reads fully with nonzero sizes. Browsing also stores the picked file's folder in
// Setup::ImageDir.
TEST_F(ImageBox, BrowseFillsTheSizeOfGifAndJpgOnly) {
    work.Write("a.gif", Gif(320, 200));
    // Real JPEG bytes, encoded from a 7 by 3 bitmap.
    work.Write("b.jpg", EncodeJPEG(TBitmap(7, 3, pf24bit)));
    // The bytes form a valid GIF header under a .png name, yet the size fields stay empty.
    work.Write("c.png", Gif(5, 5));
    work.Write("short.gif", "GIF8");
    work.Write("zero.gif", Gif(0, 9));
    struct Case { const char* file; const char* width; const char* height; };
    const Case cases[] = {
        {"a.gif", "320", "200"}, {"b.jpg", "7", "3"}, {"c.png", "", ""}, {"short.gif", "", ""}, {"zero.gif", "", ""},
    };
    for (const Case& c : cases) {
        TInsertImageBox box;
        // Queues an accepted answer carrying this path for the next file dialog the box opens.
        script.Answer(TDialogAnswer::Accepted(work.File(c.file)));
        box.BrowseButtonClick();
        EXPECT_EQ(Text(box.SrcEdit()), work.File(c.file));
        EXPECT_EQ(Text(box.WidthEdit()), c.width) << c.file;
        EXPECT_EQ(Text(box.HeightEdit()), c.height) << c.file;
        EXPECT_EQ(Setup::ImageDir, work.Path());
    }
    // A cancelled browse changes nothing.
    TInsertImageBox box;
    box.SrcEdit()->setText(QStringLiteral("kept.gif"));
    box.BrowseButtonClick();
    EXPECT_EQ(Text(box.SrcEdit()), "kept.gif");
    // The browse still showed an open dialog; only its result was discarded.
    EXPECT_EQ(script.Shown.back().Kind, "Open");
}

TEST_F(ImageBox, TheHistoryKeepsEachTagOnceComparedExactlyAndIsReplacedWhole) {
    {
        // Opening the box tries to load IMAGES.HIS from the working folder. Here the file is
        // missing, so the first dialog shown is the cannot-open message.
        TInsertImageBox box;  // no history yet: the box says so and the list is empty
        ASSERT_FALSE(script.Shown.empty());
        EXPECT_EQ(script.Shown[0].Kind, "MessageDlg");
        EXPECT_NE(script.Shown[0].Text.find("Cannot open file " + work.File("IMAGES.HIS")), std::string::npos);
        EXPECT_EQ(box.TagCombo()->count(), 0);
        box.SrcEdit()->setText(QStringLiteral("a.gif"));
        // OK on an accepted box appends the tag to IMAGES.HIS, creating the file.
        box.OkButtonClick();
        EXPECT_EQ(box.result(), QDialog::Accepted);
    }
    const size_t boxesSoFar = script.Shown.size();
    // The repeated "a.gif" is dropped, while "A.GIF" is kept because tags are compared case by
    // case.
    for (const char* src : {"a.gif", "A.GIF", "a.gif"}) {
        TInsertImageBox box;
        box.SrcEdit()->setText(QString::fromLatin1(src));
        box.OkButtonClick();
    }
    // The file now exists, so none of these boxes showed a message.
    EXPECT_EQ(script.Shown.size(), boxesSoFar);
    // Tags are stored one per line, ending in CRLF, in the order they were first used.
    EXPECT_EQ(work.Read("IMAGES.HIS"), "<IMG SRC=\"a.gif\">\r\n<IMG SRC=\"A.GIF\">\r\n");
    TInsertImageBox box;
    ASSERT_EQ(box.TagCombo()->count(), 2);
    EXPECT_EQ(box.TagCombo()->itemText(1), QStringLiteral("<IMG SRC=\"A.GIF\">"));
    // Loading the history fills only the list, not the source field.
    EXPECT_EQ(box.Tag(), "");  // the list is offered, not taken

    // The file is replaced by a new one, never rewritten in place: a second name of the old
    // file keeps the old text.
    ASSERT_EQ(::link(work.File("IMAGES.HIS").c_str(), work.File("old.his").c_str()), 0);
    box.SrcEdit()->setText(QStringLiteral("b.gif"));
    box.OkButtonClick();
    EXPECT_EQ(work.Read("old.his"), "<IMG SRC=\"a.gif\">\r\n<IMG SRC=\"A.GIF\">\r\n");
    EXPECT_EQ(work.Read("IMAGES.HIS"), "<IMG SRC=\"a.gif\">\r\n<IMG SRC=\"A.GIF\">\r\n<IMG SRC=\"b.gif\">\r\n");
}
