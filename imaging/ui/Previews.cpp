/*
 * Implements a preview dialog for colour and filter effects on a 24-bit bitmap. A TPreviewView
 * shows the source, which can be zoomed and dragged, and whatever part of it is visible is copied
 * to the result view and snapshotted with SaveUndo. Every control change restores that snapshot
 * and applies the current TPreviewEffect again, so effects never stack. Controls write straight
 * into FEffect, and FGuard is raised while code sets controls so that their change handlers stay
 * quiet. On accept the same effect is applied to the whole source, and ExecutePreviews and
 * DoPreviews copy that result back to the caller's bitmap or selection.
 */
#include "Previews.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "HSVBox.h"
#include "HistogramBox.h"
#include "RulerBox.h"
#include "imaging/ImxProc.h"
#include "platform/Dialogs.h"
#include "platform/ShowModal.h"
#include "platform/Win1252.h"
#include "ui_Previews.h"

// ---------------------------------------------------------------------------------- TPreviewView

TPreviewView::TPreviewView(QWidget* parent) : QWidget(parent) {}

void TPreviewView::SetBitmap(const TBitmap& b) {
    // ViewChanged repaints and fires OnViewChange; for the source view that makes the dialog
    // rebuild its preview.
    FBitmap = b;
    ViewChanged();
}

void TPreviewView::SetZoom(double z) {
    // The negated test also rejects NaN, which a plain z <= 0 would let through.
    if (!(z > 0)) return;
    FZoom = std::clamp(z, 1.0 / 64, 64.0);
    // Re-clamping the scroll is needed because a smaller zoom shrinks the scrollable range.
    SetScroll(FScroll);
}

void TPreviewView::SetScroll(QPoint p) {
    const QRect drawn = DrawnRect();
    // Scrolling only where the drawn picture is larger than the view.
    const int maxX = std::max(0, int((drawn.width() - width()) / FZoom));
    const int maxY = std::max(0, int((drawn.height() - height()) / FZoom));
    FScroll = QPoint(std::clamp(p.x(), 0, maxX), std::clamp(p.y(), 0, maxY));
    ViewChanged();
}

void TPreviewView::Fit() {
    // Nothing to fit for an empty bitmap or a view with no area, which would also divide by zero.
    if (FBitmap.Empty() || width() < 1 || height() < 1) return;
    // Capped at 1, so small pictures are shown at their own size and never enlarged.
    FZoom = std::min({1.0, double(width()) / FBitmap.Width(), double(height()) / FBitmap.Height()});
    FScroll = QPoint();
    ViewChanged();
}

QRect TPreviewView::DrawnRect() const {
    // Each side smaller than the view is centred and ignores the scroll; a larger side is shifted
    // left or up by the scroll in screen pixels. For example, a 200-wide bitmap at zoom 0.5 gives
    // w = 100, so in a 300-wide view x = 100.
    const int w = int(std::lround(FBitmap.Width() * FZoom)), h = int(std::lround(FBitmap.Height() * FZoom));
    const int x = w < width() ? (width() - w) / 2 : -int(std::lround(FScroll.x() * FZoom));
    const int y = h < height() ? (height() - h) / 2 : -int(std::lround(FScroll.y() * FZoom));
    return QRect(x, y, w, h);
}

TBitmap TPreviewView::DrawnPart() const {
    const QRect drawn = DrawnRect();
    // Only the on-screen intersection is grabbed, so the result view gets exactly what the source
    // view shows, at screen resolution.
    const QRect part = drawn & rect();
    if (part.isEmpty() || FBitmap.Empty()) return TBitmap();
    QImage shot(part.size(), QImage::Format_RGB32);
    QPainter p(&shot);
    p.drawImage(drawn.translated(-part.topLeft()), FBitmap.ToQImage());
    p.end();
    TBitmap result = TBitmap::FromQImage(shot);
    // The effects run only on 24-bit bitmaps, so the RGB32 grab is converted.
    result.SetPixelFormat(pf24bit);
    return result;
}

bool TPreviewView::BitmapPoint(QPoint p, QPoint& pixel) const {
    const QRect drawn = DrawnRect();
    if (!drawn.contains(p) || FZoom <= 0) return false;
    // The min keeps rounding at the right or bottom edge from yielding a column or row one past
    // the bitmap.
    pixel = QPoint(std::min(int((p.x() - drawn.x()) / FZoom), FBitmap.Width() - 1),
                   std::min(int((p.y() - drawn.y()) / FZoom), FBitmap.Height() - 1));
    return true;
}

