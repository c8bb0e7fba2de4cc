// The document window's context menu, the attribute menus, choosing an element to select, the
// intelligent tag insert, and files dropped from the file list.

#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

#include "MarkupFixture.h"
#include "app/AuthoringTools.h"
#include "app/hlpchild.h"
#include "engine/attrtab.h"

namespace {

// The attribute table of the program's data while it lives; the empty one of the fixture after.
struct TRealAttributes {
    // Loads the attribute table from the program's data folder. The destructor reloads the empty
    // fixture file, so other tests see no attributes.
    explicit TRealAttributes(std::string empty) : Empty(std::move(empty)) {
        EXPECT_TRUE(LoadAttributeTable(SourceDir() + "/data/attributes.txt"));
    }
    ~TRealAttributes() { LoadAttributeTable(Empty); }
    std::string Empty;
};

// Only visible actions are listed, with separators as "-".
std::vector<std::string> Captions(QMenu* menu) {
    std::vector<std::string> out;
    for (QAction* a : menu->actions())
        if (a->isVisible()) out.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    return out;
}

// The point of a text cell in the editor's viewport.
QPoint Cell(TMDIChild* doc, int line, int col) {
    // Gives the viewport point of a 1-based line and column: column 1 sits at the left margin, and
    // the +1 puts the point just inside the line's top.
    return QPoint(doc->Editor->LeftMargin() + (col - 1) * doc->Editor->CharWidth(),
                  (line - 1) * doc->Editor->LineHeight() + 1);
}

QAction* Find(QMenu* menu, const char* text) {
    // Matches text exactly among the menu's top-level actions; returns null when nothing matches.
    for (QAction* a : menu->actions())
        if (a->text() == QLatin1String(text)) return a;
    return nullptr;
}

}  // namespace

TEST_F(Markup, TheContextMenuIsBuiltFromTheSettingsAtEveryRightClick) {
    TMDIChild* doc = NewDocument("x <A HREF=\"index.htm\" TARGET=\"_top\">y</A>");
    TRegIniFile& ini = form->SetupManager()->IniFile();
    // Custom items are read by key 0, 1, 2 and so on until a value is empty. Key 3 is missing, so
    // key 4 is never read.
    ini.WriteString("CustomMenuItems", "0", "preferences1");  // the main window's item, any case
    ini.WriteString("CustomMenuItems", "1", "Nothing1");      // finds nothing: left out
    ini.WriteString("CustomMenuItems", "2", "Bold1");         // this window's item
    ini.WriteString("CustomMenuItems", "4", "Italic1");       // after the first empty value: not read
    Select(doc, 1, 1, 1, 1);  // the view shows the line's start
    // A left press at column 6, the H of HREF, records the popup column and builds the menu for
    // that tag.
    doc->FormMouseDown(Cell(doc, 1, 6));  // the caret goes into the tag
    QMenu* popup = doc->TagPopup;
    ASSERT_NE(popup, nullptr);
    // The first two captions are the custom items; a name matching no action leaves no entry.
    // "Edit <A ..." is the item for the tag under the caret.
    EXPECT_EQ(Captions(popup),
              (std::vector<std::string>{"Preferences", "&Bold", "Add Attribute...\tCtrl+A", "Add Style Class...", "-",
                                        "Edit <A HREF=\"index.htm\"  ...", "-", "Open File at Cursor\tCtrl+Enter",
                                        "Edit Menu...", "-", "Auto-select HTML tags", "Help Topic Search..."}));
    popup->hide();
    EXPECT_EQ(doc->PopupCol, 6);
    // A custom item runs its command.
    popup->actions()[1]->trigger();
    // Bold inserts an empty <B></B> pair at column 6, before HREF.
    EXPECT_EQ(Line(doc), "x <A <B></B>HREF=\"index.htm\" TARGET=\"_top\">y</A>");

    // Without automatic selection the edit item stays hidden; the item toggles the setting.
    QAction* autoSelect = doc->AutoSelectItem;
    EXPECT_TRUE(autoSelect->isChecked());
    // The auto-select item turns off the tag-editor menus. The next menu hides the tag item and
    // shows the toggle unchecked.
    autoSelect->trigger();
    EXPECT_FALSE(form->SetupManager()->ShowTagEditorMenus());
    doc->FormMouseDown(Cell(doc, 1, 6));
    doc->TagPopup->hide();
    EXPECT_FALSE(doc->DynamicItem->isVisible());
    EXPECT_FALSE(doc->AutoSelectItem->isChecked());
    EXPECT_FALSE(doc->TagPopup->findChild<QAction*>(QStringLiteral("EditMenu1"))->isEnabled());
}

