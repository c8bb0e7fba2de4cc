/*
 * Runs an image tool dialog that loads GIF, JPEG, BMP or other pictures into a 24-bit bitmap shown
 * in an Imx view, edits it through an attached processor, and saves it as GIF, JPEG, PNG or BMP
 * according to the file extension. Menus are built from a table, and every command, button and
 * zoom change runs through Guarded, which turns a thrown std::exception into a message. Most
 * editing commands call Prepare for an undo snapshot before they change the bitmap. A click on the
 * picture picks the GIF transparent colour. The GIF and JPEG previews encode into memory and
 * decode again, so they show the saved result. The effects command calls a process-wide callback
 * stored by SetImageEffectsWindow.
 */
#include "imgtool.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>
#include <cctype>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageWriter>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QStyle>

#include "Imx.h"
#include "ImxView.h"
#include <QMouseEvent>
#include "Rotate.h"
#include "imagepre.h"
#include "imaging/GIFFrames.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Jpeg.h"
#include "platform/ShowModal.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"
#include "resize.h"
#include "ui_ImageToolForm.h"

namespace {

// A function-local static holds the single effects callback shared by every tool form; it starts
// empty, and the Effects command stays disabled until SetImageEffectsWindow stores one.
TImageEffectsWindow& EffectsWindow() {
    static TImageEffectsWindow w;
    return w;
}

// Windows metafiles cannot be read here: the filter leaves them out.
constexpr const char* kOpenFilter =
    "All (*.gif;*.jpg;*.jpeg;*.bmp;*.ico)|*.gif;*.jpg;*.jpeg;*.bmp;*.ico|CompuServe GIF Image (*.gif)|*.gif|"
    "JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico";
// SaveToFile also accepts a name ending in .png, which this filter does not offer.
constexpr const char* kSaveFilter =
    "CompuServe GIF Image (*.gif)|*.gif|JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|"
    "Bitmaps (*.bmp)|*.bmp";

// Returns the extension with its dot, upper-cased, or an empty string when there is no dot or the
// last dot lies in a directory name; for example "/a.b/pic.jpg" gives ".JPG", "/a.b/pic" gives ""
// and "x.tar.gz" gives ".GZ".
std::string UpperExtension(const std::string& fileName) {
    const size_t slash = fileName.find_last_of('/');
    const size_t dot = fileName.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = fileName.substr(dot);
    for (char& c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
    return ext;
}

// A row with no Menu opens a new top-level menu, a row with no Name adds a separator, and any
// other row adds an action whose Handler, when set, runs on trigger.
struct TMenuRow {
    const char* Menu;       // nullptr: a menu of its own with Caption
    const char* Name;
    const char* Caption;
    const char* Shortcut;
    void (TImageToolForm::*Handler)();
};

// Rows are read in order, and each item joins the menu opened by the latest header row; its Menu
// field is only tested for null. Every menu's items must therefore follow directly after its
// header.
const TMenuRow kMenus[] = {
    {nullptr, "File1", "&File", nullptr, nullptr},
    {"File1", "Open1", "&Open...", nullptr, &TImageToolForm::Open1Click},
    {"File1", "Save1", "&Save", nullptr, &TImageToolForm::Save1Click},
    {"File1", "SaveAs1", "Save &As...", nullptr, &TImageToolForm::SaveAs1Click},
    {"File1", nullptr, nullptr, nullptr, nullptr},
    {"File1", "Print1", "&Print...", nullptr, &TImageToolForm::Print1Click},
    {"File1", "PrintSetup1", "P&rint Setup...", nullptr, &TImageToolForm::PrintSetup1Click},
    {"File1", nullptr, nullptr, nullptr, nullptr},
    {"File1", "Close1", "&Close", nullptr, nullptr},
    {nullptr, "Edit1", "&Edit", nullptr, nullptr},
    {"Edit1", "Undo1", "&Undo", nullptr, &TImageToolForm::Undo1Click},
    {"Edit1", nullptr, nullptr, nullptr, nullptr},
    {"Edit1", "Cut1", "Cu&t", "Ctrl+X", &TImageToolForm::Cut1Click},
    {"Edit1", "Copy1", "&Copy", "Ctrl+C", &TImageToolForm::Copy1Click},
    {"Edit1", "Paste1", "&Paste", "Ctrl+V", &TImageToolForm::Paste1Click},
    {nullptr, "Image2", "&Image", nullptr, nullptr},
    {"Image2", "CalcImagecolors1", "Calc Image colors", nullptr, &TImageToolForm::CalcImageColors1Click},
    {"Image2", nullptr, nullptr, nullptr, nullptr},
    {"Image2", "Negative1", "&Negative", nullptr, &TImageToolForm::Negative1Click},
    {"Image2", "Grayscale1", "&Gray scale", nullptr, &TImageToolForm::GrayScale1Click},
    {"Image2", "Reducecolors1", "Reduce colors", nullptr, &TImageToolForm::ReduceColors1Click},
    {"Image2", nullptr, nullptr, nullptr, nullptr},
    {"Image2", "Resize1", "&Resize", nullptr, &TImageToolForm::Resize1Click},
    {nullptr, "Tools1", "&Tools", nullptr, nullptr},
    {"Tools1", "Effects1", "&Effects...", nullptr, &TImageToolForm::Effects1Click},
    {"Tools1", "Rotate1", "&Rotate", nullptr, &TImageToolForm::Rotate1Click},
    {"Tools1", "Verticalflip1", "&Vertical flip", nullptr, &TImageToolForm::VerticalFlip1Click},
    {"Tools1", "Horizontalflip1", "&Horizontal flip", nullptr, &TImageToolForm::HorizontalFlip1Click},
};

}  // namespace

// Replaces the shared callback for every form; BuildMenus reads it again each time the Tools menu
// opens, so a form built earlier picks up the change.
void SetImageEffectsWindow(TImageEffectsWindow window) { EffectsWindow() = std::move(window); }

// Flattens any graphic to a 24-bit bitmap; a 32-bit picture with alpha is first painted over a
// fill of matte, so see-through pixels come out in the matte colour.
TBitmap PictureAs24Bit(const TGraphic& graphic, TColor matte) {
    TBitmap b = graphic.ToBitmap();
    if (b.PixelFormat() == pf32bit && b.HasAlpha()) {
        QImage over(b.Width(), b.Height(), QImage::Format_RGB32);
        over.fill(ToQColor(matte));
        QPainter p(&over);
        p.drawImage(0, 0, b.ToQImage());
        p.end();
        b = TBitmap::FromQImage(over);
    }
    b.SetPixelFormat(pf24bit);
    return b;
}

// Encodes into memory first and writes the file only after encoding succeeds, so an empty bitmap
// or a failed encode raises EInvalidGraphic before the file is touched.
void SavePNGFile(const TBitmap& bitmap, const std::string& fileName) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (bitmap.Empty() || !writer.write(bitmap.ToQImage()))
        throw EInvalidGraphic("Cannot write a PNG image: " + FromQString(writer.errorString()));
    WriteFileAtomic(fileName, std::string_view(bytes.constData(), size_t(bytes.size())));
}