void TPreviewView::ViewChanged() {
    update();
    if (OnViewChange) OnViewChange(this);
}

void TPreviewView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Areas not covered by the picture show the palette's dark colour.
    p.fillRect(rect(), palette().color(QPalette::Dark));
    if (!FBitmap.Empty()) p.drawImage(DrawnRect(), FBitmap.ToQImage());
}

void TPreviewView::resizeEvent(QResizeEvent*) { ViewChanged(); }

void TPreviewView::wheelEvent(QWheelEvent* e) {
    if (!(MouseInteract & miZoom)) return;
    // Each wheel step doubles or halves the zoom; SetZoom keeps it within 1/64..64.
    SetZoom(e->angleDelta().y() > 0 ? FZoom * 2 : FZoom / 2);
}

void TPreviewView::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    FDragFrom = e->position().toPoint();
    // A press always reaches OnMouseDown, but dragging starts only when scrolling is allowed.
    FDragging = MouseInteract & miScroll;
    if (OnMouseDown) OnMouseDown(FDragFrom);
}

void TPreviewView::mouseMoveEvent(QMouseEvent* e) {
    if (!FDragging || FZoom <= 0) return;
    const QPoint d = e->position().toPoint() - FDragFrom;
    FDragFrom = e->position().toPoint();
    // The mouse delta is turned into bitmap pixels and subtracted, so the picture follows the
    // mouse; the integer cast drops sub-pixel movement.
    SetScroll(FScroll - QPoint(int(d.x() / FZoom), int(d.y() / FZoom)));
}

void TPreviewView::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    FDragging = false;
    if (OnMouseUp) OnMouseUp(e->position().toPoint());
}

// ---------------------------------------------------------------------------------- the effects

void ApplyPreviewEffect(TBitmap& bitmap, const TPreviewEffect& e, const TImxProgressEvent& progress) {
    // Any other pixel format is left untouched, because every routine here works on three bytes
    // per pixel.
    if (bitmap.Empty() || bitmap.PixelFormat() != pf24bit) return;
    const TImxArea area = WholeArea(bitmap, progress);
    switch (e.Page) {
    case ppContrast:
        // Contrast pulls toward the source's mean colour stored in the effect, then one brightness
        // value is added to all three channels.
        Contrast(bitmap, e.Contrast, e.MeanR, e.MeanG, e.MeanB, area);
        IntensityRGB(bitmap, e.Brightness, e.Brightness, e.Brightness, area);
        break;
    case ppHSV: AdjustHSV(bitmap, e.HsvH, e.HsvS, e.HsvV, area); break;
    case ppHSL: AdjustHSL(bitmap, e.HslH, e.HslS, e.HslL, area); break;
    case ppRGB: IntensityRGB(bitmap, e.R, e.G, e.B, area); break;
    case ppFilter: ApplyFilter(bitmap, e.Filter, area); break;
    case ppEqualization:
        // Threshold runs first, then levels, then the optional equalization, all on the same area.
        Threshold(bitmap, e.ThresholdLow, e.ThresholdHigh, 0x000000, 0xFFFFFF, area);
        Levels(bitmap, e.LevelsLow, e.LevelsHigh, area);
        if (e.AutoEqualize) Equalize(bitmap, area);
        break;
    }
}