TEST_F(Markup, EditMenuRebuildsTheContextMenuWhenItsEditorSaysSo) {
    TMDIChild* doc = NewDocument("x");
    int runs = 0;
    // The hook counts its runs and writes a new custom item. Returning true makes the command
    // rebuild the menu, so Italic becomes the first entry.
    AuthoringTools().EditCustomMenuItems = [&](QWidget*) {
        ++runs;
        form->SetupManager()->IniFile().WriteString("CustomMenuItems", "0", "Italic1");
        return true;
    };
    doc->BuildTagPopup();
    QAction* edit = doc->TagPopup->findChild<QAction*>(QStringLiteral("EditMenu1"));
    ASSERT_TRUE(edit->isEnabled());
    edit->trigger();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(doc->TagPopup->actions()[0]->text(), QStringLiteral("&Italic"));
    AuthoringTools() = TAuthoringTools{};
}

TEST_F(Markup, TheAttributeMenusSetAValueOrOpenAnEmptyOne) {
    const TRealAttributes table(program.Path() + "attributes.txt");
    TMDIChild* doc = NewDocument("a <P CLASS=x>b");
    // Column 10 is inside "<P CLASS=x>".
    Select(doc, 1, 10, 1, 10);
    Run(doc, "Attributes1");
    QMenu* menu = doc->AttributesMenu;
    ASSERT_NE(menu, nullptr);
    menu->hide();
    // ALIGN has values in the real table, so it gets a submenu. Choosing "center" adds the
    // attribute before the tag's '>'.
    QAction* align = Find(menu, "ALIGN");
    ASSERT_NE(align, nullptr);
    ASSERT_NE(align->menu(), nullptr);
    QAction* center = Find(align->menu(), "center");
    ASSERT_NE(center, nullptr);
    center->trigger();
    EXPECT_EQ(Line(doc), "a <P CLASS=x ALIGN=\"center\">b");
    EXPECT_EQ(form->LastMarkupItem, "Attributes1");

    // An attribute without values: added empty, the caret between its quotes.
    Select(doc, 1, 5, 1, 5);
    Run(doc, "Attributes1");
    doc->AttributesMenu->hide();
    QAction* title = Find(doc->AttributesMenu, "TITLE");
    ASSERT_NE(title, nullptr);
    // TITLE has no values, so it is a plain action with no submenu.
    ASSERT_EQ(title->menu(), nullptr);
    title->trigger();
    EXPECT_EQ(Line(doc), "a <P CLASS=x ALIGN=\"center\" TITLE=\"\">b");
    // 'a <P CLASS=x ALIGN="center" TITLE="' is 35 characters, so caret 36 sits between the new
    // quotes.
    EXPECT_EQ(doc->Editor->CaretPos(), 36);

    // End tags and comments have no attributes.
    doc = NewDocument("</P> <!-- c -->");
    Select(doc, 1, 3, 1, 3);
    Run(doc, "Attributes1");
    // No menu is made for an end tag or a comment.
    EXPECT_EQ(doc->AttributesMenu, nullptr);
}