// The zoom and quality fields start at 100. FProc is attached to Image1 so its edits and undo act
// on the shown bitmap. Every button and zoom signal runs through Guarded, so an exception becomes
// a message rather than escaping the Qt slot.
TImageToolForm::TImageToolForm(QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::ImageToolForm>()), FPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    ui->setupUi(this);
    BuildMenus();
    ui->OpenButton->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    ui->SaveButton->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    ui->ZoomCombo->setCurrentText(QStringLiteral("100"));
    ui->QualityCombo->setCurrentText(QStringLiteral("100"));
    ui->Image1->SetScrollBars(true);
    ui->Image1->SetMouseInteract(miSelect);
    ui->Image1->SetBackground(clAppWorkSpace);
    SetWidgetCursor(ui->Image1, crCroce);
    // The form watches the view's mouse presses itself, so a click can pick the transparent
    // colour.
    ui->Image1->installEventFilter(this);
    FProc.SetAttachedImx(ui->Image1);
    SetTransparentColor(clWhite);
    FProc.OnProgress = [this](TObject*, int percent) { ImxProc1Progress(percent); };
    connect(ui->OpenButton, &QToolButton::clicked, this, [this] { Guarded([this] { Open1Click(); }); });
    connect(ui->SaveButton, &QToolButton::clicked, this, [this] { Guarded([this] { SaveAs1Click(); }); });
    connect(ui->ZoomCombo, &QComboBox::textActivated, this, [this] { Guarded([this] { ZoomComboChange(); }); });
    connect(ui->ZoomCombo->lineEdit(), &QLineEdit::returnPressed, this, [this] { Guarded([this] { ZoomComboChange(); }); });
    connect(ui->GifPreviewButton, &QPushButton::clicked, this, [this] { Guarded([this] { GifPreviewButtonClick(); }); });
    connect(ui->JPEGPreViewButton, &QPushButton::clicked, this, [this] { Guarded([this] { JPEGPreViewButtonClick(); }); });
}