namespace {

constexpr const char* kFilterFiles = "Filter files (*.flt)|*.flt|All files (*)|*";

struct TPreset {
    const char* Name;
    TGraphFilter Filter;
};
const TPreset kPresets[] = {
    {"None", {{0, 0, 0, 0, 1, 0, 0, 0, 0}, 0}},
    {"Blur", {{1, 1, 1, 1, 1, 1, 1, 1, 1}, 9}},
    {"Edges", {{1, 1, 1, 1, -8, 1, 1, 1, 1}, 1}},
    {"Emboss", {{-1, 0, 1, -1, 1, 1, -1, 0, 1}, 1}},
    {"High Pass 1", {{0, -1, 0, -1, 5, -1, 0, -1, 0}, 1}},
    {"High Pass 2", {{-1, -1, -1, -1, 9, -1, -1, -1, -1}, 1}},
    {"High Pass 3", {{1, -2, 1, -2, 5, -2, 1, -2, 1}, 1}},
    {"Low Pass 1", {{1, 1, 1, 1, 1, 1, 1, 1, 1}, 10}},
    {"Low Pass 2", {{1, 2, 1, 2, 4, 2, 1, 2, 1}, 16}},
};

// The captions of one language: English as in the form, then Italian and German.
struct TCaption {
    const char* Object;   // "" for the window title; "#<tab>" for a page; "?<name>" for a hint
    const char* Text[3];
};
const TCaption kCaptions[] = {
    {"", {"Previews", "Anteprima", "Vorschau"}},
    {"Label1", {"Source:", "Originale:", "Quelle:"}},
    {"Label2", {"Result:", "Elaborata:", "Ergebnis:"}},
    {"Button2", {"Cancel", "Annulla", "Abbrechen"}},
    {"?SpeedButton1", {"Lock preview", "Blocca anteprima", "Vorschau einfrieren"}},
    {"?Button6", {"Copy Result to Source", "Copia Risultato nell'Originale", "Kopiere Ergebnis zur Quelle"}},
    {"Button3", {"&Preview", "&Anteprima", "&Vorschau"}},
    {"#TabContrast", {"Contrast", "Contrasto", "Kontrast"}},
    {"TrackLabel1", {"&Contrast:", "&Contrasto:", "&Kontrast:"}},
    {"TrackLabel2", {"&Brightness:", "&Luminosit\xE0:", "&Helligkeit:"}},
    {"TrackLabel3", {"&Hue (H):", "&Tonalit\xE0 (H):", "&Farbe (H):"}},
    {"TrackLabel4", {"&Saturation (S):", "&Saturazione (S):", "&S\xE4ttigung (S):"}},
    {"TrackLabel5", {"&Value (V):", "&Brillantezza (V):", "&Helligkeit (V):"}},
    {"BaseLabel", {"Base color:", "Colore base:", "Basisfarbe:"}},
    {"NewLabel", {"New color:", "Nuovo colore:", "Neue Farbe:"}},
    {"TrackLabel6", {"&Hue (H):", "&Tonalit\xE0 (H):", "&Farbe (H):"}},
    {"TrackLabel7", {"&Saturation (S):", "&Saturazione (S):", "&S\xE4ttigung (S):"}},
    {"TrackLabel8", {"&Luminosity (L):", "&Luminosit\xE0 (L):", "&Helligkeit (L):"}},
    {"TrackLabel9", {"&Red (R):", "&Rosso (R):", "&Rot (R):"}},
    {"TrackLabel10", {"&Green (G):", "&Verde (G):", "&Gr\xFCn (G):"}},
    {"TrackLabel11", {"&Blue (B):", "&Blu (B):", "&Blau (B):"}},
    {"#TabFilter", {"User filter", "Filtri utente", "Benutzer Filter"}},
    {"FilterGroup", {" Filter values", " Valori filtro ", " Filter Werte "}},
    {"PresetGroup", {" Presets", " Presettati ", " Voreinstellungen "}},
    {"DivisorLabel", {"Divisor:", "Divisore", "Teiler"}},
    {"LoadBtn", {"&Load", "&Carica", "&Laden"}},
    {"SaveBtn", {"&Save", "&Salva", "&Speichern"}},
    {"#TabEqualization", {"Equalization", "Equalizzazione", "Ausgleichen"}},
    {"EqualizationLabel", {"Equalization", "Equalizzazione", "Ausgleichen"}},
    {"ThresholdLabel", {"Threshold", "Soglia", "Durchsatz"}},
    {"AutoEqualize", {"Auto equalize", "Equalizza", "Ausgleichen"}},
    {"HistogramGroup", {" Histogram ", " Istogramma ", " Histogramm "}},
};
// Channel rows in the order of the CheckList items (red, green, blue, gray), one column per
// language.
const char* const kChannelNames[4][3] = {
    {"Red", "Rosso", "Rot"}, {"Green", "Verde", "Gr\xFCn"}, {"Blue", "Blu", "Blau"}, {"Gray", "Grigio", "Grau"}};

// Text that is not a whole number counts as 0.
int Number(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// Channel 0 is the lowest byte. For example, c = 0x00102030, channel 1, v = 0x80 gives 0x00108030;
// v is clamped to 0..255 first.
TColor WithChannel(TColor c, int channel, int v) {
    const int shift = 8 * channel;
    return (c & ~(TColor(0xFF) << shift)) | (TColor(std::clamp(v, 0, 255)) << shift);
}

}  // namespace

// ------------------------------------------------------------------------------------ TfPreviews

TfPreviews::TfPreviews(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Previews>()), FProc(std::make_unique<TImxProc>()) {
    ui->setupUi(this);
    // The source view may be zoomed and dragged; the result view keeps its default interaction.
    ui->Imx1->MouseInteract = TPreviewView::miZoom | TPreviewView::miScroll;
    // Checked means live preview, so every change redraws the result at once.
    ui->SpeedButton1->setChecked(true);
    for (const TPreset& p : kPresets) ui->PresetList->addItem(ToQString(p.Name));
    for (const auto& names : kChannelNames) {
        auto* item = new QListWidgetItem(ToQString(names[0]), ui->CheckList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // The processor works on the result view's bitmap, so the histogram box attached to it
    // reflects the previewed result.
    FProc->SetBitmap(&ui->Imx2->Bitmap());
    ui->HistogramBox1->SetAttachedImxProc(FProc.get());
    for (TRulerBox* r : {ui->RulerBox1, ui->RulerBox2}) {
        r->SetBackground(clSilver);
        r->SetDotPerUnit(1.1333333333333333);
        r->SetFrequency(16);
        r->SetLabelFreq(32);
        r->SetViewMax(255);
        r->SetGripsCount(2);
    }
    ui->RulerBox2->SetRuler(false);
    ui->RulerBox2->SetFitInView(true);

    connect(ui->Button1, &QPushButton::clicked, this, &TfPreviews::accept);
    connect(ui->Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->Button3, &QPushButton::clicked, this, &TfPreviews::PreviewNow);
    connect(ui->Button6, &QPushButton::clicked, this, &TfPreviews::CopyResultToSource);
    // The Preview button is only useful while live preview is off.
    connect(ui->SpeedButton1, &QToolButton::toggled, this, [this](bool live) { ui->Button3->setEnabled(!live); });
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (!FGuard) RefreshPreview();
    });
    // Any zoom, scroll or resize of the source view rebuilds the preview unless the dialog is
    // setting itself up.
    ui->Imx1->OnViewChange = [this](TObject*) {
        if (!FGuard) RefreshPreview();
    };
    WireTrackBars();
    WireFilter();
    WireEqualization();
}

TfPreviews::~TfPreviews() {
    // The histogram box is detached from the processor and the source view's callback is cleared
    // before the dialog's members are torn down, so neither calls back into a half-destroyed
    // dialog.
    ui->HistogramBox1->SetAttachedImxProc(nullptr);
    ui->Imx1->OnViewChange = nullptr;
}

TBitmap& TfPreviews::Source() { return ui->Imx1->Bitmap(); }

void TfPreviews::SetSource(const TBitmap& bitmap) { ui->Imx1->SetBitmap(bitmap); }

void TfPreviews::SetLivePreview(bool live) {
    ui->SpeedButton1->setChecked(live);
    ui->Button3->setEnabled(!live);
}

void TfPreviews::SetLanguage(TMsgLanguage language) {
    // English needs no change, because the form already carries the English texts; any language
    // other than Italian falls to the German column.
    if (language == msEnglish) return;
    const int k = language == msItalian ? 1 : 2;
    for (const TCaption& c : kCaptions) {
        const QString text = ToQString(c.Text[k]);
        const std::string object = c.Object;
        if (object.empty()) {
            setWindowTitle(text);
        } else if (object[0] == '#') {
            QWidget* page = findChild<QWidget*>(ToQString(object.substr(1)));
            ui->PageControl1->setTabText(ui->PageControl1->indexOf(page), text);
        } else if (object[0] == '?') {
            findChild<QWidget*>(ToQString(object.substr(1)))->setToolTip(text);
        } else if (QObject* o = findChild<QObject*>(ToQString(object))) {
            // Group boxes show their caption through title, and the other widgets through text.
            o->setProperty(qobject_cast<QGroupBox*>(o) ? "title" : "text", text);
        }
    }
    for (int i = 0; i < 4; ++i) ui->CheckList->item(i)->setText(ToQString(kChannelNames[i][k]));
}

TPreviewPage TfPreviews::ActivePage() const {
    const QWidget* page = ui->PageControl1->currentWidget();
    const QWidget* pages[] = {ui->TabContrast, ui->TabHSV, ui->TabHSL, ui->TabRGB, ui->TabFilter, ui->TabEqualization};
    // The array follows TPreviewPage's order, so the index is the enum value; an unknown page
    // counts as contrast.
    for (int i = 0; i < 6; ++i)
        if (page == pages[i]) return TPreviewPage(i);
    return ppContrast;
}

// --- track bars and their numbers

void TfPreviews::WireTrackBars() {
    Ui::Previews& c = *ui;
    struct TBar {
        QSlider* Bar;
        QLineEdit* Edit;
        // Each bar writes its own member of FEffect through this member pointer.
        int TPreviewEffect::*Value;
    };
    const TBar bars[] = {{c.TrackBar1, c.Edit1, &TPreviewEffect::Contrast}, {c.TrackBar2, c.Edit2, &TPreviewEffect::Brightness},
                         {c.TrackBar3, c.Edit3, &TPreviewEffect::HsvH},     {c.TrackBar4, c.Edit4, &TPreviewEffect::HsvS},
                         {c.TrackBar5, c.Edit5, &TPreviewEffect::HsvV},     {c.TrackBar6, c.Edit6, &TPreviewEffect::HslH},
                         {c.TrackBar7, c.Edit7, &TPreviewEffect::HslS},     {c.TrackBar8, c.Edit8, &TPreviewEffect::HslL},
                         {c.TrackBar9, c.Edit9, &TPreviewEffect::R},        {c.TrackBar10, c.Edit10, &TPreviewEffect::G},
                         {c.TrackBar11, c.Edit11, &TPreviewEffect::B}};
    for (const TBar& b : bars) {
        connect(b.Bar, &QSlider::valueChanged, this, [this, b](int v) {
            // Skipping equal values stops the echo from the edit's handler re-entering this one.
            if (FGuard || FEffect.*b.Value == v) return;
            FEffect.*b.Value = v;
            // Blocking the edit's signals while its text is set keeps the two handlers from
            // feeding each other.
            const QSignalBlocker block(b.Edit);
            b.Edit->setText(QString::number(v));
            Changed();
        });
        connect(b.Edit, &QLineEdit::textEdited, this, [this, b](const QString& text) {
            if (FGuard) return;
            // textEdited fires only for typing, and the typed number is clamped into the slider's
            // range before it is stored.
            const int v = std::clamp(Number(text), b.Bar->minimum(), b.Bar->maximum());
            FEffect.*b.Value = v;
            const QSignalBlocker block(b.Bar);
            b.Bar->setValue(v);
            Changed();
        });
    }
    // Either colour box sets the HSV bars to the new colour less the base colour.
    const auto colours = [this](TObject*) {
        if (FGuard) return;
        // Setting the HSV bars fires their valueChanged handlers, which store the values and call
        // Changed.
        ui->TrackBar3->setValue(ui->HSVBox2->Hue() - ui->HSVBox1->Hue());
        ui->TrackBar4->setValue(ui->HSVBox2->Sat() - ui->HSVBox1->Sat());
        ui->TrackBar5->setValue(ui->HSVBox2->Val() - ui->HSVBox1->Val());
    };
    c.HSVBox1->OnChange = colours;
    c.HSVBox2->OnChange = colours;
    // On the HSV page the result's pixel under the mouse becomes the base colour.
    const auto pick = [this](QPoint pos) {
        QPoint px;
        // Picking happens only on the HSV page and only inside the drawn picture, using the
        // result's pixel, which already carries the current effect.
        if (ActivePage() != ppHSV || !ui->Imx2->BitmapPoint(pos, px)) return;
        const TColor c = ui->Imx2->Bitmap().Pixel(px.x(), px.y());
        int h, s, v;
        RGBToHSV(GetRValue(c), GetGValue(c), GetBValue(c), h, s, v);
        ui->HSVBox1->SetHue(h);
        ui->HSVBox1->SetSat(s);
        ui->HSVBox1->SetVal(v);
    };
    c.Imx2->OnMouseDown = pick;
    c.Imx2->OnMouseUp = pick;
}

// --- user filter

void TfPreviews::SetFilterEdits(const TGraphFilter& f) {
    const bool guard = FGuard;
    // The guard is saved and restored rather than cleared, so a caller that had already raised it
    // keeps it raised; it stops the nine spin boxes from each triggering a preview.
    FGuard = true;
    for (int i = 0; i < 9; ++i) findChild<QSpinBox*>(QStringLiteral("FilterEdit%1").arg(i))->setValue(f.Values[size_t(i)]);
    ui->DivisorEdit->setValue(f.Divisor);
    FGuard = guard;
    // The effect is set directly because the guarded handlers did not store the values.
    FEffect.Filter = f;
}

void TfPreviews::WireFilter() {
    for (int i = 0; i < 9; ++i)
        connect(findChild<QSpinBox*>(QStringLiteral("FilterEdit%1").arg(i)), &QSpinBox::valueChanged, this, [this, i](int v) {
            if (FGuard) return;
            FEffect.Filter.Values[size_t(i / 3 * 3 + i % 3)] = v;
            Changed();
        });
    connect(ui->DivisorEdit, &QSpinBox::valueChanged, this, [this](int v) {
        if (FGuard) return;
        FEffect.Filter.Divisor = v;
        Changed();
    });
    connect(ui->PresetList, &QListWidget::currentRowChanged, this, [this](int row) {
        // A row of -1 occurs when the list is cleared and is ignored.
        if (FGuard || row < 0 || row >= int(std::size(kPresets))) return;
        SetFilterEdits(kPresets[row].Filter);
        Changed();
    });
    connect(ui->LoadBtn, &QPushButton::clicked, this, [this] {
        TFileDialogOptions o;
        o.Filter = kFilterFiles;
        if (!OpenFileDialog(o)) return;
        try {
            TGraphFilter f;
            // Load errors come as exceptions and are shown to the user, leaving the current filter
            // unchanged.
            LoadFilterFromFile(o.FileName, f);
            SetFilterEdits(f);
            Changed();
        } catch (const std::exception& e) {
            MessageDlg(e.what(), mtError, mbOK);
        }
    });
    connect(ui->SaveBtn, &QPushButton::clicked, this, [this] {
        TFileDialogOptions o;
        o.Filter = kFilterFiles;
        o.DefaultExt = "flt";
        if (!SaveFileDialog(o)) return;
        try {
            SaveFilterToFile(o.FileName, FEffect.Filter);
        } catch (const std::exception& e) {
            MessageDlg(e.what(), mtError, mbOK);
        }
    });
}

// --- equalization

void TfPreviews::WireEqualization() {
    connect(ui->CheckList, &QListWidget::itemChanged, this, [this] {
        unsigned kinds = 0;
        for (int i = 0; i < 4; ++i)
            if (ui->CheckList->item(i)->checkState() == Qt::Checked) kinds |= 1u << i;
        ui->HistogramBox1->SetHistogramKind(kinds);
        // The histogram's plot may move when its kind changes, so the ruler is aligned again.
        AlignRuler();
    });
    for (TRulerBox* r : {ui->RulerBox1, ui->RulerBox2})
        r->OnRulerPosChange = [this, r](TObject*, int grip) { RulerMoved(r, grip); };
    connect(ui->AutoEqualize, &QToolButton::toggled, this, [this](bool on) {
        if (FGuard) return;
        FEffect.AutoEqualize = on;
        Changed();
    });
}

void TfPreviews::AlignRuler() {
    // The threshold ruler's units fall on the histogram's levels.
    const THistogramBox& h = *ui->HistogramBox1;
    TRulerBox& r = *ui->RulerBox1;
    // A plot with no width would give a zero scale.
    if (h.PlotWidth() <= 0) return;
    // The offset is the horizontal distance, in dialog coordinates, from the ruler's left edge to
    // the plot's left edge.
    const int offset = h.mapTo(this, QPoint(h.PlotLeft(), 0)).x() - r.mapTo(this, QPoint(0, 0)).x();
    // 256 levels span the plot. For example, a plot width of 512 gives 2 dots per unit, and an
    // offset of 10 then gives a view position of -5, which puts level 0 on the plot's left edge.
    r.SetDotPerUnit(h.PlotWidth() / 256.0);
    r.SetViewPos(-offset / r.DotPerUnit());
}

void TfPreviews::RulerMoved(TRulerBox* ruler, int grip) {
    // The moving grip pushes the other: the first stays at or below the second.
    const double low = ruler->GripsPos(0), high = ruler->GripsPos(1);
    if (low > high) {
        if (grip == 0) ruler->SetGripsPos(1, low);
        else ruler->SetGripsPos(0, high);
        return;   // the pushed grip's change stores both
    }
    // The first ruler sets the threshold and the second sets the levels.
    const bool threshold = ruler == ui->RulerBox1;
    (threshold ? ui->ThLow : ui->EqLow)->setText(QString::number(int(std::trunc(low))));
    (threshold ? ui->ThHigh : ui->EqHigh)->setText(QString::number(int(std::trunc(high))));
    // The labels follow the grips even during setup, but the effect changes only when the guard is
    // down.
    if (FGuard) return;
    TColor& lo = threshold ? FEffect.ThresholdLow : FEffect.LevelsLow;
    TColor& hi = threshold ? FEffect.ThresholdHigh : FEffect.LevelsHigh;
    // Gray checked sets all three channels; otherwise only the checked colour channels take the
    // new bounds.
    const bool grey = ui->CheckList->item(3)->checkState() == Qt::Checked;
    for (int ch = 0; ch < 3; ++ch) {
        if (!grey && ui->CheckList->item(ch)->checkState() != Qt::Checked) continue;
        lo = WithChannel(lo, ch, int(std::trunc(low)));
        hi = WithChannel(hi, ch, int(std::trunc(high)));
    }
    Changed();
}

// --- activation, preview, results

void TfPreviews::ResetControls() {
    const bool guard = FGuard;
    FGuard = true;
    Ui::Previews& c = *ui;
    const TPreviewPage page = FEffect.Page;
    // Everything but the active page goes back to defaults, and the means are recomputed because
    // Contrast needs the current source's average colour.
    FEffect = TPreviewEffect{};
    FEffect.Page = page;
    GetAverageValues(Source(), FEffect.MeanR, FEffect.MeanG, FEffect.MeanB);
    // Every slider in the dialog goes to 0, and the eleven edits are set to match.
    for (QSlider* bar : findChildren<QSlider*>()) bar->setValue(0);
    for (int i = 1; i <= 11; ++i) findChild<QLineEdit*>(QStringLiteral("Edit%1").arg(i))->setText(QStringLiteral("0"));
    SetFilterEdits(kPresets[0].Filter);
    c.PresetList->setCurrentRow(0);
    // Only Gray starts checked, matching the gray histogram kind set next.
    for (int i = 0; i < 4; ++i) c.CheckList->item(i)->setCheckState(i == 3 ? Qt::Checked : Qt::Unchecked);
    c.HistogramBox1->SetHistogramKind(hkGray);
    for (TRulerBox* r : {c.RulerBox1, c.RulerBox2}) {
        r->SetGripsPos(0, 0);
        r->SetGripsPos(1, 255);
        for (int g = 0; g < 2; ++g) r->SetGripsColor(g, RGB(128, 128, 128));
    }
    for (int g = 0; g < 2; ++g) c.RulerBox1->SetGripsKind(g, 4);
    c.AutoEqualize->setChecked(false);
    FGuard = guard;
}

void TfPreviews::Activate() {
    // The guard stays up until setup is done, so the tab switch, the fit and the processed events
    // do not each rebuild the preview.
    FGuard = true;
    ResetControls();
    ui->Button3->setEnabled(!ui->SpeedButton1->isChecked());
    QTabWidget& pages = *ui->PageControl1;
    int first = -1;
    for (int i = 0; i < pages.count(); ++i) {
        // Bit 0 shows every page; otherwise bit i + 1 shows page i. For example, PageFlags = 4
        // shows only page 1.
        const bool shown = (FPageFlags & 1) || (FPageFlags & (2 << i));
        pages.setTabVisible(i, shown);
        if (shown && first < 0) first = i;
    }
    if (first >= 0) pages.setCurrentIndex(first);
    FEffect.Page = ActivePage();
    ui->Imx1->Fit();
    // Pending layout and resize events run here while the guard is still up, so AlignRuler below
    // sees the final geometry.
    QCoreApplication::processEvents();
    FGuard = false;
    AlignRuler();
    RefreshPreview();
}

void TfPreviews::RefreshPreview() {
    ui->Imx2->SetBitmap(ui->Imx1->DrawnPart());
    // The freshly copied part becomes the undo snapshot that each PreviewNow restores before
    // applying the effect.
    ui->Imx2->SaveUndo();
    PreviewNow();
}

void TfPreviews::PreviewNow() {
    TPreviewView& result = *ui->Imx2;
    // Restoring first means the effect is applied once to the clean copy, never on top of the
    // previous preview.
    result.Undo();
    FEffect.Page = ActivePage();
    ApplyPreviewEffect(result.Bitmap(), FEffect);
    result.update();
    // The histogram is refreshed only on the equalization page, where it is shown.
    if (FEffect.Page == ppEqualization) ui->HistogramBox1->UpdateHistogram();
}

void TfPreviews::Changed() {
    if (ui->SpeedButton1->isChecked()) PreviewNow();
}

void TfPreviews::ApplyToSource(const TImxProgressEvent& progress) {
    FEffect.Page = ActivePage();
    // The whole source is changed with the effect of the active page only; the other pages'
    // settings are ignored.
    ApplyPreviewEffect(Source(), FEffect, progress);
    ui->Imx1->update();
}

void TfPreviews::CopyResultToSource() {
    ApplyToSource();
    // After the source has been changed, the controls go back to neutral and the preview is
    // rebuilt from the new source.
    ResetControls();
    RefreshPreview();
}

void TfPreviews::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Setup runs on every show, so a dialog shown again starts from neutral controls.
    Activate();
}