TEST_F(Markup, OpenFileAtCursorFallsBackToTheDocumentsFolder) {
    work.Write("page.htm", "see index.htm here\r\n");
    work.Write("index.htm", "<P>index</P>\r\n");
    form->OpenDocument(work.File("page.htm"), false);
    TMDIChild* doc = form->ActiveDocumentWindow();
    ASSERT_NE(doc, nullptr);
    // Column 8 is inside "index.htm" in "see index.htm here".
    doc->FormMouseDown(Cell(doc, 1, 8));
    doc->TagPopup->hide();
    ASSERT_EQ(doc->PopupLine, 1);
    ASSERT_EQ(doc->PopupCol, 8);
    // The word under the recorded popup position is opened from the document's own folder.
    doc->TagPopup->findChild<QAction*>(QStringLiteral("OpenFileatCursor1"))->trigger();
    TMDIChild* opened = form->ActiveDocumentWindow();
    ASSERT_NE(opened, doc);
    EXPECT_EQ(opened->FileName(), work.File("index.htm"));
    EXPECT_EQ(Line(opened), "<P>index</P>");
}

TEST_F(Markup, HelpTopicSearchListsTheHelpPagesOfTheWord) {
    // The help page is written into the program folder's help directory.
    program.Write("help/tables.htm", "<TITLE>Tables</TITLE>About TABLE tags\r\n");
    TMDIChild* doc = NewDocument("a TABLE b");
    // Column 4 is inside the word TABLE.
    Select(doc, 1, 4, 1, 4);
    doc->TagPopup->findChild<QAction*>(QStringLiteral("HelpTopicSearch1"))->trigger();
    THelpChild* help = nullptr;
    for (QMdiSubWindow* sub : form->MDIClient()->subWindowList())
        if (auto* h = qobject_cast<THelpChild*>(sub->widget())) help = h;
    ASSERT_NE(help, nullptr);
    // The search results go to one temporary page that lists the matching help file.
    ASSERT_EQ(help->TempFiles.Count(), 1);
    const std::string page = ReadFileBytes(help->TempFiles[0]);
    EXPECT_NE(page.find("Search Results for: <I>TABLE</I>"), std::string::npos);
    EXPECT_NE(page.find("tables.htm"), std::string::npos);
}

TEST_F(Markup, SelectTagChoosesAnElementThroughTheRealDialog) {
    TMDIChild* doc = NewDocument("<B>one</B> <P>two <B>three</B></P> <PRE>x</PRE><P>four</P>");
    // Column 12 is the '<' of "<P>", after the first B element.
    Select(doc, 1, 12, 1, 12);
    std::vector<std::string> offered;
    {
        TRealDialogs real;
        WhenModal([&offered](QWidget* dialog) {
            auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("ComboBox1"));
            for (int i = 0; i < combo->count(); ++i) offered.push_back(combo->itemText(i).toStdString());
            combo->setCurrentText(QStringLiteral("B"));
            dialog->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
        });
        Run(doc, "SelectTag2");
    }
    // Each element name is offered once, in the order it first appears.
    EXPECT_EQ(offered, (std::vector<std::string>{"B", "P", "PRE"}));
    // Choosing B selects the B element after the caret, not the one before it.
    EXPECT_EQ(doc->Editor->SelectedText(), "<B>three</B>");
    // "<P" of "<PRE>" is no start tag of P.
    doc = NewDocument("<P>a <PRE>x</PRE></P>");
    Select(doc, 1, 1, 1, 1);
    {
        TRealDialogs real;
        WhenModal([](QWidget* dialog) {
            dialog->findChild<QComboBox*>(QStringLiteral("ComboBox1"))->setCurrentText(QStringLiteral("P"));
            dialog->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
        });
        Run(doc, "SelectTag2");
    }
    // The P element is selected from its start tag through its end tag, with PRE inside.
    EXPECT_EQ(doc->Editor->SelectedText(), "<P>a <PRE>x</PRE></P>");
}

TEST_F(Markup, IntelligentTagInsertThroughTheRealDialog) {
    TMDIChild* doc = NewDocument("Chapter one\ntext\nchapter two");
    {
        TRealDialogs real;
        WhenModal([](QWidget* d) {
            // "chapter" matches both "Chapter one" and "chapter two", whatever their case. "Both"
            // puts the first tag before each matching line and the second after it.
            d->findChild<QLineEdit*>(QStringLiteral("SearchFor"))->setText(QStringLiteral("chapter"));
            d->findChild<QRadioButton*>(QStringLiteral("Both"))->setChecked(true);
            d->findChild<QLineEdit*>(QStringLiteral("FirstTag"))->setText(QStringLiteral("<H2>"));
            d->findChild<QLineEdit*>(QStringLiteral("SecondTag"))->setText(QStringLiteral("</H2>"));
            d->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
        });
        Run(doc, "IntelligentTagInsert1");
    }
    EXPECT_EQ(Text(doc), "<H2>Chapter one</H2>\ntext\n<H2>chapter two</H2>\n");
}

