/*
 * Places link areas over a picture and turns them into client-side image map lines. Each TSShape
 * is a child widget of backPanel that paints itself, drags or resizes itself through MapHitZone
 * and DragMapShape, and keeps its own URL and Target, edited through TMapURLedit. The editor's
 * event filter turns a left click on the picture or panel into a new shape of the current tool.
 * GenerateCSIM collects Shape() from every TSShape child of backPanel, hidden ones included, and
 * passes them to ImageMapLines. The result is kept in FLines, which Execute hands back after OK.
 */
#include "MapEdit.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "DlgUtil.h"
#include "platform/Cursors.h"
#include "platform/Dialogs.h"
#include "platform/Graphics.h"
#include "platform/ShowModal.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"
#include "ui_MapEditor.h"
#include "ui_MapURLedit.h"

namespace {

// Where the picture dialog starts: the folder of the last picture loaded.
std::string& PictureDir() {
    // A function-local static, so the folder lasts across editor instances for the life of the
    // process; it stays empty until the first LoadImage.
    static std::string dir;
    return dir;
}

// The cursor follows the edge or corner under the mouse, while Move, the inside of the shape,
// falls through to the default cursor.
TCursor ZoneCursor(TMapZone z) {
    switch (z) {
        case TMapZone::Left:
        case TMapZone::Right: return crSizeWE;
        case TMapZone::Top:
        case TMapZone::Bottom: return crSizeNS;
        case TMapZone::TopLeft:
        case TMapZone::BottomRight: return crSizeNWSE;
        case TMapZone::TopRight:
        case TMapZone::BottomLeft: return crSizeNESW;
        case TMapZone::Move: break;
    }
    return crDefault;
}

}  // namespace

// --- TMapURLedit ------------------------------------------------------------------------------

TMapURLedit::TMapURLedit(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::MapURLedit>()) {
    ui->setupUi(this);
    WireDialogButtons(this, ui->OKBtn, ui->CancelBtn);
}

TMapURLedit::~TMapURLedit() = default;

// --- TSShape ----------------------------------------------------------------------------------

TSShape::TSShape(QWidget* surface, TMapShapeKind kind) : QWidget(surface), FKind(kind), FMenu(new QMenu(this)) {
    // Mouse tracking makes mouseMoveEvent arrive with no button held, which lets the cursor change
    // as the mouse hovers over edges and corners.
    setMouseTracking(true);
    FMenu->addAction("Edit URL", this, [this] { EditURLClick(); })->setObjectName("EditURL1");
    FMenu->addAction("Delete", this, [this] { DeleteClick(); })->setObjectName("Delete1");
}

TMapShape TSShape::Shape() const {
    // The bounds are the widget's geometry in backPanel coordinates, and these equal picture
    // pixels because LoadImage puts the picture at the panel's origin; the last field is false for
    // a deleted, hidden shape.
    return TMapShape{FKind, TMapRect{x(), y(), width(), height()}, URL, Target, !isHidden()};
}

void TSShape::ShowHint() { setToolTip(ToQString(URL)); }

void TSShape::EditURLClick() {
    // The dialog opens with the current values; on Cancel the early return leaves URL and Target
    // unchanged.
    TMapURLedit dlg(window());
    SetFieldText(dlg.ui->URLCombo, URL);
    SetFieldText(dlg.ui->TargetEdit, Target);
    if (ShowModal(dlg) != mrOk) return;
    URL = FieldText(dlg.ui->URLCombo);
    Target = FieldText(dlg.ui->TargetEdit);
    ShowHint();
}

void TSShape::DeleteClick() { hide(); }

void TSShape::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Drawn inverting, so the shape shows on light and dark pictures alike; between the hatch
    // lines the picture stays as it is.
    p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    const QColor navy(0, 0, 128);
    // Inset by half the 3-pixel outline pen, so the stroke centred on the path stays inside the
    // widget.
    const QRectF r = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    QPainterPath outline;
    if (FKind == TMapShapeKind::Circle) outline.addEllipse(r);
    else outline.addRect(r);
    p.save();
    p.setClipPath(outline);
    p.setPen(QPen(navy, 1));
    // Diagonal hatch 8 pixels apart; k starts at -height so lines beginning left of the widget
    // still cross it. For a 40x20 shape k runs -20, -12, -4, 4 ... 36, each line ending 20 to the
    // right.
    for (int k = -height(); k < width(); k += 8) p.drawLine(k, 0, k + height(), height());
    // Restoring drops the clip before the outline is stroked; otherwise the outer half of the
    // 3-pixel pen would be cut off.
    p.restore();
    p.setPen(QPen(navy, 3, Qt::SolidLine));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);
}

