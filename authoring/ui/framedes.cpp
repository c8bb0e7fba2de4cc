/*
 * Implements the frame designer wizard as a tree of Tframepanel parts placed by the align layout.
 * First-direction splits go straight into FrameArea, aligned top or left, and one client-aligned
 * rest part fills what is left. Second-direction splits go inside those parts in the same way.
 * Left presses on FrameArea and on every part are filtered and routed to AreaClick. Each part
 * carries its own bar, which resizes it within the room its fixed siblings leave. GenerateLines
 * walks the tree with PartOf, switching direction at each level, and hands the result to
 * FrameSetLines.
 */
#include "framedes.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "DlgUtil.h"
#include "platform/Align.h"
#include "platform/Cursors.h"
#include "platform/Dialogs.h"
#include "platform/Win1252.h"
#include "ui_FrameDesigner.h"

namespace {

// The frame parts directly inside parent, in the order they are seen along the direction
// (rows: top to bottom; columns: left to right), the rest part last.
std::vector<Tframepanel*> FramesOf(QWidget* parent, bool rows) {
    std::vector<Tframepanel*> out;
    TAlignLayout* layout = AlignLayoutOf(parent);
    if (!layout) return out;
    // Only parts aligned to this direction's edge and the client part are collected; the bars are
    // not Tframepanel and fall out at the cast.
    for (TAlign a : {rows ? alTop : alLeft, alClient})
        for (QWidget* w : layout->Controls(a))
            if (auto* f = qobject_cast<Tframepanel*>(w)) out.push_back(f);
    return out;
}

// Split uses this to add the rest part only once per target.
Tframepanel* RestOf(QWidget* parent) {
    TAlignLayout* layout = AlignLayoutOf(parent);
    if (!layout) return nullptr;
    for (QWidget* w : layout->Controls(alClient))
        if (auto* f = qobject_cast<Tframepanel*>(w)) return f;
    return nullptr;
}

int Along(const QWidget* w, bool rows) { return rows ? w->height() : w->width(); }

// Room a part of parent may take: all but what its fixed siblings hold and a bar's width for
// the rest.
int RoomFor(QWidget* parent, const QWidget* part, bool rows) {
    int used = 0;
    for (Tframepanel* f : FramesOf(parent, rows))
        if (f != part && GetAlign(f) != alClient) used += Along(f, rows);
    // With parent height 300 and two other fixed rows of 41, the room is 300 - 82 - 6 = 212; a
    // null part counts every fixed part.
    return Along(parent, rows) - used - TFrameDesigner::SplitterSize;
}

TFramePart PartOf(Tframepanel* frame, bool rows) {
    // Keeps the part's pixel size; parts nested inside are read in the other direction, so the
    // columns of a row become its Parts.
    TFramePart part{frame->Props, frame->width(), frame->height(), {}};
    for (Tframepanel* inner : FramesOf(frame, !rows)) part.Parts.push_back(PartOf(inner, !rows));
    return part;
}

// The bar along the bottom (right) edge of a part; dragging it sizes the part.
class TFrameSplitter : public TCustomPanel {
public:
    TFrameSplitter(Tframepanel* frame, bool rows) : TCustomPanel(frame), FFrame(frame), FRows(rows) {
        resize(TFrameDesigner::SplitterSize, TFrameDesigner::SplitterSize);
        // The bar is a child of the frame on its bottom (rows) or right edge, SplitterSize thick.
        SetWidgetCursor(this, rows ? crVSplit : crHSplit);
        ::SetAlign(this, rows ? alBottom : alRight);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        FDragging = true;
        // Global coordinates keep the start point valid while the frame, and the bar with it, move
        // under the mouse.
        FStart = Coord(e->globalPosition().toPoint());
        FStartSize = Along(FFrame, FRows);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!FDragging) return;
        // The lower bound of SplitterSize keeps clamp's bounds ordered when the room shrinks below
        // the bar's width.
        const int most = std::max(TFrameDesigner::SplitterSize, RoomFor(FFrame->parentWidget(), FFrame, FRows));
        // A row that started at 41 and is dragged 30 pixels down becomes 71, unless the room is
        // smaller.
        const int size = std::clamp(FStartSize + Coord(e->globalPosition().toPoint()) - FStart,
                                    TFrameDesigner::SplitterSize, most);
        if (FRows) FFrame->resize(FFrame->width(), size);
        else FFrame->resize(size, FFrame->height());
    }
    void mouseReleaseEvent(QMouseEvent*) override { FDragging = false; }

private:
    int Coord(const QPoint& p) const { return FRows ? p.y() : p.x(); }

    Tframepanel* FFrame;
    bool FRows;
    bool FDragging = false;
    int FStart = 0, FStartSize = 0;
};

}  // namespace

Tframepanel::Tframepanel(QWidget* parent, bool row) : TCustomPanel(parent), Row(row) {}

void Tframepanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    PaintPanel(p);
    if (!Props.Name.empty()) p.drawText(rect(), Qt::AlignCenter, ToQString(Props.Name));
}

TFrameDesigner::TFrameDesigner(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::FrameDesigner>()) {
    ui->setupUi(this);
    WireDialogButtons(this, nullptr, ui->CancelBtn);
    // Parts get the same filter in Split, so a click anywhere on the drawing reaches AreaClick.
    ui->FrameArea->installEventFilter(this);
    connect(ui->Next1, &QPushButton::clicked, this, [this] { Next1Click(); });
    connect(ui->Next2, &QPushButton::clicked, this, [this] { Next2Click(); });
    connect(ui->Next3, &QPushButton::clicked, this, [this] { Next3Click(); });
    connect(ui->Clear1, &QPushButton::clicked, this, [this] { Clear1Click(); });
    connect(ui->Clear2, &QPushButton::clicked, this, [this] { Clear2Click(); });
    connect(ui->Finish, &QPushButton::clicked, this, [this] { FinishClick(); });
    connect(ui->ViewSourceButton, &QPushButton::clicked, this, [this] { ViewSourceButtonClick(); });
    // The finishing page's fields edit the selected frame.
    connect(ui->FURL, &QLineEdit::textEdited, this, [this] {
        if (!FSelected) return;
        FSelected->Props.Url = FieldText(ui->FURL);
        FSelected->setToolTip(ToQString("Frame Source = " + FSelected->Props.Url));
    });
    connect(ui->FName, &QLineEdit::textEdited, this, [this] {
        if (!FSelected) return;
        FSelected->Props.Name = FieldText(ui->FName);
        FSelected->update();
    });
    connect(ui->MarginWidthEdit, &QSpinBox::valueChanged, this, [this](int v) {
        if (FSelected) FSelected->Props.MarginWidth = v;
    });
    connect(ui->MarginHeightEdit, &QSpinBox::valueChanged, this, [this](int v) {
        if (FSelected) FSelected->Props.MarginHeight = v;
    });
    connect(ui->ScrollCombo, &QComboBox::currentIndexChanged, this, [this](int v) {
        // A combo with no current item reports -1, which is stored as 0.
        if (FSelected) FSelected->Props.Scrolling = std::max(0, v);
    });
    connect(ui->NoResizeCheck, &QCheckBox::toggled, this, [this](bool v) {
        if (FSelected) FSelected->Props.NoResize = v;
    });
    ui->FrameInfoGroup->setEnabled(false);
}

TFrameDesigner::~TFrameDesigner() = default;

void TFrameDesigner::ShowStep(QWidget* page) {
    // Exactly one of the four step pages is visible.
    for (QWidget* w : {ui->RowColSelect, ui->rowpanel, ui->ColPanel, ui->FinishPanel}) w->setVisible(w == page);
}

void TFrameDesigner::Next1Click() {
    FFirstRows = ui->RowButton->isChecked();
    ShowStep(FFirstRows ? ui->rowpanel : ui->ColPanel);
    // The drawing stays hidden while the source is shown.
    if (ui->SourceMemo->isHidden()) ui->FrameSurface->show();
}

void TFrameDesigner::Next2Click() {
    // Only the first direction needs a split; the second may be skipped.
    if (FFirstRows && FramesOf(ui->FrameArea, true).empty()) {
        MessageBox("You must create a frame to continue ", "Error!", MB_OK | MB_ICONERROR);
        return;
    }
    FRowsDone = true;
    // With rows first, Next2 leads to the columns page and Next3 then to the finish; with columns
    // first, Next3 leads to rows and Next2 to the finish.
    ShowStep(FColsDone ? ui->FinishPanel : ui->ColPanel);
}

void TFrameDesigner::Next3Click() {
    if (!FFirstRows && FramesOf(ui->FrameArea, false).empty()) {
        MessageBox("You must create a frame to continue ", "Error!", MB_OK | MB_ICONERROR);
        return;
    }
    FColsDone = true;
    ShowStep(FRowsDone ? ui->FinishPanel : ui->rowpanel);
}

void TFrameDesigner::Clear(bool rows) {
    // Removing a part removes the parts inside it; go on until none of this kind is left.
    for (;;) {
        Tframepanel* found = nullptr;
        // findChildren searches all levels, and deleting a part frees the parts inside it, so the
        // search starts again after each delete rather than keep a list of freed pointers.
        for (Tframepanel* f : ui->FrameArea->findChildren<Tframepanel*>())
            if (f->Row == rows) {
                found = f;
                break;
            }
        if (!found) break;
        delete found;
    }
    // FSelected is a QPointer and turns null when the selected frame is deleted.
    if (!FSelected) ui->FrameInfoGroup->setEnabled(false);
}

void TFrameDesigner::Clear1Click() { Clear(true); }
void TFrameDesigner::Clear2Click() { Clear(false); }