TEST_F(Markup, AFileDroppedFromTheFileListBecomesALinkOrAPicture) {
    // A file-list drop joins its folder and name, with the name's case kept. The folder need not
    // exist.
    EXPECT_EQ(FileListDropPath(work.Path() + "\nPage.HTM"), work.File("Page.HTM"));
    EXPECT_EQ(FileListDropPath("/srv/www\nPage.HTM"), "/srv/www/Page.HTM");
    work.Write("Page.HTM", "x");
    work.Write("Logo.Gif", "GIF89a");
    work.Write("IMAGES.HIS", "");
    TMDIChild* doc = NewDocument("see");
    Select(doc, 1, 1, 1, 4);
    // A dropped page turns the selected text into a link, naming the file as written.
    doc->EditorDragDrop(FileListDropPath(work.Path() + "\nPage.HTM"));
    EXPECT_EQ(Line(doc), "<A HREF=\"Page.HTM\">see</A>");  // the name as it is: case matters here
    // A file that does not exist changes nothing.
    doc->EditorDragDrop(work.File("missing.htm"));
    EXPECT_EQ(Line(doc), "<A HREF=\"Page.HTM\">see</A>");
    script.Shown.clear();
    // A dropped picture opens the image dialog, recorded as one ShowModal.
    doc->EditorDragDrop(work.File("Logo.Gif"));
    ASSERT_EQ(script.Shown.size(), 1u);
    EXPECT_EQ(script.Shown[0].Kind, "ShowModal");
    EXPECT_EQ(script.Shown[0].Text, "InsertImageBox");
}

TEST_F(Markup, TheEditorsEventsReachTheMenuTheDropAndEditTag) {
    TMDIChild* doc = NewDocument("<FOO bar>");
    // A right click builds the menu afresh.
    QMenu* first = doc->TagPopup;
    // Each right click replaces the menu with a new one and shows it, tag item included.
    QTest::mouseClick(doc->Editor->viewport(), Qt::RightButton, {}, Cell(doc, 1, 3));
    ASSERT_NE(doc->TagPopup, nullptr);
    EXPECT_NE(doc->TagPopup, first);
    EXPECT_TRUE(doc->TagPopup->isVisible());
    EXPECT_TRUE(doc->DynamicItem->isVisible());
    doc->TagPopup->hide();

    // Edit Tag... edits the tag at the caret even while a double click only selects words.
    script.Answer(TDialogAnswer::Accepted("<FOO baz>"));
    // Edit Tag... edits the tag under the caret without a double click.
    Run(doc, "EditTag1");
    EXPECT_EQ(Line(doc), "<FOO baz>");

    // A drag from the file list drops on the editor; other drags are not taken.
    work.Write("Notes.txt", "n");
    QMimeData other;
    other.setText(QStringLiteral("plain"));
    // A drag carrying only plain text is refused.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &other, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(doc->Editor->viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    QMimeData item;
    // Data of the file-list type is accepted. Dropping it inserts an empty link at the caret,
    // column 10, just after "<FOO baz>".
    item.setData(QLatin1String(kFileListMimeType), QByteArray::fromStdString(work.Path() + "\nNotes.txt"));
    Select(doc, 1, 10, 1, 10);
    QDragEnterEvent enterItem(QPoint(5, 5), Qt::CopyAction, &item, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(doc->Editor->viewport(), &enterItem);
    EXPECT_TRUE(enterItem.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &item, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(doc->Editor->viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(Line(doc), "<FOO baz><A HREF=\"Notes.txt\"></A>");
}