void TfPreviews::accept() {
    // The full-size effect is applied before the dialog closes, so the caller reads the result
    // from Source.
    ApplyToSource(FProgress);
    QDialog::accept();
}

bool ExecutePreviews(QWidget* owner, TBitmap& bitmap, const TPreviewsSettings& settings) {
    // Returns false without showing anything unless the bitmap is non-empty and 24-bit.
    if (bitmap.Empty() || bitmap.PixelFormat() != pf24bit) return false;
    TfPreviews dialog(owner);
    dialog.SetLivePreview(!settings.LockPreview);
    dialog.SetLanguage(settings.Language);
    dialog.SetProgress(settings.OnProgress);
    dialog.SetSource(bitmap);
    dialog.SetPageFlags(settings.PageFlags);
    if (ShowModal(dialog) != mrOk) return false;
    // The caller's bitmap is replaced only when the dialog ends with OK.
    bitmap = dialog.Source();
    return true;
}

bool DoPreviews(TImxProc& proc, bool flag) {
    TBitmap* bitmap = proc.Bitmap();
    if (!bitmap || bitmap->Empty() || bitmap->PixelFormat() != pf24bit) return false;
    TImxSelection sel;
    proc.GetSelection(sel);
    TBitmap part;
    // Only the selection's rectangle goes to the dialog.
    CopyRect(*bitmap, part, sel.X1, sel.Y1, sel.X2, sel.Y2);
    TPreviewsSettings settings;
    // A false flag gives page flags 0, under which Activate hides every tab.
    settings.PageFlags = flag ? 1 : 0;
    settings.LockPreview = (proc.PreviewsParams & prppDefaultLockPreview) != 0;
    settings.Language = proc.MsgLanguage;
    settings.OnProgress = proc.OnProgress;
    if (!ExecutePreviews(QApplication::activeWindow(), part, settings)) return false;
    // The undo step is saved only after OK, so a cancelled dialog leaves no undo entry.
    if (proc.AutoUndo) proc.SaveUndo();
    // A selection starting left of or above the bitmap is pasted from column or row 0.
    const int x0 = std::max(sel.X1, 0), y0 = std::max(sel.Y1, 0);
    if (sel.Polygon.size() >= 3) {
        PasteThroughPolygon(*bitmap, part, x0, y0, sel.Polygon);
    } else {
        // Rows are clipped to the bitmap's right and bottom edges at three bytes per pixel. For
        // example, a 100-wide bitmap with x0 = 90 and a 20-wide part copies 10 pixels per row.
        const int w = std::min(part.Width(), bitmap->Width() - x0), h = std::min(part.Height(), bitmap->Height() - y0);
        for (int y = 0; y < h; ++y) std::memcpy(bitmap->ScanLine(y0 + y) + 3 * x0, part.ScanLine(y), size_t(3) * std::max(w, 0));
    }
    proc.Update();
    return true;
}