// Clears the progress callback, which captures this, and detaches the view before ui and its
// widgets are destroyed.
TImageToolForm::~TImageToolForm() {
    FProc.OnProgress = nullptr;
    FProc.SetAttachedImx(nullptr);
}

bool TImageToolForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->Image1 && event->type() == QEvent::MouseButtonPress) {
        // A click picks the colour and drops the selection; a drag from there selects anew.
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint() - ui->Image1->ClientOrigin();
        // The point is taken relative to the view's client origin before Image1MouseDown maps it
        // to bitmap pixels. The base result is returned, so the press still reaches the view.
        ui->Image1->Deselect();
        Guarded([this, at] { Image1MouseDown(at.x(), at.y()); });
    }
    return QDialog::eventFilter(watched, event);
}

// Each action is also added to the form itself, so its shortcut fires within the dialog. Handlers
// from the table are wrapped in Guarded.
void TImageToolForm::BuildMenus() {
    FMenuBar = new QMenuBar(this);
    FMenuBar->setObjectName(QStringLiteral("MainMenu1"));
    layout()->setMenuBar(FMenuBar);
    QMenu* menu = nullptr;
    for (const TMenuRow& row : kMenus) {
        if (!row.Menu) {
            menu = FMenuBar->addMenu(QString::fromLatin1(row.Caption));
            menu->setObjectName(QString::fromLatin1(row.Name));
            continue;
        }
        if (!row.Name) {
            menu->addSeparator();
            continue;
        }
        QAction* a = menu->addAction(QString::fromLatin1(row.Caption));
        a->setObjectName(QString::fromLatin1(row.Name));
        if (row.Shortcut) a->setShortcut(QKeySequence(QString::fromLatin1(row.Shortcut)));
        addAction(a);
        if (row.Handler) {
            const auto handler = row.Handler;
            connect(a, &QAction::triggered, this, [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
        }
    }
    // Close has no handler in the table, so it is wired here to close the dialog; Action finds it
    // by object name.
    connect(Action("Close1"), &QAction::triggered, this, &QDialog::close);
    // The effects window comes with its own part of the program; until then the command waits.
    connect(menu, &QMenu::aboutToShow, this, [this] { Action("Effects1")->setEnabled(bool(EffectsWindow())); });
    // menu still points at the last header built, Tools, so the check above runs whenever that
    // menu opens; this line sets the state before the first opening.
    Action("Effects1")->setEnabled(bool(EffectsWindow()));
}

// Returns nullptr when no action has that name; the names passed here all come from kMenus.
QAction* TImageToolForm::Action(const char* name) const {
    return findChild<QAction*>(QString::fromLatin1(name));
}

TImxView* TImageToolForm::Image1() const { return ui->Image1; }

// Runs a command and shows any std::exception through the application's handler; exceptions not
// derived from std::exception are not caught here.
void TImageToolForm::Guarded(const std::function<void()>& command) {
    try {
        command();
    } catch (const std::exception& e) {
        TApplication::ShowException(e);
    }
}

// ---- the picture

bool TImageToolForm::HasBitmap() const { return !ui->Image1->Bitmap().Empty(); }

TBitmap& TImageToolForm::PictureBitmap() { return ui->Image1->Bitmap(); }

// Takes an undo snapshot through FProc before a command changes the bitmap.
void TImageToolForm::Prepare() { FProc.SaveUndo(); }

// Parses the zoom field as an integer percent. Text such as "abc", "0" or "-5" throws
// EConvertError, so a bad zoom aborts whatever command asked for it.
int TImageToolForm::ZoomValue() const {
    const std::string text = FromQString(ui->ZoomCombo->currentText());
    int32_t z = 0;
    if (!TryStrToInt(text, z) || z < 1) throw EConvertError("'" + text + "' is not a valid integer value");
    return z;
}

void TImageToolForm::ReZoom() { ui->Image1->SetZoom(ZoomValue()); }

void TImageToolForm::SetPicture(TBitmap bitmap) { ui->Image1->Assign(bitmap); }

// clNone means no colour is chosen, and the panel then shows the button face instead.
void TImageToolForm::SetTransparentColor(TColor c) {
    FTransparentColor = c;
    QPalette pal = ui->ColorPanel->palette();
    pal.setColor(QPalette::Window, ToQColor(c == clNone ? clBtnFace : c));
    ui->ColorPanel->setPalette(pal);
}

// StrToInt throws on non-numeric text, and a number is clamped, so "150" gives 100 and "0" gives
// 1.
int TImageToolForm::Quality() const {
    return std::clamp<int>(StrToInt(FromQString(ui->QualityCombo->currentText()).c_str()), 1, 100);
}

// Both saving and the JPEG preview build their JPEG here, so the preview uses the same quality and
// progressive setting as the file.
TJPEGImage TImageToolForm::CompressedJPEG() {
    TJPEGImage jpg;
    jpg.CompressionQuality = Quality();
    jpg.ProgressiveEncoding = ui->ProgressiveCheck->isChecked();
    jpg.Assign(PictureBitmap());
    return jpg;
}

// Chooses the reader by extension, and any other extension goes through TPicture; each path ends
// as a 24-bit bitmap. Nothing in the form changes until the picture is known to be non-empty, so a
// failed load leaves the old picture, zoom and comment in place.
void TImageToolForm::LoadFromFile(const std::string& fileName) {
    const std::string ext = UpperExtension(fileName);
    TBitmap picture;
    bool gif = false;
    TColor transparent = clNone;
    std::vector<std::string> comment;
    if (ext == ".GIF") {
        giflist::TGIFImage image;
        image.LoadFromFile(fileName);
        if (image.Count() > 0) {
            transparent = image.Frames(0).TransparentColor();
            comment = image.Frames(0).Comment().ToVector();
        }
        // Matte pixels take the first frame's transparent colour, or white when the frame has none
        // or the file has no frames.
        picture = PictureAs24Bit(image, transparent == clNone ? clWhite : transparent);
        gif = true;
    } else if (ext == ".JPG" || ext == ".JPEG") {
        TJPEGImage image;
        image.LoadFromFile(fileName);
        picture = PictureAs24Bit(image);
    } else if (ext == ".BMP") {
        TBitmap image;
        image.LoadFromFile(fileName);
        picture = PictureAs24Bit(image);
    } else {
        TPicture image;
        image.LoadFromFile(fileName);
        if (image.Graphic()) picture = PictureAs24Bit(*image.Graphic());
    }
    if (picture.Empty()) throw EInvalidGraphic("There is no picture in " + fileName);
    // The picture read: the window takes it.
    ui->ZoomCombo->setCurrentText(QStringLiteral("100"));
    ui->Image1->SetZoom(100);
    // Only a GIF resets the transparent colour and tick; other formats keep the previous choice.
    if (gif) {
        SetTransparentColor(transparent == clNone ? clWhite : transparent);
        ui->TransCheck->setChecked(transparent != clNone);
    }
    // A BMP keeps the memo text already there; any other format replaces it with the GIF comment
    // lines, or empties it when there are none.
    if (ext != ".BMP") {
        ui->CommentMemo->clear();
        for (const std::string& line : comment) ui->CommentMemo->appendPlainText(ToQString(line));
    }
    SetPicture(std::move(picture));
    FFileName = fileName;
    setWindowTitle(PathToQ(fileName));
}

// With no picture nothing happens, and an unknown extension throws before FFileName changes, so
// Save keeps the old name.
void TImageToolForm::SaveToFile(const std::string& fileName) {
    if (!HasBitmap()) return;
    const TBitmap& bmp = PictureBitmap();
    const std::string ext = UpperExtension(fileName);
    if (ext == ".JPEG" || ext == ".JPG") {
        CompressedJPEG().SaveToFile(fileName);
    } else if (ext == ".GIF") {
        giflist::TGIFImage gif;
        gif.Assign(bmp);
        // Unticked, the frame gets clNone.
        gif.Frames(0).SetTransparentColor(ui->TransCheck->isChecked() ? FTransparentColor : clNone);
        TStringList lines;
        const QStringList memo = ui->CommentMemo->toPlainText().split(QLatin1Char('\n'));
        // An empty memo saves no comment lines; splitting an empty QString would give one empty
        // line.
        if (!ui->CommentMemo->toPlainText().isEmpty())
            for (const QString& l : memo) lines.Add(FromQString(l));
        gif.Frames(0).SetComment(lines);
        gif.SaveToFile(fileName);
    } else if (ext == ".BMP") {
        bmp.SaveToFile(fileName);
    } else if (ext == ".PNG") {
        SavePNGFile(bmp, fileName);
    } else {
        throw Exception("Cannot save \"" + fileName + "\": pictures are saved as GIF, JPEG, PNG or BMP files");
    }
    FFileName = fileName;
    setWindowTitle(PathToQ(fileName));
}

// ---- commands

void TImageToolForm::Open1Click() {
    TFileDialogOptions o;
    o.Filter = kOpenFilter;
    if (!OpenFileDialog(o)) return;
    LoadFromFile(o.FileName);
}

void TImageToolForm::Save1Click() {
    if (!HasBitmap()) return;
    // With no file name yet, Save falls through to Save As.
    if (FFileName.empty()) return SaveAs1Click();
    SaveToFile(FFileName);
}

void TImageToolForm::SaveAs1Click() {
    if (!HasBitmap()) return;
    TFileDialogOptions o;
    o.Filter = kSaveFilter;
    o.OverwritePrompt = true;
    o.FileName = FFileName;
    if (!SaveFileDialog(o)) return;
    SaveToFile(o.FileName);
}

// Draws at the view's zoom times five: a 200 x 100 picture at zoom 50 becomes a 500 x 250
// rectangle on the printer. The product is taken in 64 bits and divided by 100 before the factor
// of five is applied.
void TImageToolForm::Print1Click() {
    if (!HasBitmap()) return;
    QPainter p;
    if (!p.begin(FPrinter.get())) throw Exception("The printer cannot start the document");
    const int z = ui->Image1->Zoom();
    const TBitmap& b = PictureBitmap();
    PictureBitmap().Draw(p, TRect{0, 0, int(int64_t(b.Width()) * z / 100 * 5), int(int64_t(b.Height()) * z / 100 * 5)});
    p.end();
}

void TImageToolForm::PrintSetup1Click() {
    QPrintDialog dialog(FPrinter.get(), this);
    dialog.setObjectName(QStringLiteral("PrinterSetupDialog"));
    ShowModal(dialog);
}

void TImageToolForm::Undo1Click() {
    if (!HasBitmap()) return;
    FProc.Undo();
}

// Snapshots for undo and copies to the clipboard before painting every pixel white, so the cut
// picture can be pasted back.
void TImageToolForm::Cut1Click() {
    if (!HasBitmap()) return;
    Prepare();
    Copy1Click();
    TBitmap& b = PictureBitmap();
    const TColor white = clWhite;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) b.SetPixel(x, y, white);
    FProc.Update();
}

void TImageToolForm::Copy1Click() {
    if (!HasBitmap()) return;
    QGuiApplication::clipboard()->setImage(PictureBitmap().ToQImage());
}

// Paste takes no undo snapshot. The clipboard image is size-checked, flattened to 24 bits with
// PictureAs24Bit's default matte, and shown at zoom 100.
void TImageToolForm::Paste1Click() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasImage()) return;
    const QImage image = qvariant_cast<QImage>(data->imageData());
    if (image.isNull()) return;
    CheckPictureSize(image.width(), image.height());
    TBitmap b = TBitmap::FromQImage(image);
    b = PictureAs24Bit(b);
    SetPicture(std::move(b));
    ui->ZoomCombo->setCurrentText(QStringLiteral("100"));
    ui->Image1->SetZoom(100);
}

