/*
 * Implements the picture control. Writing a name runs Load, which picks a reader from the
 * upper-cased extension, and ImageName() caches the status it returns against the file's size and
 * time and the wanted bit depth. PictureChanged is hooked to the picture's change event in the
 * constructor: it drops that cache unless a load is running, resizes for AutoSize and repaints.
 * paintEvent draws either the banner line FWork at the text edges or the picture in PictureRect,
 * then the border, the caption and the OnPaint hook. Perform moves a banner one pixel every FSpeed
 * + 1 messages, and the clipboard methods copy, cut and paste the picture.
 */
#include "MultiImg.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScreen>

#include "platform/DLL95V1.h"
#include "platform/Dialogs.h"
#include "platform/Win1252.h"

TMultiImage::TMultiImage(QWidget* owner) : QWidget(owner) {
    resize(105, 105);
    // Any change to the picture made outside a load clears FLoaded, so a later ImageName() read
    // reloads the file.
    FPicture.OnChange = [this](TObject*) { PictureChanged(); };
}

TMultiImage::~TMultiImage() = default;

void TMultiImage::SetAutoSize(bool v) {
    FAutoSize = v;
    // Runs PictureChanged so that turning AutoSize on resizes to the current picture at once.
    PictureChanged();
}
void TMultiImage::SetCenter(bool v) {
    FCenter = v;
    update();
}
void TMultiImage::SetStretch(bool v) {
    FStretch = v;
    // Stretch and StretchRatio exclude each other; PictureRect tests FStretch first anyway.
    if (v) FStretchRatio = false;
    update();
}
void TMultiImage::SetStretchRatio(bool v) {
    FStretchRatio = v;
    if (v) FStretch = false;
    update();
}
void TMultiImage::SetBorderStyle(TBorderStyle v) {
    FBorderStyle = v;
    update();
}
// Example: 0 or 150 stores 25, while 80 stores 80.
void TMultiImage::SetJPegSaveQuality(int v) { FJPegSaveQuality = static_cast<uint8_t>(v >= 1 && v <= 100 ? v : 25); }
// Negatives store 0, 0 to 100 are kept as given, and 101 or more store 5.
void TMultiImage::SetJPegSaveSmooth(int v) { FJPegSaveSmooth = static_cast<uint8_t>(v >= 101 ? 5 : v < 0 ? 0 : v); }
void TMultiImage::SetText(const std::string& v) {
    FText = v;
    update();
}
void TMultiImage::SetColor(TColor c) {
    FColor = c;
    update();
}

void TMultiImage::SetImageName(const std::string& name) {
    FImageName = name;
    // The getter is called for its effect: it loads now, or keeps the cached load. The status it
    // returns is dropped here and read by a later ImageName().
    ImageName();
}

namespace {
// What tells one state of a named file from another: its size and modification time.
std::string FileStamp(const std::string& name) {
    // A missing file stamps as empty, so a cached status for it holds only while it stays missing.
    QFileInfo info(PathToQ(name));
    if (!info.exists()) return std::string();
    return std::to_string(info.size()) + ":" + std::to_string(info.lastModified().toMSecsSinceEpoch());
}
}  // namespace

std::string TMultiImage::ImageName() {
    // A read right after the load of the same, unchanged file gives that load's status: the
    // picture is decoded once, not once for the write and again for the read.
    const std::string stamp = FileStamp(FImageName);
    const int bits = BitsWanted();
    // Reuse needs the same name, size, time and wanted depth. A change of ImageReadRes, or of the
    // screen depth under lAutoMatic, forces a reload, as does a cleared FLoaded.
    if (FLoaded && FLoadedName == FImageName && FLoadedStamp == stamp && FLoadedBits == bits) return FStatus;
    // The picture assignments inside Load fire PictureChanged; FLoading keeps those from clearing
    // FLoaded.
    FLoading = true;
    try {
        FStatus = Load();
    } catch (...) {
        // On an exception the cache is dropped and the exception passes on, with FStatus still
        // holding the earlier status.
        FLoading = false;
        FLoaded = false;
        throw;
    }
    FLoading = false;
    FLoaded = true;
    FLoadedName = FImageName;
    FLoadedStamp = stamp;
    FLoadedBits = bits;
    return FStatus;
}