void TSShape::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::RightButton) {
        // A right click only opens the shape's menu and never starts a drag.
        FMenu->popup(e->globalPosition().toPoint());
        return;
    }
    if (e->button() != Qt::LeftButton) return;
    const QPoint at = e->position().toPoint();
    // The grabbed zone is decided once, at the press, and holds for the whole drag.
    FZone = MapHitZone(at.x(), at.y(), width(), height());
    // Screen positions are used because the widget moves under the cursor during a drag; local
    // positions would shift with it and skew the delta.
    FPress = e->globalPosition().toPoint();
    FStart = TMapRect{x(), y(), width(), height()};
    FDragging = true;
}

void TSShape::mouseMoveEvent(QMouseEvent* e) {
    if (!FDragging) {
        const QPoint at = e->position().toPoint();
        SetWidgetCursor(this, ZoneCursor(MapHitZone(at.x(), at.y(), width(), height())));
        return;
    }
    const QPoint d = e->globalPosition().toPoint() - FPress;
    // Each move recomputes from the bounds at press plus the total offset, so no step builds on
    // the previous one; KeepsSquare forces equal sides for squares and circles.
    const TMapRect r = DragMapShape(FZone, FStart, d.x(), d.y(), KeepsSquare());
    setGeometry(r.Left, r.Top, r.Width, r.Height);
}

void TSShape::mouseReleaseEvent(QMouseEvent* e) {
    // Releasing other buttons leaves a left-button drag going.
    if (e->button() != Qt::LeftButton) return;
    FDragging = false;
    SetWidgetCursor(this, crDefault);
}

// --- TMapEditor -------------------------------------------------------------------------------