void TImageToolForm::CalcImageColors1Click() {
    if (!HasBitmap()) return;
    ShowMessage("Image contains " + std::to_string(FProc.CalcImageNumColors()) + " colors");
}

void TImageToolForm::Negative1Click() {
    if (!HasBitmap()) return;
    Prepare();
    FProc.Negative();
}

void TImageToolForm::GrayScale1Click() {
    if (!HasBitmap()) return;
    Prepare();
    FProc.ConvertToGray();
}

// The prompt defaults to n + 1, so an empty or non-numeric answer fails the c < n test and leaves
// the colours unchanged. For n = 300, entering 16 reduces to 16 colours and entering 300 does
// nothing.
void TImageToolForm::ReduceColors1Click() {
    if (!HasBitmap()) return;
    Prepare();
    const int n = FProc.CalcImageNumColors();
    const int c = StrToIntDef(InputBox("", "Enter number of colors", ""), n + 1);
    if (c >= 1 && c < n) FProc.ConvertTo(c);
}

// Nearest-pixel scaling goes through Qt, and any other filter goes to Resample with FProc's
// progress callback. Reporting 100 afterwards empties the bar. The zoom is reapplied even when the
// dialog is cancelled.
void TImageToolForm::Resize1Click() {
    if (!HasBitmap()) return;
    Prepare();
    TfResize dialog(this);
    dialog.StartWidth = PictureBitmap().Width();
    dialog.StartHeight = PictureBitmap().Height();
    if (ShowModal(dialog) == mrOk) {
        const int w = dialog.ChosenWidth(), h = dialog.ChosenHeight();
        // Zero or negative sizes are refused before any bitmap is made.
        if (w < 1 || h < 1) throw EConvertError("The width and height must be at least 1 pixel");
        CheckPictureSize(w, h);
        const TBitmap& source = PictureBitmap();
        TBitmap sized;
        if (dialog.ChosenFilter() == rfNone) {
            // Plain scaling: each new pixel takes the nearest old one.
            QImage scaled = source.ToQImage().scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation);
            sized = TBitmap::FromQImage(scaled);
            sized.SetPixelFormat(pf24bit);
        } else {
            sized = TBitmap(w, h, pf24bit);
            Resample(source, sized, dialog.ChosenFilter(), FProc.OnProgress, &FProc);
        }
        SetPicture(std::move(sized));
        ImxProc1Progress(100);
    }
    ReZoom();
}