int TMultiImage::BitsWanted() const {
    switch (ImageReadRes) {
    case lColorVga: return 0;
    case lMonoChrome: return 1;
    case lColor16: return 4;
    case lColor256: return 8;
    case lColorTrue: return 24;
    case lAutoMatic: break;
    }
    QScreen* screen = QApplication::primaryScreen();
    int depth = screen ? screen->depth() : 24;
    // Automatic depth example: screen depth 1 or 4 gives 4; 8 gives 8; 16, 24 or 32 give 24; 5 to
    // 7 and 9 to 15 give 8. No screen counts as 24.
    return depth < 5 ? 4 : depth == 8 ? 8 : depth >= 16 ? 24 : 8;
}

void TMultiImage::Reset() {
    // Leaving a banner gives back the colour it replaced, but only while FColorSaved is set;
    // PasteFromClipboard clears it so the banner colour stays.
    if (FHorizontal || FVertical) {
        if (FColorSaved) FColor = FSavedColor;
        FColorSaved = false;
    }
    FHorizontal = FVertical = false;
    FPicture.Assign(static_cast<const TPicture*>(nullptr));
}

std::string TMultiImage::Load() {
    const std::string name = FImageName;
    const std::string upper = AnsiUpperCase(name);
    // Only the first four characters count, so ".JPEG" is read as ".JPE" and ".TIFF" as ".TIF".
    const std::string ext = AnsiUpperCase(ExtractFileExt(name)).substr(0, 4);
    // A .RES name is not checked as a file.
    if (ext != ".RES" && !FileExists(name)) {
        FPicture.Assign(static_cast<const TPicture*>(nullptr));
        return "file not found";
    }
    const int bits = BitsWanted();
    const int dither = ImageDither ? 1 : 0;

    // The status for metafiles and icons is never the upper-cased name, so callers comparing
    // against it treat these as not loaded even when they are drawn.
    if (ext == ".WMF" || ext == ".ICO") {
        Reset();
        try {
            FPicture.LoadFromFile(name);
        } catch (const Exception& e) {
            // Metafiles have no reader here; a damaged icon is reported the same way.
            if (ShowErrors()) MessageDlg(e.Message, mtError, mbOK);
        }
        RecordFileInfo(ext);
        return "Non TIF, JPeg, BMP, GIF, PNG or PCX Image";
    }
    if (ext == ".SCM" || ext == ".CMS") {
        Reset();
        try {
            if (ext == ".SCM") StartHorizontalBanner();
            else StartVerticalBanner();
        } catch (const Exception& e) {
            // A damaged message file (a missing line, a number field that is not a number)
            // shows nothing and says so in the status.
            Reset();
            FWork = TBitmap();
            FMessages.Clear();
            if (ShowErrors()) MessageDlg(e.Message, mtError, mbOK);
            RecordFileInfo(ext);
            return "Reading message file failed";
        }
        RecordFileInfo(ext);
        // A message file that was read reports the upper-cased name, as a loaded picture does.
        return upper;
    }

    using TLoader = bool (*)(const std::string&, int, int, const TProgressEvent&, TBitmap&, bool);
    TLoader loader = nullptr;
    const char* failed = nullptr;
    // The comma operator sets the reader and its failure text in one statement.
    if (ext == ".BMP" || ext == ".THB") loader = LoadBMP, failed = "Reading bmp file failed";
    else if (ext == ".JPG" || ext == ".JPE" || ext == ".THJ") loader = LoadJPEG, failed = "Reading jpg file failed";
    else if (ext == ".PNG") loader = LoadPNG, failed = "Reading png file failed";
    else if (ext == ".GIF") loader = LoadGIF, failed = "Reading gif file failed";
    else if (ext == ".TIF") loader = LoadTIFF, failed = "Reading tif file failed";
    else if (ext == ".PCX") loader = LoadPCX, failed = "Reading pcx file failed";

    bool ok = true;
    if (loader) {
        Reset();
        TBitmap work;
        ok = loader(name, bits, dither, nullptr, work, ShowErrors());
        if (!ok && ShowErrors()) MessageDlg(failed, mtInformation, mbOK);
        // The decoded bitmap replaces the picture even when the reader reported failure.
        FPicture.SetGraphic(&work);
        RecordFileInfo(ext);
    } else if (ext == ".RES") {
        Reset();
        TBitmap work;
        ok = LoadResBitmap("", ResourceNameOf(name), this, work);
        failed = "Reading resource file failed";
        if (!ok && ShowErrors()) MessageDlg(failed, mtInformation, mbOK);
        FPicture.SetGraphic(&work);
        RecordFileInfo(ext);
    } else {
        // Nothing reads this extension: the picture stays as it was.
        return "Unknown picture file extension";
    }
    // The status equals the upper-cased name exactly when the reader succeeded.
    return ok ? upper : failed;
}