TMapEditor::TMapEditor(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::MapEditor>()) {
    ui->setupUi(this);
    // OK is not wired to a plain accept: OKBtnClick must generate the lines before the dialog
    // closes.
    WireDialogButtons(this, nullptr, ui->CancelBtn);
    connect(ui->OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(ui->ViewButton, &QPushButton::clicked, this, [this] { ViewButtonClick(); });
    connect(ui->ImageButton, &QPushButton::clicked, this, [this] { ImageButtonClick(); });
    // Tool numbers 1 to 3 index PictureClick's kinds table as tool minus one.
    connect(ui->CircleButton, &QPushButton::clicked, this, [this] { SetTool(1); });
    connect(ui->RectangleButton, &QPushButton::clicked, this, [this] { SetTool(2); });
    connect(ui->SquareButton, &QPushButton::clicked, this, [this] { SetTool(3); });
    // Without a picture the surface still has room to draw on.
    ui->backPanel->resize(400, 300);
    ui->backPanel->setAutoFillBackground(true);
    // Both the picture and the bare panel are filtered, so clicks on either reach eventFilter;
    // shapes are separate children and take their own mouse events.
    ui->MapImage->installEventFilter(this);
    ui->backPanel->installEventFilter(this);
}

TMapEditor::~TMapEditor() = default;

void TMapEditor::LoadImage(const std::string& fileName) {
    SetFieldText(ui->PathEdit, fileName);
    // The folder is stored before the load is tried, so it is remembered even when the picture
    // fails to load.
    PictureDir() = ExtractFilePath(fileName);
    TPicture picture;
    try {
        picture.LoadFromFile(fileName);
    } catch (const Exception& e) {
        MessageDlg(e.Message, mtError, mbOK);
        return;
    }
    const QImage image = picture.Graphic()->ToBitmap().ToQImage();
    ui->MapImage->setPixmap(QPixmap::fromImage(image));
    // Putting the picture at the panel origin and sizing the panel to it makes shape coordinates
    // picture pixel coordinates.
    ui->MapImage->setGeometry(0, 0, image.width(), image.height());
    ui->backPanel->resize(image.width(), image.height());
    ui->MapImage->show();
}

void TMapEditor::Preload(const std::string& pictureFile, const std::string& mapName, const std::string& defaultUrl) {
    // With an empty name nothing loads, and the panel keeps its 400x300 size.
    if (!pictureFile.empty()) LoadImage(pictureFile);
    SetFieldText(ui->MapName, mapName);
    SetFieldText(ui->DefaultUrl, defaultUrl);
}

void TMapEditor::ImageButtonClick() {
    std::string name;
    if (BrowseForFile("", "Images (*.gif,*.jpg|*.gif;*.jpg|GIF Images (*.gif)|*.gif|JPEG Images (*.jpg)|*.jpg",
                      PictureDir(), name))
        LoadImage(name);
}

TSShape* TMapEditor::AddShape(TMapShapeKind kind, const TMapRect& b, const std::string& url,
                              const std::string& target) {
    // Parenting to backPanel makes Qt own the shape and lets Shapes() find it.
    auto* shape = new TSShape(ui->backPanel, kind);
    shape->URL = url;
    shape->Target = target;
    shape->setToolTip(ToQString(url));
    // A negative width or height, from a reversed rectangle or a negative radius, is clamped to
    // zero.
    shape->setGeometry(b.Left, b.Top, std::max(0, b.Width), std::max(0, b.Height));
    shape->show();
    return shape;
}

TSShape* TMapEditor::DrawRectangle(int x1, int y1, int x2, int y2, const std::string& url, const std::string& target) {
    return AddShape(TMapShapeKind::Rectangle, RectFromCorners(x1, y1, x2, y2), url, target);
}

TSShape* TMapEditor::DrawCircle(int x, int y, int radius, const std::string& url, const std::string& target) {
    return AddShape(TMapShapeKind::Circle, RectFromCircle(x, y, radius), url, target);
}

void TMapEditor::SetTool(int tool) {
    FTool = tool;
    // Any nonzero tool shows a crosshair on both surfaces.
    SetWidgetCursor(ui->MapImage, tool ? crCross : crDefault);
    SetWidgetCursor(ui->backPanel, tool ? crCross : crDefault);
}

TSShape* TMapEditor::PictureClick(const QPoint& at) {
    static const TMapShapeKind kinds[] = {TMapShapeKind::Circle, TMapShapeKind::Rectangle, TMapShapeKind::Square};
    // Tool 0 or an out-of-range value makes nothing. For tool 3, kinds[2] gives a 65x65 square
    // whose top-left corner is at the click.
    if (FTool < 1 || FTool > 3) return nullptr;
    return AddShape(kinds[FTool - 1], TMapRect{at.x(), at.y(), DefaultShapeSize, DefaultShapeSize}, "", "");
}

std::vector<TSShape*> TMapEditor::Shapes() const {
    std::vector<TSShape*> out;
    // children() also holds non-shape widgets such as the picture, which qobject_cast filters out;
    // hidden shapes are kept.
    for (QObject* o : ui->backPanel->children())
        if (auto* s = qobject_cast<TSShape*>(o)) out.push_back(s);
    return out;
}

std::string TMapEditor::ImagePath() const { return FieldText(ui->PathEdit); }

void TMapEditor::GenerateCSIM(const std::string& imageSource) {
    TImageMapText map{ui->ImageCheck->isChecked(), imageSource, FieldText(ui->MapName), FieldText(ui->DefaultUrl)};
    std::vector<TMapShape> shapes;
    for (TSShape* s : Shapes()) shapes.push_back(s->Shape());
    FLines = ImageMapLines(map, shapes);
    std::string text;
    // Every line, the last one included, ends with a newline.
    for (const std::string& line : FLines) text += line + "\n";
    ui->MapText->setPlainText(ToQString(text));
}

void TMapEditor::ViewButtonClick() {
    // A toggle: when the source is hidden it is regenerated and shown in place of the drawing
    // area; the next click reverses this.
    const bool show = ui->MapText->isHidden();
    if (show) GenerateCSIM(ImagePath());
    ui->MapText->setVisible(show);
    ui->ScrollBox->setVisible(!show);
    ui->ViewButton->setText(show ? "Hide Source" : "View Source");
}

void TMapEditor::OKBtnClick() {
    // Generating here makes FLines match the shapes at OK, even if the source view is out of date.
    GenerateCSIM(ImagePath());
    accept();
}

bool TMapEditor::Execute(std::vector<std::string>& lines) {
    // On Cancel the caller's lines are left untouched.
    if (!RunCentered(*this)) return false;
    lines = FLines;
    return true;
}

bool TMapEditor::eventFilter(QObject* o, QEvent* e) {
    if (o == ui->MapImage || o == ui->backPanel) {
        auto* w = static_cast<QWidget*>(o);
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease) {
            auto* m = static_cast<QMouseEvent*>(e);
            // Other buttons pass on, so shapes' own right-click menus and the default handling
            // still work.
            if (m->button() != Qt::LeftButton) return false;
            // Mapped to backPanel coordinates so that clicks on the picture and on the panel share
            // one frame.
            const QPoint at = w->mapTo(ui->backPanel, m->position().toPoint());
            if (e->type() == QEvent::MouseButtonPress) FLastPress = at;
            else PictureClick(FLastPress);
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}