void TImageToolForm::Effects1Click() {
    if (!HasBitmap() || !EffectsWindow()) return;
    Prepare();
    // The callback receives the shared processor, which is attached to the shown picture.
    EffectsWindow()(FProc, true);
}

// The dialog gets the picture through its own view, and only on OK is its result shown; the undo
// snapshot is taken either way.
void TImageToolForm::Rotate1Click() {
    if (!HasBitmap()) return;
    TfRotate dialog(this);
    dialog.Imx1()->Assign(PictureBitmap());
    Prepare();
    if (ShowModal(dialog) == mrOk) SetPicture(dialog.Imx1()->Bitmap());
    ReZoom();
}

void TImageToolForm::VerticalFlip1Click() {
    if (!HasBitmap()) return;
    Prepare();
    // Flip(1) serves the vertical command, and Flip(0) below serves the horizontal one.
    FProc.Flip(1);
}

void TImageToolForm::HorizontalFlip1Click() {
    if (!HasBitmap()) return;
    Prepare();
    FProc.Flip(0);
}

void TImageToolForm::ZoomComboChange() {
    ReZoom();
}

void TImageToolForm::Image1MouseDown(int x, int y) {
    // ZoomValue is called only for its check: a bad zoom text throws, and Guarded shows the error
    // instead of picking a colour.
    ZoomValue();
    if (!HasBitmap()) return;
    const TBitmap& b = PictureBitmap();
    const int px = ui->Image1->XScr2Bmp(x), py = ui->Image1->YScr2Bmp(y);
    // A click outside the picture, including on the margin around a small zoomed image, picks
    // nothing.
    if (px < 0 || py < 0 || px >= b.Width() || py >= b.Height()) return;
    SetTransparentColor(b.Pixel(px, py));
}