// A vanished metafile, icon or message file records "ERR". For decoded formats, a failing
// GetImageInfo leaves the previous FFileType.
void TMultiImage::RecordFileInfo(const std::string& ext) {
    if (ext == ".RES") {
        FFileType = "RES";
    } else if (ext == ".WMF" || ext == ".ICO" || ext == ".SCM" || ext == ".CMS") {
        FFileType = FileExists(FImageName) ? ext.substr(1) : "ERR";
    } else {
        std::string type, second;
        int w = 0, h = 0, b = 0, i4 = 0, i5 = 0;
        if (GetImageInfo(FImageName, type, second, w, h, b, i4, i5, ShowErrors())) FFileType = type;
    }
}

void TMultiImage::PictureChanged() {
    if (!FLoading) FLoaded = false;   // the picture no longer is what the file gave
    // Only a non-empty picture resizes, so clearing the picture keeps the control's size.
    if (FAutoSize && FPicture.Width() > 0 && FPicture.Height() > 0) resize(FPicture.Width(), FPicture.Height());
    auto* b = dynamic_cast<TBitmap*>(FPicture.Graphic());
    // Qt may skip erasing only when a bitmap is exactly the control's size.
    setAttribute(Qt::WA_OpaquePaintEvent, b && b->Width() == width() && b->Height() == height());
    update();
}

TRect TMultiImage::PictureRect() {
    const int cw = width(), ch = height();
    const TRect client = Rect(0, 0, cw, ch);
    // Simple pictures use the graphic's own size and are never scaled by ratio; the others are
    // measured through the picture's bitmap.
    const bool simple = FFileType == "ICO" || FFileType == "WMF" || !ImageLibPalette;
    int w = FPicture.Width(), h = FPicture.Height();
    if (!simple && FPicture.Graphic()) {
        w = FPicture.Bitmap().Width();
        h = FPicture.Bitmap().Height();
    }
    if (FStretch) return client;
    // Example, client 200x100 and picture 50x100: s = 1, d = 150, giving left 75, width 50, height
    // 100. With picture 400x100: s = 0.5, d = 50, giving top 25, height 50, width 200.
    if (FStretchRatio && !simple) {
        if (w <= 0 || h <= 0) return client;
        if (h >= w) {
            double s = static_cast<double>(ch) / h;
            double d = cw - s * w;
            return Bounds(static_cast<int>(Round(d / 2)), 0, static_cast<int>(Round(cw - d)), ch);
        }
        double s = static_cast<double>(cw) / w;
        double d = ch - s * h;
        return Bounds(0, static_cast<int>(Round(d / 2)), cw, static_cast<int>(Round(ch - d)));
    }
    TRect r = Rect(0, 0, w, h);
    // Integer halves; a picture larger than the client gets a negative offset, for example (105 -
    // 300) / 2 = -97.
    if (FCenter) OffsetRect(r, (cw - w) / 2, (ch - h) / 2);
    return r;
}

void TMultiImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The background is filled with FColor, which during a banner is the banner's back colour.
    p.fillRect(rect(), ToQColor(FColor));
    if (FHorizontal || FVertical) {
        // FWork is drawn at its own size at the edges that Perform moves.
        if (!FWork.Empty()) FWork.Draw(p, Bounds(FHorizontal ? FTextLeftEdge : FTextLeftEdge, FTextTopEdge,
                                                 FWork.Width(), FWork.Height()));
    } else if (FPicture.Graphic() && !FPicture.Graphic()->Empty()) {
        TRect target = PictureRect();
        const bool simple = FFileType == "ICO" || FFileType == "WMF" || !ImageLibPalette;
        if (simple) FPicture.Graphic()->Draw(p, target);
        else FPicture.Bitmap().Draw(p, target);
    }
    if (FBorderStyle == bsSingle) {
        p.setPen(Qt::black);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    if (!FText.empty()) DrawCaption(p);
    if (OnPaint) OnPaint(this);
}

