/*
 * Shows a syntax report as list rows and moves the checked editor's caret when a row is
 * double-clicked. The window deletes itself on close. CreateSyntaxCheckWindow only builds and
 * fills the window; showing it is left to the caller.
 */
#include "SyntaxCheck.h"

#include "authoring/TagBuild.h"
#include "engine/MainServices.h"
#include "engine/editor/htmledit.h"
#include "platform/Win1252.h"
#include "ui_SyntaxCheckWin.h"

TSyntaxCheckWin::TSyntaxCheckWin(QWidget* owner) : QWidget(owner), ui(std::make_unique<Ui::SyntaxCheckWin>()) {
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    // The row index of the clicked item is passed on, so ListBox1DblClick can also be called
    // directly with a row.
    connect(ui->ListBox1, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { ListBox1DblClick(ui->ListBox1->row(item)); });
}

TSyntaxCheckWin::~TSyntaxCheckWin() = default;

void TSyntaxCheckWin::SetEditor(TVeHtmlEditor* editor) { FEditor = editor; }
TVeHtmlEditor* TSyntaxCheckWin::Editor() const { return FEditor; }

void TSyntaxCheckWin::SetLines(const std::vector<std::string>& lines) {
    ui->ListBox1->clear();
    for (const std::string& line : lines) ui->ListBox1->addItem(ToQString(line));
}

void TSyntaxCheckWin::ListBox1DblClick(int row) {
    const QListWidgetItem* item = ui->ListBox1->item(row);
    int line = 0, column = 0;
    // Rows that ParseSyntaxLine rejects, and rows past the end, do nothing.
    if (!item || !ParseSyntaxLine(FromQString(item->text()), line, column)) return;
    TMainServices* services = MainServices();
    // FEditor is a QPointer and turns null once the editor is destroyed. The jump also needs main
    // services that provide EditorPosition, and it passes the parsed column plus one.
    if (FEditor && services && services->Provides(TMainService::EditorPosition))
        services->GotoEditorPosition(FEditor, line, column + 1);
}

TSyntaxCheckWin* CreateSyntaxCheckWindow(QWidget* owner, TVeHtmlEditor* editor, const std::vector<std::string>& lines) {
    auto* win = new TSyntaxCheckWin(owner);
    win->setObjectName(QStringLiteral("SyntaxCheckWin"));
    win->SetEditor(editor);
    win->SetLines(lines);
    return win;
}