// Sets up the frame as SaveToFile does, but without the comment; the stream is rewound before the
// GIF is read back.
void TImageToolForm::GifPreviewButtonClick() {
    if (!HasBitmap()) return;
    giflist::TGIFImage gif;
    gif.Assign(PictureBitmap());
    gif.Frames(0).SetTransparentColor(ui->TransCheck->isChecked() ? FTransparentColor : clNone);
    // The preview shows the file as it would be written (colours reduced).
    TMemoryStream stream;
    gif.SaveToStream(stream);
    stream.SetPosition(0);
    giflist::TGIFImage written;
    written.LoadFromStream(stream);
    TImagePreview preview(this);
    preview.SetPicture(written);
    ShowModal(preview);
}

// Encodes through CompressedJPEG and decodes again, so the preview shows compression losses at the
// chosen quality.
void TImageToolForm::JPEGPreViewButtonClick() {
    if (!HasBitmap()) return;
    TMemoryStream stream;
    CompressedJPEG().SaveToStream(stream);
    stream.SetPosition(0);
    TJPEGImage compressed;
    compressed.LoadFromStream(stream);
    TImagePreview preview(this);
    preview.SetPicture(compressed);
    ShowModal(preview);
}

// Values are clamped to 0..100, and a report of 99 or more empties the bar, so a finished task
// leaves no full bar behind; 50 shows half, and 99 shows nothing.
void TImageToolForm::ImxProc1Progress(int percent) {
    ui->ProgressBar->setValue(std::clamp(percent, 0, 100));
    if (percent >= 99) ui->ProgressBar->setValue(0);
}