void TMultiImage::DrawCaption(QPainter& p) {
    p.save();
    QFont f = FFont.ToQFont();
    p.setFont(f);
    QFontMetrics fm(f);
    // Opaque mode fills behind the text with the control's colour.
    p.setBackgroundMode(TextTransParent ? Qt::TransparentMode : Qt::OpaqueMode);
    p.setBackground(ToQColor(FColor));
    const QString text = ToQString(FText);
    auto out = [&](int x, int y, TColor c) {
        p.save();
        p.translate(x, y);
        // A positive Qt angle turns clockwise on screen, so the sign is flipped to make TextRotate
        // counter-clockwise.
        p.rotate(-TextRotate);
        p.setPen(ToQColor(c));
        // The baseline sits at the ascent, so the text's top-left lands at the given point.
        p.drawText(QPoint(0, fm.ascent()), text);
        p.restore();
    };
    // The shadow is drawn first, 2 pixels right and down, so the text is painted over it.
    if (TextShadow) out(TextLeft + 2, TextTop + 2, ColorToRGB(TextShadowColor));
    out(TextLeft, TextTop, FFont.Color);
    p.restore();
}

// ----------------------------------------------------------------------------------- banners

namespace {
QSize TextSize(const TFont& font, const std::string& text) {
    QFontMetrics fm(font.ToQFont());
    return QSize(fm.horizontalAdvance(ToQString(text)), fm.height());
}

TBitmap RenderLine(const TFont& font, const std::string& text, int w, int h, TColor back) {
    // At least 1x1, so an empty text still gives a valid image.
    QImage img(std::max(1, w), std::max(1, h), QImage::Format_RGB32);
    img.fill(ToQColor(back));
    QPainter p(&img);
    p.setFont(font.ToQFont());
    p.setPen(ToQColor(font.Color));
    p.drawText(QPoint(0, QFontMetrics(font.ToQFont()).ascent()), ToQString(text));
    p.end();
    return TBitmap::FromQImage(img);
}
}  // namespace

void TMultiImage::StartHorizontalBanner() {
    FPicture.Assign(static_cast<const TPicture*>(nullptr));
    // The size is captured at the start; later resizes do not move the wrap points.
    FBannerWidth = width();
    FBannerHeight = height();
    FBannerFont = FFont;
    if (!ReadScrollMessage(FImageName, FBannerFont, FSpeed, FBannerText, FBannerBack)) return;
    QSize sz = TextSize(FBannerFont, FBannerText);
    FTextWidth = sz.width();
    FTextHeight = sz.height();
    // The text starts just past the right edge and moves left until its right edge passes 0.
    FTextLeftEdge = FBannerWidth;
    FTextRightEdge = FBannerWidth + FTextWidth;
    FTextTopEdge = (FBannerHeight - FTextHeight) / 2;
    FWork = RenderLine(FBannerFont, FBannerText, FTextWidth, FTextHeight, FBannerBack);
    // The current colour is saved and replaced by the banner's back colour.
    FSavedColor = FColor;
    FColorSaved = true;
    FColor = FBannerBack;
    FTicks = 0;
    FHorizontal = true;
    update();
}

void TMultiImage::StartVerticalBanner() {
    FPicture.Assign(static_cast<const TPicture*>(nullptr));
    FBannerFont = FFont;
    // On a failed read, or an empty list, no message is prepared and FVertical stays false.
    if (!ReadMessageList(FImageName, FBannerFont, FSpeed, FMessages, FBannerBack)) return;
    FMessageIndex = 0;
    FTicks = 0;
    if (FMessages.Count() > 0) PrepareMessage(0);
}