Tframepanel* TFrameDesigner::Split(QWidget* target, bool rows) {
    // In an area 100 tall, the first row gets 41, the next gets min(41, 100 - 41 - 6) = 41, and
    // the third gets room 100 - 82 - 6 = 12, so it is 12 high; after that the room is below 6 and
    // null is returned.
    const int size = std::min(rows ? RowHeight : ColWidth, RoomFor(target, nullptr, rows));
    if (size < SplitterSize) return nullptr;
    auto* frame = new Tframepanel(target, rows);
    frame->SetColor(ui->FrameArea->Color());
    if (rows) frame->resize(target->width(), size);
    else frame->resize(size, target->height());
    new TFrameSplitter(frame, rows);
    frame->installEventFilter(this);
    ::SetAlign(frame, rows ? alTop : alLeft);
    frame->show();
    // The rest part is made only at a target's first split; being client-aligned, it takes
    // whatever the fixed parts leave.
    if (!RestOf(target)) {
        auto* rest = new Tframepanel(target, rows);
        rest->SetColor(ui->FrameArea->Color());
        rest->installEventFilter(this);
        ::SetAlign(rest, alClient);
        rest->show();
    }
    return frame;
}

void TFrameDesigner::AreaClick(QWidget* clicked) {
    if (ui->FinishPanel->isVisible()) {
        auto* frame = qobject_cast<Tframepanel*>(clicked);
        // Only a frame that is not split any further is a frame of the page.
        if (frame && FramesOf(frame, !frame->Row).empty()) SelectFrame(frame);
        return;
    }
    bool rows;
    if (ui->rowpanel->isVisible()) rows = true;
    else if (ui->ColPanel->isVisible()) rows = false;
    else return;
    if (rows == FFirstRows) {
        // A first-direction click splits FrameArea wherever it lands.
        Split(ui->FrameArea, rows);
        return;
    }
    // The second direction splits the part under the mouse.
    QWidget* part = clicked;
    while (part && part->parentWidget() != ui->FrameArea) part = part->parentWidget();
    if (qobject_cast<Tframepanel*>(part)) Split(part, rows);
}

void TFrameDesigner::SelectFrame(Tframepanel* frame) {
    if (FSelected) FSelected->SetColor(clBtnFace);
    FSelected = frame;
    if (frame) frame->SetColor(clYellow);
    ShowFrameValues();
}

void TFrameDesigner::ShowFrameValues() {
    ui->FrameInfoGroup->setEnabled(FSelected != nullptr);
    // Without a selection the fields show default values.
    const TFrameProps props = FSelected ? FSelected->Props : TFrameProps{};
    // Blocks the change signals so that loading the values does not run the handlers that write
    // into Props.
    const QSignalBlocker b1(ui->MarginWidthEdit), b2(ui->MarginHeightEdit), b3(ui->ScrollCombo),
        b4(ui->NoResizeCheck);
    SetFieldText(ui->FName, props.Name);
    SetFieldText(ui->FURL, props.Url);
    ui->MarginWidthEdit->setValue(props.MarginWidth);
    ui->MarginHeightEdit->setValue(props.MarginHeight);
    // Scrolling is stored as the combo's item index.
    ui->ScrollCombo->setCurrentIndex(props.Scrolling);
    ui->NoResizeCheck->setChecked(props.NoResize);
}

std::vector<std::string> TFrameDesigner::GenerateLines() const {
    // The root part has default properties and FrameArea's size.
    TFramePart area{{}, ui->FrameArea->width(), ui->FrameArea->height(), {}};
    for (Tframepanel* f : FramesOf(ui->FrameArea, FFirstRows)) area.Parts.push_back(PartOf(f, FFirstRows));
    return FrameSetLines(area, FFirstRows);
}

void TFrameDesigner::FinishClick() {
    FLines = GenerateLines();
    accept();
}

void TFrameDesigner::ViewSourceButtonClick() {
    if (ui->SourceMemo->isHidden()) {
        std::string text;
        for (const std::string& line : GenerateLines()) text += line + "\n";
        ui->SourceMemo->setPlainText(ToQString(text));
        ui->FrameSurface->hide();
        ui->SourceMemo->show();
        ui->ViewSourceButton->setText("Hide Source");
    } else {
        ui->SourceMemo->hide();
        // The drawing shows again once the splitting has begun.
        if (ui->RowColSelect->isHidden()) ui->FrameSurface->show();
        ui->ViewSourceButton->setText("View Source");
    }
}

bool TFrameDesigner::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        AreaClick(static_cast<QWidget*>(o));
        // Every left press on a filtered widget is consumed here, so the widgets themselves never
        // see it.
        return true;
    }
    return QDialog::eventFilter(o, e);
}

bool DesignFrameset(QWidget* owner, std::vector<std::string>& lines) {
    TFrameDesigner dlg(owner);
    // On cancel, lines is left as it was.
    if (!RunCentered(dlg)) return false;
    lines = dlg.Lines();
    return true;
}