void TMultiImage::PrepareMessage(int index) {
    std::string text = FMessages[index];
    // Example: "Hi" becomes "  Hi ". An empty message becomes "  " and gains no trailing blank.
    if (text.empty() || text.front() != ' ') text = "  " + text;
    if (text.back() != ' ') text += ' ';
    FBannerText = text;
    FBannerWidth = width();
    FBannerHeight = height();
    QSize sz = TextSize(FBannerFont, text);
    int w = sz.width();
    // One more average character; a text of blanks alone has none to average.
    if (text.size() > 2) w += w / static_cast<int>(text.size() - 2);
    FTextWidth = w;
    FTextHeight = sz.height();
    FTextLeftEdge = (FBannerWidth - FTextWidth) / 2;
    FTextTopEdge = FBannerHeight;
    FTextBottomEdge = FBannerHeight + FTextHeight;
    // The colour is saved only on the first message, so the original survives the whole cycle.
    if (!FColorSaved) {
        FSavedColor = FColor;
        FColorSaved = true;
        FColor = FBannerBack;
    }
    // Five extra rows match the -FTextHeight - 5 limit in Perform.
    FWork = RenderLine(FBannerFont, text, FTextWidth, FTextHeight + 5, FBannerBack);
    FVertical = true;
    update();
}

intptr_t TMultiImage::Perform(uint32_t msg, intptr_t, intptr_t) {
    if (msg == WM_BANNER_HORIZONTAL && FHorizontal) {
        // Example: with FSpeed 1, the text moves on every second message.
        if (++FTicks > FSpeed) {
            FTicks = 0;
            --FTextLeftEdge;
            --FTextRightEdge;
            // Once fully past the left edge, the text restarts just past the right edge.
            if (FTextRightEdge < 0) {
                FTextLeftEdge = FBannerWidth;
                FTextRightEdge = FBannerWidth + FTextWidth;
            }
        }
        update();
    } else if (msg == WM_BANNER_VERTICAL && FVertical) {
        if (++FTicks > FSpeed) {
            FTicks = 0;
            --FTextTopEdge;
            --FTextBottomEdge;
            // Once the line has risen fully above the top, the next message is prepared, which
            // puts its top back at FBannerHeight.
            if (FTextTopEdge < -FTextHeight - 5) {
                if (FMessages.Count() == 0) {
                    FTextTopEdge = FBannerHeight;
                    FTextBottomEdge = FBannerHeight + FTextHeight;
                } else {
                    // After the last message it wraps to the first.
                    FMessageIndex = (FMessageIndex + 1) % FMessages.Count();
                    PrepareMessage(FMessageIndex);
                }
            }
        }
        update();
    }
    return 0;
}

// --------------------------------------------------------------------------------- clipboard

void TMultiImage::CopyToClipboard() {
    if (!FPicture.Graphic() || FPicture.Graphic()->Empty()) return;
    QApplication::clipboard()->setImage(FPicture.Graphic()->ToBitmap().ToQImage());
}

void TMultiImage::CutToClipboard() {
    CopyToClipboard();
    // Clearing fires PictureChanged, so the next ImageName() read reloads the file.
    FPicture.Assign(static_cast<const TPicture*>(nullptr));
}

void TMultiImage::PasteFromClipboard() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasImage()) return;
    FHorizontal = FVertical = false;   // the banner's colour stays
    // A later Reset then keeps the current colour.
    FColorSaved = false;
    TBitmap b = TBitmap::FromQImage(qvariant_cast<QImage>(data->imageData()));
    FPicture.SetGraphic(&b);
}

void TMultiImage::keyPressEvent(QKeyEvent* e) {
    // Only Shift and Control are compared, so Alt held as well does not block a shortcut;
    // Control+Shift falls to the base class.
    const auto mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    if (e->key() == Qt::Key_Insert && mods == Qt::ShiftModifier) PasteFromClipboard();
    else if (e->key() == Qt::Key_Insert && mods == Qt::ControlModifier) CopyToClipboard();
    else if (e->key() == Qt::Key_Delete && mods == Qt::ShiftModifier) CutToClipboard();
    else if (e->key() == Qt::Key_C && mods == Qt::ControlModifier) CopyToClipboard();
    else if (e->key() == Qt::Key_V && mods == Qt::ControlModifier) PasteFromClipboard();
    else if (e->key() == Qt::Key_X && mods == Qt::ControlModifier) CutToClipboard();
    else QWidget::keyPressEvent(e);
}
