/*
 * Builds, lays out and paints the inline images and tables of a rendered HTML page. TImageObj
 * reads its attributes once and fetches its picture on first layout through its owning section
 * list (Master). DrawLogic fixes its size, Draw paints it, and the free functions find images by
 * document position or by screen point. ThtmlTable turns its attributes into layout settings and
 * expands column and row spans into placeholder cells on first use. It then shares its width among
 * columns from per-column minimum and maximum widths, measures and places rows, and paints the
 * grid with a caption above or below. Both remember DrawX/DrawY from their last paint, and hit
 * tests compare against those values, so hit tests only give useful answers after a paint.
 */
#include "PageObjects.h"

#include <QPainter>
#include <algorithm>

#include "HtmlReader.h"
#include "PageGif.h"
#include "PageImages.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"

// ---- images -------------------------------------------------------------------------------

TImageObj::TImageObj(TSectionList* master, int pos, const TAttributeList& attrs) : Master(master), Pos(pos) {
    // Attributes are applied in list order, so a later duplicate overrides an earlier one;
    // attributes not listed here are ignored.
    for (const auto& a : attrs) {
        switch (a->Which) {
        case SrcAttrSy: Source = a->Name; break;
        case AltAttrSy: Alt = a->Name; break;
        case AlignAttrSy: {
            const std::string v = UpperCase(a->Name);
            // VAlign codes: TOP 0, MIDDLE or ABSMIDDLE 1, LEFT 3, RIGHT 4, anything else 2. Draw
            // places 1 and 2 against the baseline and every other code at the line top.
            VAlign = v == "TOP" ? 0 : (v == "MIDDLE" || v == "ABSMIDDLE") ? 1 : v == "LEFT" ? 3 : v == "RIGHT" ? 4 : 2;
            break;
        }
        // Only an explicit zero border sets NoBorder.
        case BorderAttrSy: NoBorder = a->Value == 0; break;
        case WidthAttrSy:
            // A width without '%' is taken as pixels whatever its value. A percentage outside
            // 1..100 is dropped and leaves any earlier width in place. E.g. "50%" gives SpecWidth
            // 50 with PercentWidth, scaled against the available width in DrawLogic.
            if (a->Name.find('%') == std::string::npos) {
                SpecWidth = a->Value;
                PercentWidth = false;
            } else if (a->Value >= 1 && a->Value <= 100) {
                SpecWidth = a->Value;
                PercentWidth = true;
            }
            break;
        // Height is at least 1, so a zero or negative value still counts as given (SpecHeight > 0
        // in DrawLogic).
        case HeightAttrSy: SpecHeight = std::max(1, a->Value); break;
        // Clamped to 0..20 pixels; a negative value counts by its magnitude.
        case HSpaceAttrSy: HSpace = std::min(20, std::abs(a->Value)); break;
        case IsMapAttrSy: IsMap = true; break;
        case UseMapAttrSy: {
            UseMap = true;
            // Map names are compared trimmed and upper-cased. A leading '#' is removed unless it
            // is the whole name, so "#nav" and "NAV" name the same map.
            std::string n = Trim(UpperCase(a->Name));
            if (n.size() > 1 && n[0] == '#') n.erase(0, 1);
            MapName = n;
            break;
        }
        case TranspAttrSy: Transparent = itWanted; break;
        default: break;
        }
    }
}

// Copies an image into another section list. The cache entry gets one more use to pair with this
// copy's destructor. An animation is replaced by a new object from CreateCopy and listed in the
// new owner's AnimatedImages, so the two images do not share animation state.
TImageObj::TImageObj(TSectionList* owner, const TImageObj& s)
    : Master(owner), Pos(s.Pos), Source(s.Source), Alt(s.Alt), SpecWidth(s.SpecWidth), SpecHeight(s.SpecHeight),
      PercentWidth(s.PercentWidth), VAlign(s.VAlign), NoBorder(s.NoBorder), HSpace(s.HSpace), IsMap(s.IsMap),
      UseMap(s.UseMap), MapName(s.MapName), Transparent(s.Transparent), Bordered(s.Bordered),
      MyFormControl(s.MyFormControl), Picture(s.Picture), CacheKey(s.CacheKey), Tried(s.Tried),
      ShowsError(s.ShowsError), Delayed(s.Delayed), SizeFixed(s.SizeFixed), ImageWidth(s.ImageWidth),
      ImageHeight(s.ImageHeight), ObjWidth(s.ObjWidth), ObjHeight(s.ObjHeight), FloatOffset(s.FloatOffset) {
    if (!CacheKey.empty()) ImageCache().IncUsage(CacheKey);
    if (Picture.GIF) {
        Picture.GIF = std::shared_ptr<PageGif::TGIFImage>(Picture.GIF->CreateCopy());
        if (Master) Master->AnimatedImages.push_back(Picture.GIF.get());
    }
}

// Undoes what the copy constructor and DrawLogic registered: one cache use and this image's entry
// in the owner's animation list.
TImageObj::~TImageObj() {
    if (!CacheKey.empty()) ImageCache().DecUsage(CacheKey);
    if (Picture.GIF && Master) {
        // Other images of the page may show the same animation: only this one's entry goes.
        auto& list = Master->AnimatedImages;
        // Only the first matching entry is removed, since each image added exactly one.
        auto it = std::find(list.begin(), list.end(), Picture.GIF.get());
        if (it != list.end()) list.erase(it);
    }
}

namespace {
// The animation an image of the page shows for a cached one: the one another image of the same
// page already plays (the frames and the screen buffer exist once however often a page uses a
// picture), else a fresh copy.
std::shared_ptr<PageGif::TGIFImage> PageCopyOf(const std::shared_ptr<PageGif::TGIFImage>& cached,
                                               const std::vector<PageGif::TGIFImage*>& playing) {
    // A hit is the cached object itself or any playing animation with the same Origin;
    // shared_from_this gives a pointer sharing ownership with the image already holding it.
    for (PageGif::TGIFImage* g : playing)
        if (g == cached.get() || g->Origin() == cached->Origin()) return g->shared_from_this();
    return std::shared_ptr<PageGif::TGIFImage>(cached->CreateCopy());
}
}  // namespace

// The picture is fetched at most once (Tried) and only while images are shown; after that only the
// size is worked out. ImageWidth/ImageHeight add 2 for a border.
void TImageObj::DrawLogic(int availWidth, TTextMeasurer* m, const TFontData* font) {
    const bool shown = Master && Master->ImagesShown;
    if (shown && !Tried) {
        Tried = true;
        const std::string name = Master->PictureName(Source);
        // The trimmed, upper-cased name is the key for both the pending queue and the cache use
        // count.
        const std::string key = AnsiUpperCase(Trim(name));
        // A name already pending is not fetched again; this image joins the queue as delayed.
        bool delayed = std::any_of(Master->PendingImages.begin(), Master->PendingImages.end(),
                                   [&](const auto& p) { return p.first == key; });
        bool fromCache = false;
        if (!delayed) {
            // FetchImage reports through its out-parameters whether the picture came from the
            // cache and whether it is delayed.
            Picture = Master->FetchImage(name, Transparent, fromCache, delayed);
            // CacheKey is set only when a picture came back, so the destructor's DecUsage only
            // runs for images that got one here.
            if (Picture.Image || Picture.GIF) CacheKey = key;
        }
        if (Picture.GIF) {
            // A cached animation is shared with another image of this page playing the same
            // origin, or else copied, so the object drawn is never the cache's own.
            if (fromCache) Picture.GIF = PageCopyOf(Picture.GIF, Master->AnimatedImages);
            Master->AnimatedImages.push_back(Picture.GIF.get());
        } else if (delayed) {
            // Delayed images show the default bitmap and are queued under their key in
            // PendingImages with a pointer to this object.
            Picture = TFetchedImage{DefBitmap(), nullptr, nullptr};
            Delayed = true;
            Master->PendingImages.emplace_back(key, this);
        } else if (!Picture.Image) {
            // A failed fetch shows the error bitmap with its mask; ShowsError keeps the image a
            // placeholder in every later layout.
            Picture = TFetchedImage{ErrorBitmap(), ErrorBitmapMask(), nullptr};
            ShowsError = true;
        }
    }
    // A placeholder is used when images are off, on error, while delayed, or when nothing was
    // fetched.
    const bool placeholder = !shown || ShowsError || Delayed || (!Picture.Image && !Picture.GIF);
    // The size is computed once. Only a real picture with a percentage width is recomputed on
    // every call, because it follows availWidth.
    if (SizeFixed && !(PercentWidth && !placeholder)) return;
    // 16x16 is the fallback when no bitmap supplies a natural size.
    int natW = 16, natH = 16;
    if (!placeholder) {
        natW = Picture.GIF ? Picture.GIF->Width : Picture.Image->width();
        natH = Picture.GIF ? Picture.GIF->Height : Picture.Image->height();
    } else if (const QImage* p = (shown ? Picture.Image : DefBitmap()).get()) {
        natW = p->width();
        natH = p->height();
    }
    // A negative SpecWidth counts as no width, so a width of 0 is still a given pixel width.
    const bool bothGiven = SpecWidth >= 0 && !PercentWidth && SpecHeight > 0;
    if (placeholder) {
        ObjWidth = bothGiven ? SpecWidth : natW;
        ObjHeight = bothGiven ? SpecHeight : natH;
        // Without both sizes, a placeholder box grows to fit its alt text: 26 pixels wider than
        // the text (Draw starts it 24 in) and 5 taller than the line. E.g. alt text 100 wide in a
        // 16x16 box gives a width of 126.
        if (!bothGiven && !Alt.empty() && m && font) {
            const TTextMetric& tm = m->Metric(*font);
            ObjWidth = std::max(ObjWidth, m->TextWidth(*font, Alt) + 26);
            ObjHeight = std::max(ObjHeight, tm.Height + 5);
        }
    } else if (PercentWidth) {
        // E.g. availWidth 600 at 50 gives 300. The height is the given one or the natural one, not
        // scaled with the width.
        ObjWidth = MulDiv(availWidth, SpecWidth, 100);
        ObjHeight = SpecHeight > 0 ? SpecHeight : natH;
    } else if (bothGiven) {
        ObjWidth = SpecWidth;
        ObjHeight = SpecHeight;
    } else if (SpecHeight > 0) {
        ObjHeight = SpecHeight;
        // Only a height given: the width keeps the aspect ratio. E.g. natural 200x100 at height 50
        // gives width 100; a zero natural height falls back to the natural width.
        ObjWidth = natH > 0 ? MulDiv(SpecHeight, natW, natH) : natW;
    } else if (SpecWidth >= 0) {
        ObjWidth = SpecWidth;
        // Only a width given: e.g. natural 200x100 at width 50 gives height 25.
        ObjHeight = natW > 0 ? MulDiv(SpecWidth, natH, natW) : natH;
    } else {
        ObjWidth = natW;
        ObjHeight = natH;
    }
    SizeFixed = true;
    // A border adds one pixel on each side.
    ImageWidth = ObjWidth + (Bordered ? 2 : 0);
    ImageHeight = ObjHeight + (Bordered ? 2 : 0);
}

// Paints at X with the top taken from VAlign and the line's font, then alt text and frames. The
// canvas font and brush are saved first and restored at the end.
void TImageObj::Draw(TCanvas& canvas, int X, int topY, int baselineY, const TFontObj& font) {
    if (!Master) return;
    const bool shown = Master->ImagesShown;
    const QImage* picture = nullptr;
    const QImage* mask = nullptr;
    // Animations leave picture null here because DrawPicture draws them from the GIF itself. With
    // images off, the default bitmap stands in.
    if (shown && !Picture.GIF) {
        picture = Picture.Image.get();
        mask = Picture.Mask.get();
    } else if (!shown) {
        picture = DefBitmap().get();
    }
    // stock means the error or default bitmap. It is drawn at its own size inside a raised box
    // with the alt text, 4 pixels in from the box edge.
    const bool stock = picture && (picture == ErrorBitmap().get() || picture == DefBitmap().get());
    const bool boxMode = !shown || stock;
    const TFontData savedFont = canvas.Font;
    const TBrushStyle savedBrush = canvas.BrushStyle;
    canvas.BrushStyle = bsClear;
    const TColor fontColor = canvas.Font.Color;
    // Alt text uses 8-point Arial; this colour is replaced before any text is written.
    canvas.Font.Color = 0;
    canvas.Font.Size = 8;
    canvas.Font.Name = "Arial";
    const int inset = boxMode ? 4 : 0;
    int top;
    // VAlign 1 centres the image on the text's middle. E.g. baseline 100, descent 4, text height
    // 16, image 40 gives top = 100+4-8-20 = 76. VAlign 2 rests the image bottom on the baseline.
    if (VAlign == 1)
        top = baselineY + font.Descent - font.TextHeight / 2 - ImageHeight / 2;
    else if (VAlign == 2)
        top = baselineY - ImageHeight;
    else
        top = topY;
    // Layout positions are in document y; the canvas takes screen y.
    top -= Master->ScrollY;
    const int b = Bordered ? 1 : 0;
    // Stock bitmaps are left out of boxes under 24 pixels in either side, where only the text and
    // frame fit.
    if (!(boxMode && (ObjWidth < 24 || ObjHeight < 24))) {
        DrawPicture(canvas, X + inset + b, top + inset + b, picture, mask, stock);
    } else {
        // No picture in a small box, but the hit tests still need where the box is now.
        DrawX = X + inset + b;
        DrawY = top + inset + b + Master->ScrollY;
    }
    canvas.TextAlign = taTop;
    // An unbordered box draws the alt text right of the 24-pixel icon area and a raised frame the
    // size of the object.
    if (boxMode && !Bordered) {
        canvas.Font.Color = fontColor;
        if (!Alt.empty()) WrapText(canvas, X + 24, top + 4, X + ObjWidth - 2, top + ObjHeight - 1, Alt);
        RaisedRect(Master->Background, Master->Printing, canvas, X, top, X + ObjWidth - 1, top + ObjHeight - 1, false);
    }
    // A border is drawn in the line's text colour around ImageWidth x ImageHeight, which is the
    // object plus one pixel on each side.
    if (Bordered) {
        canvas.PenColor = font.Font.Color;
        canvas.Font.Color = font.Font.Color;
        if (boxMode && !Alt.empty()) WrapText(canvas, X + 24, top + 4, X + ObjWidth - 2, top + ObjHeight - 1, Alt);
        canvas.PenStyle = psSolid;
        canvas.PenWidth = 1;
        canvas.BrushStyle = bsClear;
        canvas.Rectangle(X, top, X + ImageWidth, top + ImageHeight);
    }
    canvas.Font = savedFont;
    canvas.BrushStyle = savedBrush;
}

// Records where the picture went, in document y for PtInImage, then draws it. A live animation
// draws itself; when printing, its current frame and mask are drawn like a still image.
void TImageObj::DrawPicture(TCanvas& canvas, int X, int Y, const QImage* picture, const QImage* mask, bool stock) {
    DrawX = X;
    DrawY = Y + Master->ScrollY;
    int transparent = Transparent;
    if (Picture.GIF && Master->ImagesShown) {
        if (!Master->Printing) {
            Picture.GIF->Drawn = true;
            Picture.GIF->Visible = true;
            Picture.GIF->Draw(canvas, X, Y, ObjWidth, ObjHeight);
            return;
        }
        picture = Picture.GIF->Bitmap();
        mask = Picture.GIF->MaskedBitmap();
        // A printed frame with a mask is treated as colour-keyed, so the masked branch below uses
        // it.
        if (mask) transparent = itColorKeyed;
    }
    if (!picture) return;
    const bool isError = picture == ErrorBitmap().get();
    // Stock bitmaps keep their own size; real pictures are stretched to the object size.
    const int w = stock ? picture->width() : ObjWidth, h = stock ? picture->height() : ObjHeight;
    const TRect dest{X, Y, X + w, Y + h};
    // The error bitmap always uses its mask; other pictures only when some transparency was asked
    // for.
    if ((transparent != itNone || isError) && mask) {
        // Print output has no transparency: the masked parts become white.
        const bool white = Master->Printing;
        // The masked result is kept in FComposed and rebuilt only when the source picture or the
        // print/screen choice changes.
        if (FComposedOf != picture || FComposedWhite != white || FComposed.isNull()) {
            FComposed = MaskedImage(*picture, *mask);
            if (white) {
                QImage w2(FComposed.size(), QImage::Format_RGB32);
                w2.fill(Qt::white);
                QPainter p(&w2);
                p.drawImage(0, 0, FComposed);
                p.end();
                FComposed = w2;
            }
            FComposedOf = picture;
            FComposedWhite = white;
        }
        // On a monochrome canvas a masked picture is not drawn at all unless printing.
        if (!white && canvas.Monochrome()) return;
        canvas.DrawImage(FComposed, dest);
        return;
    }
    canvas.DrawImage(*picture, dest);
}

// First listed image at that document position, or null.
TImageObj* FindImage(const TImageObjList& list, int pos) {
    for (const auto& i : list)
        if (i->Pos == pos) return i.get();
    return nullptr;
}

// Height including the border of the image at pos, with its VAlign in align. Returns -1 and leaves
// align untouched when there is none. GetWidthAt works the same way for the width.
int GetHeightAt(const TImageObjList& list, int pos, int& align) {
    const TImageObj* i = FindImage(list, pos);
    if (!i) return -1;
    align = i->VAlign;
    return i->ImageHeight;
}

int GetWidthAt(const TImageObjList& list, int pos, int& align) {
    const TImageObj* i = FindImage(list, pos);
    if (!i) return -1;
    align = i->VAlign;
    return i->ImageWidth;
}

// Gap from pos to the first listed image at or after pos; that image is the nearest only when the
// list is in position order. Returns 9999 when none follows.
int GetImageCountAt(const TImageObjList& list, int pos) {
    for (const auto& i : list)
        if (i->Pos >= pos) return i->Pos - pos;
    return 9999;
}

// Tests X,Y against each image's last drawn box, measured from DrawX/DrawY without the border. The
// first hit fills the outputs with image-relative coordinates and looks its map up by name.
bool PtInImage(const TImageObjList& list, int X, int Y, int& IX, int& IY, int& pos, bool& isMap, bool& mapFound,
               TMapItem*& mapItem, TFormControlObj*& imageControl) {
    for (const auto& i : list) {
        const int ix = X - i->DrawX, iy = Y - i->DrawY;
        // The hit box excludes the two border pixels counted in ImageWidth/ImageHeight.
        const int w = i->ImageWidth - (i->Bordered ? 2 : 0), h = i->ImageHeight - (i->Bordered ? 2 : 0);
        if (ix < 0 || ix >= w || iy < 0 || iy >= h) continue;
        IX = ix;
        IY = iy;
        isMap = i->IsMap;
        pos = i->Pos;
        imageControl = i->MyFormControl;
        mapFound = false;
        mapItem = nullptr;
        // mapFound stays false when the image has no USEMAP or no map of the owner has that name.
        if (i->UseMap && i->Master)
            for (const auto& map : i->Master->ImageMaps)
                if (map->MapName == i->MapName) {
                    mapItem = map.get();
                    mapFound = true;
                    break;
                }
        return true;
    }
    return false;
}

// Reuses PtInImage for the hit and then looks the object up by the position it returned.
bool PtInObject(const TImageObjList& list, int X, int Y, TImageObj*& obj, int& IX, int& IY) {
    int pos = 0;
    bool isMap = false, mapFound = false;
    TMapItem* map = nullptr;
    TFormControlObj* ctl = nullptr;
    if (!PtInImage(list, X, Y, IX, IY, pos, isMap, mapFound, map, ctl)) return false;
    obj = FindImage(list, pos);
    return true;
}

// ---- tables -------------------------------------------------------------------------------

static int AlignOf(const std::string& v, int def) {
    // Case-insensitive: left 1, center 2, right 3, anything else the default.
    const std::string s = LowerCase(v);
    return s == "left" ? 1 : s == "center" ? 2 : s == "right" ? 3 : def;
}

static int VAlignOf(const std::string& v, int def) {
    const std::string s = LowerCase(v);
    // top and baseline give 0, middle 1, bottom 2, anything else the default.
    return (s == "top" || s == "baseline") ? 0 : s == "middle" ? 1 : s == "bottom" ? 2 : def;
}

static void CopyBlocks(TCell& to, const TCell& from, TSectionList* owner) {
    // Each block is copied with the new owner.
    for (const auto& b : from) to.Add(b->CreateCopy(owner));
}

// justify and vAlign are the inherited alignments; the cell's own attributes override them.
TCellObj::TCellObj(TSectionList* master, int justify, int vAlign, const TAttributeList& attrs)
    : Cell(std::make_unique<TCell>(master)), Justify(justify), VAlign(vAlign) {
    for (const auto& a : attrs) {
        switch (a->Which) {
        // Spans of 1 or less keep the default. Larger ones are capped at 1000, which bounds the
        // placeholders ExpandSpans inserts for one cell.
        case ColSpanAttrSy: if (a->Value > 1) ColSpan = std::min(a->Value, 1000); break;
        case RowSpanAttrSy: if (a->Value > 1) RowSpan = std::min(a->Value, 1000); break;
        case AlignAttrSy: Justify = AlignOf(a->Name, Justify); break;
        case VAlignAttrSy: VAlign = VAlignOf(a->Name, VAlign); break;
        case WidthAttrSy:
            if (a->Name.find('%') != std::string::npos) {
                if (a->Value >= 1 && a->Value <= 100) {
                    // Percent widths are kept in tenths of a percent: 25% becomes 250, later
                    // scaled with a divisor of 1000. A pixel width must be positive.
                    SpecWidth = a->Value * 10;
                    WidthPercent = true;
                }
            } else if (a->Value > 0) {
                SpecWidth = a->Value;
                WidthPercent = false;
            }
            break;
        case HeightAttrSy: SpecHeight = std::max(0, a->Value); break;
        case BgColorAttrSy: {
            TColor c;
            if (ColorFromString(a->Name, c)) {
                Cell->BkGnd = true;
                Cell->BkColor = c;
            }
            break;
        }
        default: break;
        }
    }
}

// The copy gets its own TCell with copies of the blocks. The background colour is copied but BkGnd
// is cleared.
TCellObj::TCellObj(TSectionList* owner, const TCellObj& s)
    : Cell(std::make_unique<TCell>(owner)), ColSpan(s.ColSpan), RowSpan(s.RowSpan), Justify(s.Justify),
      VAlign(s.VAlign), SpecWidth(s.SpecWidth), WidthPercent(s.WidthPercent), SpecHeight(s.SpecHeight),
      Header(s.Header), CellWidth(s.CellWidth), CellHeight(s.CellHeight), ContentHeight(s.ContentHeight),
      ContentOffset(s.ContentOffset) {
    CopyBlocks(*Cell, *s.Cell, owner);
    Cell->BkColor = s.Cell->BkColor;
    Cell->BkGnd = false;
}

// Placeholders fill the grid slots a span covers. ColSpan 0 marks them, and layout, drawing, hit
// tests, Contents and Dump skip such cells.
std::unique_ptr<TCellObj> TCellObj::Placeholder(TSectionList* master) {
    auto p = std::make_unique<TCellObj>(master, 1, 1, TAttributeList());
    p->ColSpan = 0;
    return p;
}

// Row defaults: an unrecognised align gives 0 and an unrecognised valign gives 1. BkGnd is false
// when the colour does not parse.
TCellList::TCellList(const TAttributeList& attrs) {
    for (const auto& a : attrs) {
        if (a->Which == AlignAttrSy) Justify = AlignOf(a->Name, 0);
        if (a->Which == VAlignAttrSy) VAlign = VAlignOf(a->Name, 1);
        if (a->Which == BgColorAttrSy) BkGnd = ColorFromString(a->Name, BkColor);
    }
}

// justify is the alignment from context; an ALIGN attribute overrides it.
ThtmlTable::ThtmlTable(TSectionList* owner, const TAttributeList& attrs, int justify)
    : TSectionBase(owner), TableAlign(justify) {
    for (const auto& a : attrs) {
        switch (a->Which) {
        case WidthAttrSy:
            if (a->Name.find('%') != std::string::npos) {
                PercentWidth = true;
                // Percent widths are in tenths (50% gives 500). An out-of-range percentage gives
                // 0, which DrawLogic treats as no width.
                SpecWidth = a->Value >= 1 && a->Value <= 100 ? a->Value * 10 : 0;
            } else {
                PercentWidth = false;
                SpecWidth = a->Value;
            }
            break;
        case BorderAttrSy: Border = a->Value > 0; break;
        // Negative padding or spacing is ignored; larger values are capped at 50 and 40.
        case CellPaddingAttrSy: if (a->Value >= 0) CellPadding = std::min(a->Value, 50); break;
        case CellSpacingAttrSy: if (a->Value >= 0) CellSpacing = std::min(a->Value, 40); break;
        case HSpaceAttrSy: HSpace = std::min(20, std::abs(a->Value)); break;
        case AlignAttrSy: {
            const std::string v = UpperCase(a->Name);
            if (v == "CENTER") TableAlign = 2;
            else if (v == "LEFT") TableAlign = 1;
            else if (v == "RIGHT") TableAlign = 3;
            // Only LEFT and RIGHT float; CENTER or an unknown value clears Floats.
            Floats = v == "LEFT" || v == "RIGHT";
            break;
        }
        case BgColorAttrSy: HasBackground = ColorFromString(a->Name, BackgroundColor); break;
        case BorderColorAttrSy: HasBorderColor = ColorFromString(a->Name, BorderColor); break;
        default: break;
        }
    }
    // With a border, spacing grows by 2 for the raised frames and is at least 1, so CELLSPACING 0
    // becomes 2.
    if (Border) CellSpacing = std::max(1, CellSpacing + 2);
}

// Layout results are copied, but the background and border-colour flags start cleared while their
// colours are kept. Rows are rebuilt cell by cell so each cell's blocks belong to the new owner.
ThtmlTable::ThtmlTable(TSectionList* owner, const ThtmlTable& s)
    : TSectionBase(owner, s), CaptionBottom(s.CaptionBottom), Border(s.Border), CellPadding(s.CellPadding),
      CellSpacing(s.CellSpacing), HSpace(s.HSpace), SpecWidth(s.SpecWidth), PercentWidth(s.PercentWidth),
      TableAlign(s.TableAlign), Floats(s.Floats), HasBackground(false), BackgroundColor(s.BackgroundColor),
      HasBorderColor(false), BorderColor(s.BorderColor), Initialized(s.Initialized), Refused(s.Refused),
      HasFixedWidthCell(s.HasFixedWidthCell), ColumnCount(s.ColumnCount), Widths(s.Widths), Percents(s.Percents),
      TableWidth(s.TableWidth), CaptionMinWidth(s.CaptionMinWidth), TotalWidth(s.TotalWidth),
      BlockIndent(s.BlockIndent), GridIndent(s.GridIndent), CaptionHeight(s.CaptionHeight), GridHeight(s.GridHeight) {
    PaintHeight = s.PaintHeight;
    for (const auto& r : s.Rows) {
        auto row = std::make_unique<TCellList>(TAttributeList());
        row->Justify = r->Justify;
        row->VAlign = r->VAlign;
        row->BkGnd = r->BkGnd;
        row->BkColor = r->BkColor;
        row->RowHeight = r->RowHeight;
        row->SpanHeight = r->SpanHeight;
        for (const auto& c : r->Cells) row->Cells.push_back(std::make_unique<TCellObj>(owner, *c));
        Rows.push_back(std::move(row));
    }
    if (s.Caption) Caption = std::make_unique<TCellObj>(owner, *s.Caption);
}

std::unique_ptr<TSectionBase> ThtmlTable::CreateCopy(TSectionList* owner) const {
    return std::make_unique<ThtmlTable>(owner, *this);
}

// Runs ExpandSpans once. After a failure the table stays Refused and every later call throws the
// same error.
void ThtmlTable::Initialize() {
    if (Initialized) return;
    if (Refused) throw EProcessError("Table has too many Columns");
    try {
        ExpandSpans();
    } catch (...) {
        // A half-expanded grid is never laid out: the widths would not match its columns.
        Refused = true;
        throw;
    }
    Initialized = true;
}

void ThtmlTable::ExpandSpans() {
    // On screen, a table without its own background takes its containing cell's.
    if (Owner && !Owner->Printing && !HasBackground && ContainingCell && ContainingCell->BkGnd) {
        HasBackground = true;
        BackgroundColor = ContainingCell->BkColor;
    }
    auto tooMany = [] { throw EProcessError("Table has too many Columns"); };
    ColumnCount = 0;
    for (auto& row : Rows) {
        for (auto& c : row->Cells)
            if (row->BkGnd && !c->Cell->BkGnd) {
                c->Cell->BkGnd = true;
                c->Cell->BkColor = row->BkColor;
            }
        // Counting in 64 bits keeps a row of many 1000-column spans from overflowing before the
        // MaxCols check.
        int64_t cols = 0;
        for (const auto& c : row->Cells) cols += std::max(1, c->ColSpan);
        if (cols > MaxCols) tooMany();
        // Walking backwards keeps the indexes of unvisited cells valid while placeholders go in
        // after the current one. E.g. A(colspan 3),B becomes A,p,p,B.
        for (int i = static_cast<int>(row->Cells.size()) - 1; i >= 0; --i) {
            TCellObj& c = *row->Cells[static_cast<size_t>(i)];
            if (c.FixedWidth()) HasFixedWidthCell = true;
            // Background precedence: the cell's own, then the row's (copied just above), then the
            // table's.
            if (!c.Cell->BkGnd && HasBackground) {
                c.Cell->BkGnd = true;
                c.Cell->BkColor = BackgroundColor;
            }
            for (int k = 1; k < c.ColSpan; ++k) {
                auto p = TCellObj::Placeholder(Owner);
                // Placeholders keep the cell's RowSpan so the row pass below also fills the rows
                // under them. E.g. a 2x2 cell yields two placeholders in the next row.
                p->RowSpan = c.RowSpan;   // the block the cell covers reaches down in every column
                row->Cells.insert(row->Cells.begin() + i + 1, std::move(p));
            }
        }
        ColumnCount = std::max(ColumnCount, static_cast<int>(row->Cells.size()));
    }
    const int nRows = static_cast<int>(Rows.size());
    // Column by column, a cell spanning rows inserts a placeholder at the same column of each row
    // below, padding shorter rows first. RowSpan is cut to the rows left: rowspan 5 on the second
    // of 3 rows becomes 2.
    for (int c = 0; c < ColumnCount; ++c)
        for (int r = 0; r < nRows; ++r) {
            auto& cells = Rows[static_cast<size_t>(r)]->Cells;
            if (c >= static_cast<int>(cells.size())) continue;
            TCellObj& cell = *cells[static_cast<size_t>(c)];
            cell.RowSpan = std::min(cell.RowSpan, nRows - r);
            for (int k = 1; k < cell.RowSpan; ++k) {
                auto& below = Rows[static_cast<size_t>(r + k)]->Cells;
                while (static_cast<int>(below.size()) < c) below.push_back(TCellObj::Placeholder(Owner));
                below.insert(below.begin() + c, TCellObj::Placeholder(Owner));
                if (static_cast<int>(below.size()) > MaxCols) tooMany();
                ColumnCount = std::max(ColumnCount, static_cast<int>(below.size()));
            }
        }
    if (ColumnCount > MaxCols) tooMany();
}

// Spreads need over arr[c .. c + span - 1] when it is more than their sum: in proportion to the
// values, or equally when they are all 0.
static void Distribute(std::vector<int>& arr, int c, int span, int need) {
    int64_t sum = 0;
    for (int k = c; k < c + span; ++k) sum += arr[static_cast<size_t>(k)];
    if (need <= sum) return;
    const int excess = need - static_cast<int>(sum);
    // Proportional case: arr 100,50 with need 210 gives sum 150, excess 60, and results 140,70.
    // Equal case: arr 0,0,0 with need 10 gives 4,3,3.
    if (sum > 0) {
        for (int k = c; k < c + span; ++k)
            arr[static_cast<size_t>(k)] += MulDiv(arr[static_cast<size_t>(k)], excess, static_cast<int>(sum));
    } else {
        for (int k = 0; k < span; ++k) arr[static_cast<size_t>(c + k)] += excess / span + (k < excess % span ? 1 : 0);
    }
}

// Per-column min and max widths including padding and spacing, built span by span. Single-column
// cells set columns directly, and wider cells then spread any shortfall over the columns they
// cover. With percent, the largest percentage per column, in tenths, goes into Percents.
void ThtmlTable::GetMinMax(TTextMeasurer& m, std::vector<int>& mins, std::vector<int>& maxs, bool percent,
                           int tableWidth) {
    const size_t n = static_cast<size_t>(ColumnCount);
    mins.assign(n, 0);
    maxs.assign(n, 0);
    if (percent) Percents.assign(n, 0);
    const int extra = 2 * CellPadding + CellSpacing;
    // Span widths rise until a pass sees no cell wider than the current span.
    for (int span = 1;; ++span) {
        bool more = false;
        for (const auto& row : Rows)
            for (size_t c = 0; c < row->Cells.size(); ++c) {
                TCellObj& cell = *row->Cells[c];
                if (cell.ColSpan > span) more = true;
                if (cell.ColSpan != span) continue;
                int mn = 0, mx = 0;
                cell.Cell->MinMaxWidth(m, mn, mx);
                mn += extra;
                mx += extra;
                if (span == 1) {
                    // A fixed-width cell raises both its minimum and its maximum to SpecWidth.
                    if (cell.FixedWidth()) {
                        mn = std::max(mn, cell.SpecWidth);
                        mx = std::max(mx, cell.SpecWidth);
                    }
                    mins[c] = std::max(mins[c], mn);
                    maxs[c] = std::max(maxs[c], mx);
                    if (percent && cell.WidthPercent) Percents[c] = std::max(Percents[c], cell.SpecWidth);
                } else if (c + static_cast<size_t>(span) <= n) {
                    Distribute(mins, static_cast<int>(c), span, mn);
                    Distribute(maxs, static_cast<int>(c), span, mx);
                }
            }
        if (!more) break;
    }
    for (size_t c = 0; c < n; ++c) {
        // Against a known table width, a percentage column's max grows to its share: width 800 at
        // 250 gives 200. The max is never left below the min.
        if (percent && tableWidth > 0 && Percents[c] > 0) maxs[c] = std::max(maxs[c], MulDiv(tableWidth, Percents[c], 1000));
        maxs[c] = std::max(maxs[c], mins[c]);
    }
}

// Clamped to half of INT32_MAX so the sum fits in an int and stays clear of overflow when widths
// or spacing are added.
static int Sum(const std::vector<int>& v) {
    int64_t s = 0;
    for (int x : v) s += x;
    return static_cast<int>(std::min<int64_t>(s, INT32_MAX / 2));
}

// Three cases: the minimums already fill W, the maximums fit in W, or each column gets its min
// plus room in proportion to its max-min. E.g. mins 50,50, maxs 150,250, W 250 gives 100,150. The
// caller sizes Widths to the column count first.
void ThtmlTable::ShareByMinMax(TTextMeasurer& m, int W, std::vector<int>& maxs, std::vector<int>& mins) {
    GetMinMax(m, mins, maxs, false, 0);
    const int minT = Sum(mins), maxT = Sum(maxs);
    if (minT >= W) {
        Widths = mins;
    } else if (maxT <= W) {
        Widths = maxs;
    } else {
        for (size_t c = 0; c < Widths.size(); ++c) Widths[c] = mins[c] + MulDiv(maxs[c] - mins[c], W - minT, maxT - minT);
    }
}

// Used when the table has a given width W. Percentage columns take their share of W, or are pinned
// at their minimum (fixed) when the share is smaller. Other columns start at their minimum, and
// the difference to W is then settled.
void ThtmlTable::SharePercentColumns(const std::vector<int>& maxs, const std::vector<int>& mins, int W) {
    const size_t n = Widths.size();
    std::vector<bool> fixed(n, false);
    int P = 0, N = 0, S = 0;
    for (size_t c = 0; c < n; ++c) {
        if (Percents[c] > 0) {
            const int w = MulDiv(W, Percents[c], 1000);
            if (w <= mins[c]) {
                Widths[c] = mins[c];
                fixed[c] = true;
            } else {
                Widths[c] = w;
                P += Percents[c];
            }
        } else {
            Widths[c] = mins[c];
            ++N;
            S += maxs[c] - mins[c];
        }
    }
    auto freePct = [&](size_t c) { return Percents[c] > 0 && !fixed[c]; };
    int X = Sum(Widths) - W;
    // Short of W: with no plain columns, free percentage columns grow by their percent. Plain
    // columns that cannot stretch (total max-min under 1) share the rest equally; otherwise they
    // share it by their max-min room.
    if (X < 0) {
        const int R = -X;
        if (N == 0) {
            if (P > 0)
                for (size_t c = 0; c < n; ++c)
                    if (freePct(c)) Widths[c] += MulDiv(R, Percents[c], P);
        } else if (S < 1) {
            for (size_t c = 0; c < n; ++c)
                if (Percents[c] == 0) Widths[c] += R / N;
        } else {
            for (size_t c = 0; c < n; ++c)
                if (Percents[c] == 0) Widths[c] += MulDiv(R, maxs[c] - mins[c], S);
        }
    } else if (X >= 1) {
        // Over W: each free percentage column gives up part of the excess in proportion to its
        // percent. One that would fall under its minimum is pinned there, its surplus is taken off
        // the excess, and the pass is retried, at most four times.
        for (int pass = 0; pass < 4; ++pass) {
            bool fixedAny = false;
            for (size_t c = 0; c < n && P > 0; ++c) {
                if (!freePct(c)) continue;
                const int cut = MulDiv(X, Percents[c], P);
                if (Widths[c] - cut < mins[c]) {
                    fixed[c] = true;
                    P -= Percents[c];
                    X -= Widths[c] - mins[c];
                    Widths[c] = mins[c];
                    fixedAny = true;
                }
            }
            if (!fixedAny) break;
        }
        if (P > 0)
            for (size_t c = 0; c < n; ++c)
                if (freePct(c)) Widths[c] -= MulDiv(X, Percents[c], P);
    }
    // Rounding leftovers: a shortfall goes to the first column and an excess comes off the first
    // unpinned one, so the widths end summing to W unless every column is pinned.
    if (n == 0) return;
    X = Sum(Widths) - W;
    if (X <= 0) {
        Widths[0] += -X;
    } else {
        for (size_t c = 0; c < n; ++c)
            if (!fixed[c]) {
                Widths[c] -= X;
                break;
            }
    }
}

// Used when the table has no given width: percentage columns take fixed shares of W and the rest
// share what remains by min and max.
void ThtmlTable::ShareUnsized(const std::vector<int>& maxs, const std::vector<int>& mins, int W) {
    const size_t n = Widths.size();
    std::vector<bool> pct(n);
    for (size_t c = 0; c < n; ++c) pct[c] = Percents[c] > 0;
    // Percentage columns take their share of W; one whose share is below its minimum loses its
    // percentage and the sharing is repeated.
    int used = 0;
    // Each retry starts over, because a dropped column frees its share. E.g. W 1000, percentages
    // 300 and 500, mins 200 and 600: the share 500 is below 600, so that column loses its
    // percentage and only the first keeps 300.
    for (bool again = true; again;) {
        again = false;
        used = 0;
        for (size_t c = 0; c < n; ++c) {
            if (!pct[c]) continue;
            const int w = MulDiv(W, Percents[c], 1000);
            if (w < mins[c]) {
                pct[c] = false;
                again = true;
                break;
            }
            Widths[c] = w;
            used += w;
        }
    }
    // The other columns share what is left by their minimums and maximums.
    int minT = 0, maxT = 0;
    for (size_t c = 0; c < n; ++c)
        if (!pct[c]) {
            minT += mins[c];
            maxT += maxs[c];
        }
    const int left = W - used;
    for (size_t c = 0; c < n; ++c) {
        if (pct[c]) continue;
        // The same three cases as ShareByMinMax, applied to the width left over.
        if (left <= minT)
            Widths[c] = mins[c];
        else if (left >= maxT)
            Widths[c] = maxs[c];
        else
            Widths[c] = mins[c] + MulDiv(maxs[c] - mins[c], left - minT, maxT - minT);
    }
}

// Sets each cell's width from the columns it spans. Cells whose RowSpan equals span are laid out,
// and the tallest need is returned: the content height, or the given height less padding if
// larger. Cells spanning more rows set moreSpans.
int ThtmlTable::MeasureRow(TTextMeasurer& m, TCellList& row, bool& moreSpans, int span) {
    const int extra = 2 * CellPadding + CellSpacing;
    int result = 0;
    for (size_t c = 0; c < row.Cells.size(); ++c) {
        TCellObj& cell = *row.Cells[c];
        if (cell.ColSpan <= 0) {
            cell.CellWidth = 0;
            continue;
        }
        cell.CellWidth = 0;
        for (size_t k = c; k < c + static_cast<size_t>(cell.ColSpan) && k < Widths.size(); ++k) cell.CellWidth += Widths[k];
        if (cell.RowSpan == span) {
            // Laid out at the top of the page; PlaceRow moves it to its place.
            const int width = std::max(0, cell.CellWidth - extra);
            // Layout is skipped when LaidOutAt reports the content already laid out at this width.
            if (!cell.Cell->LaidOutAt(width)) {
                int sw = 0, scratch = 0;
                cell.Cell->DoLogic(m, 0, width, sw, scratch);
            }
            cell.ContentHeight = cell.Cell->LaidOutHeight;
            result = std::max(result, std::max(cell.ContentHeight, cell.SpecHeight - 2 * CellPadding));
        } else if (cell.RowSpan > span) {
            moreSpans = true;
        }
    }
    return result;
}

// Places each cell's content at its final y and advances curs by its characters, in row order.
void ThtmlTable::PlaceRow(TTextMeasurer& m, TCellList& row, int Y, int& curs) {
    const int extra = 2 * CellPadding + CellSpacing;
    for (const auto& cp : row.Cells) {
        TCellObj& cell = *cp;
        if (!Placed(cell)) continue;
        const int F = cell.CellHeight - cell.ContentHeight - extra;
        // F is the free height in the cell. VAlign 1 centres the content, 2 puts it at the bottom,
        // others at the top. E.g. CellHeight 60, content 20, extra 10 gives F 30 and a middle
        // offset of 15.
        cell.ContentOffset = cell.VAlign == 1 ? F / 2 : cell.VAlign == 2 ? F : 0;
        const int top = Y + CellPadding + CellSpacing + cell.ContentOffset, width = std::max(0, cell.CellWidth - extra);
        TCell& content = *cell.Cell;
        if (content.LaidOutAt(width) && Owner && Owner->ReusesCellLayouts) {
            // Measured in this pass at this width: laying it out again would only move it.
            content.Shift(top - content.ContentTop, curs - content.FirstPos);
            curs += content.CharCount;
        } else {
            int sw = 0;
            content.DoLogic(m, top, width, sw, curs);
        }
    }
}

// Caption and cell contents carry their own positions, so they move with the section.
void ThtmlTable::Shift(int dy, int dcurs) {
    TSectionBase::Shift(dy, dcurs);
    if (Caption) Caption->Cell->Shift(dy, dcurs);
    for (const auto& row : Rows)
        for (const auto& cell : row->Cells)
            if (Placed(*cell)) cell->Cell->Shift(dy, dcurs);
}

// Layout order matters: Initialize expands the spans, then come column widths, caption width,
// horizontal position, row heights (which need the widths), cell heights, and finally placement
// top to bottom. curs runs through caption and cells in document order.
int ThtmlTable::DrawLogic(TTextMeasurer& m, int Y, IndentManager& indents, int& maxWidth, int& curs) {
    Initialize();
    Top = Y;
    FirstPos = curs;
    const int left = indents.LeftIndent(Y), right = indents.RightSide(Y);
    const int avail = right - left;
    // A percent SpecWidth is in tenths: avail 800 at 500 gives 400. W leaves room for the trailing
    // spacing and is at least 20.
    const int target = SpecWidth >= 1 ? (PercentWidth ? MulDiv(avail, SpecWidth, 1000) : SpecWidth) : avail;
    const int W = std::max(20, target - CellSpacing);
    std::vector<int> mins, maxs;
    Widths.assign(static_cast<size_t>(ColumnCount), 0);
    // Fixed-width cells without a table width use the plain min/max share.
    if (HasFixedWidthCell && SpecWidth < 1) {
        ShareByMinMax(m, W, maxs, mins);
    } else {
        GetMinMax(m, mins, maxs, true, SpecWidth >= 1 ? target : 0);
        // When the minimums alone reach W, columns keep their minimums and the table may be wider
        // than W.
        if (W <= Sum(mins))
            Widths = mins;
        else if (SpecWidth >= 1)
            SharePercentColumns(maxs, mins, W);
        else
            ShareUnsized(maxs, mins, W);
    }
    TableWidth = CellSpacing + Sum(Widths);
    CaptionMinWidth = 0;
    if (Caption) {
        int cmx = 0;
        Caption->Cell->MinMaxWidth(m, CaptionMinWidth, cmx);
    }
    TotalWidth = std::max(TableWidth, CaptionMinWidth);
    // Centre and right alignment shift the block within avail; a block wider than avail stays at
    // the left.
    const int shift = TableAlign == 2 ? std::max(0, (avail - TotalWidth) / 2) : TableAlign == 3 ? std::max(0, avail - TotalWidth) : 0;
    BlockIndent = left - indents.LfEdge + shift;
    // The grid is centred within the block when the caption is wider.
    GridIndent = BlockIndent + (TotalWidth - TableWidth) / 2;

    // Row heights: cells of one row first, then each span in turn.
    const int extra = 2 * CellPadding + CellSpacing;
    const int nRows = static_cast<int>(Rows.size());
    // Pass 1 sets each row's height from its single-row cells. Each later pass adds the shortfall
    // of cells spanning span rows to the last row they cover. E.g. rows of 30 and 30 under a
    // two-row cell needing 80 make the second row 50.
    for (int span = 1, more = 1; more; ++span) {
        more = 0;
        for (int i = 0; i < nRows; ++i) {
            bool rowMore = false;
            TCellList& row = *Rows[static_cast<size_t>(i)];
            const int need = MeasureRow(m, row, rowMore, span);
            if (rowMore) more = 1;
            if (span == 1) {
                row.RowHeight = need + extra;
            } else if (need > 0 && i + span <= nRows) {
                int have = 0;
                for (int k = i; k < i + span; ++k) have += Rows[static_cast<size_t>(k)]->RowHeight;
                if (need + extra > have) Rows[static_cast<size_t>(i + span - 1)]->RowHeight += need + extra - have;
            }
        }
    }
    // CellHeight sums the rows a cell spans. SpanHeight is the tallest cell starting in the row,
    // used by DrawRow for visibility and page breaks.
    for (int i = 0; i < nRows; ++i) {
        TCellList& row = *Rows[static_cast<size_t>(i)];
        row.SpanHeight = 0;
        for (const auto& c : row.Cells) {
            if (c->ColSpan <= 0) continue;
            c->CellHeight = 0;
            for (int k = i; k < i + c->RowSpan && k < nRows; ++k) c->CellHeight += Rows[static_cast<size_t>(k)]->RowHeight;
            row.SpanHeight = std::max(row.SpanHeight, c->CellHeight);
        }
    }

    int y = Y;
    CaptionHeight = 0;
    int sw = 0;
    if (Caption && !CaptionBottom) {
        CaptionHeight = Caption->Cell->DoLogic(m, y, TotalWidth, sw, curs);
        y += CaptionHeight;
    }
    const int gridTop = y;
    for (const auto& row : Rows) {
        PlaceRow(m, *row, y, curs);
        y += row->RowHeight;
    }
    // One more spacing closes the grid under the last row.
    GridHeight = y - gridTop + CellSpacing;
    y = gridTop + GridHeight;
    if (Caption && CaptionBottom) y += Caption->Cell->DoLogic(m, y, TotalWidth, sw, curs);
    Height = PaintHeight = y - Y;
    CharCount = curs - FirstPos;
    maxWidth = TotalWidth;
    return Height;
}

// Reports the table's width range to its container: column sums plus spacing, raised to a pixel
// SpecWidth and to the caption's minimum.
void ThtmlTable::MinMaxWidth(TTextMeasurer& m, int& min, int& max) {
    Initialize();
    std::vector<int> mins, maxs;
    // Percentages count against a pixel table width; a percent table width gives no base, so only
    // the collected Percents change.
    if (!HasFixedWidthCell || SpecWidth != 0)
        GetMinMax(m, mins, maxs, true, PercentWidth ? 0 : SpecWidth);
    else
        GetMinMax(m, mins, maxs, false, 0);
    min = Sum(mins) + CellSpacing;
    max = Sum(maxs) + CellSpacing;
    if (!PercentWidth && SpecWidth > 0) {
        min = std::max(min, SpecWidth);
        max = std::max(max, SpecWidth);
    }
    CaptionMinWidth = 0;
    if (Caption) {
        int cmx = 0;
        Caption->Cell->MinMaxWidth(m, CaptionMinWidth, cmx);
    }
    min = std::max(min, CaptionMinWidth);
    max = std::max(max, CaptionMinWidth);
}

// Y is the document top; screen y subtracts ScrollY. When printing, a table starting in the lower
// half of the clip that would cross PageBottom and is shorter than the clip pulls PageBottom up to
// its top and is not drawn.
int ThtmlTable::Draw(TCanvas& canvas, const TRect& clip, IndentManager& indents, int X, int Y) {
    Top = Y;
    const int result = Y + Height;
    if (!Owner) return result;
    const int scroll = Owner->ScrollY;
    const int screenTop = Y - scroll;
    if (Owner->Printing) {
        if (Owner->PageBottom <= screenTop) return result;
        if (screenTop > (clip.Top + clip.Bottom) / 2 && screenTop + Height > Owner->PageBottom &&
            Height < clip.Bottom - clip.Top) {
            Owner->PageBottom = std::min(Owner->PageBottom, screenTop);
            return result;
        }
    }
    // Tables wholly outside the clip are skipped, though Top is still updated.
    if (screenTop + PaintHeight < clip.Top || screenTop >= clip.Bottom) return result;
    FClipWidth = indents.ClipWidth;
    DrawX = X + GridIndent;
    DrawY = Y;
    if (Caption && !CaptionBottom) Caption->Cell->Draw(canvas, clip, X + BlockIndent, FClipWidth, Y);
    const int gridY = Y + CaptionHeight;
    const int gridScreenTop = gridY - scroll;
    std::unique_ptr<QRegion> region;
    // With a border colour, the region starts as the visible part of the grid. DrawRow cuts each
    // drawn cell out of it, and the remaining gaps between cells are filled with BorderColor.
    if (HasBorderColor) {
        const int top = std::max(clip.Top - 1, gridScreenTop), bottom = std::min(clip.Bottom, gridScreenTop + GridHeight);
        if (bottom > top && TableWidth > 0) region = std::make_unique<QRegion>(DrawX, top, TableWidth, bottom - top);
    }
    int y = gridY;
    for (size_t i = 0; i < Rows.size(); ++i) y = DrawRow(canvas, *Rows[i], region.get(), clip, y, DrawX, i == 0);
    if (region) {
        canvas.BrushStyle = bsSolid;
        canvas.BrushColor = BorderColor;
        for (const QRect& r : *region) canvas.FillRect(TRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
    }
    // The outer raised frame spans the grid from its top to one spacing below the last row.
    if (Border)
        RaisedRect(Owner->Background, Owner->Printing, canvas, DrawX, gridScreenTop, DrawX + TableWidth - 1,
                   y + CellSpacing - scroll - 1, true);
    if (Caption && CaptionBottom) Caption->Cell->Draw(canvas, clip, X + BlockIndent, FClipWidth, gridY + GridHeight);
    return result;
}

// Rows follow the same page-break rule using SpanHeight. The break below the first row sits at the
// row top; for later rows it sits mid-spacing above the row's cells.
int ThtmlTable::DrawRow(TCanvas& canvas, TCellList& row, QRegion* region, const TRect& clip, int Y, int X, bool first) {
    const int result = Y + row.RowHeight;
    const int scroll = Owner->ScrollY;
    const int R = Y - scroll;
    if (Owner->Printing) {
        if (Owner->PageBottom <= R) return result;
        if (R > (clip.Top + clip.Bottom) / 2 && R + row.SpanHeight > Owner->PageBottom &&
            row.SpanHeight < clip.Bottom - clip.Top) {
            Owner->PageBottom = std::min(Owner->PageBottom, R + (first ? 0 : CellSpacing / 2));
            return result;
        }
    }
    if (!(R + row.SpanHeight >= clip.Top && R < clip.Bottom)) return result;
    int x = X;
    // x advances by column width over placeholders too, so cells after a span stay aligned with
    // their columns.
    for (size_t c = 0; c < row.Cells.size(); ++c) {
        TCellObj& cell = *row.Cells[c];
        if (cell.ColSpan > 0 && cell.HasContent()) {
            // The box is in screen y, while the content is drawn from document Y.
            const TRect box{x + CellSpacing, R + CellSpacing, x + cell.CellWidth, R + cell.CellHeight};
            if (cell.Cell->BkGnd) {
                canvas.BrushStyle = bsSolid;
                canvas.BrushColor = cell.Cell->BkColor;
                canvas.FillRect(box);
            }
            cell.Cell->Draw(canvas, clip, x + CellSpacing + CellPadding, FClipWidth,
                            Y + CellSpacing + CellPadding + cell.ContentOffset);
            if (Border)
                RaisedRect(Owner->Background, Owner->Printing, canvas, x + CellSpacing - 1, R + CellSpacing - 1,
                           x + cell.CellWidth, R + cell.CellHeight, false);
            // With a border, the cut also takes the one-pixel raised frame around the cell.
            if (region) {
                const TRect cut = Border ? TRect{x + CellSpacing - 1, R + CellSpacing - 1, x + cell.CellWidth + 1, R + cell.CellHeight + 1}
                                         : box;
                *region = region->subtracted(QRegion(cut.Left, cut.Top, cut.Right - cut.Left, cut.Bottom - cut.Top));
            }
        }
        if (c < Widths.size()) x += Widths[c];
    }
    return result;
}

// X is compared against DrawX, while Y is measured from the grid top. rowTop receives the top of
// the matching row.
TCellObj* ThtmlTable::CellAt(int X, int Y, int& rowTop) {
    int y = 0;
    for (const auto& row : Rows) {
        int x = DrawX;
        for (size_t c = 0; c < row->Cells.size(); ++c) {
            TCellObj& cell = *row->Cells[c];
            if (cell.ColSpan > 0 && x <= X && X < x + cell.CellWidth && y <= Y && Y < y + cell.CellHeight) {
                rowTop = y;
                return &cell;
            }
            if (c < Widths.size()) x += Widths[c];
        }
        y += row->RowHeight;
    }
    return nullptr;
}

// Y is relative to the table top; the point goes to the caption, a grid cell, or nothing.
TCell* ThtmlTable::ContentAt(int X, int Y) {
    const bool inGrid = DrawX <= X && X <= DrawX + TableWidth;
    const int capX = DrawX - GridIndent + BlockIndent;
    const bool inCaption = capX <= X && X <= capX + TotalWidth;
    int gridY = Y;
    if (Caption && !CaptionBottom) {
        if (Y < CaptionHeight) return inCaption ? Caption->Cell.get() : nullptr;
        gridY = Y - CaptionHeight;
    } else if (Caption && CaptionBottom && Y >= GridHeight) {
        return inCaption ? Caption->Cell.get() : nullptr;
    }
    if (!inGrid) return nullptr;
    int rowTop = 0;
    TCellObj* cell = CellAt(X, gridY, rowTop);
    return cell ? cell->Cell.get() : nullptr;
}

// The contents answer in document y (their blocks keep document tops), so the point is turned
// from the table's top into document y and back.
bool ThtmlTable::GetURL(TTextMeasurer& m, int X, int Y, TUrlTarget& urlTarg, TFormControlObj*& formControl) {
    if (Y > PaintHeight) return false;
    TCell* content = ContentAt(X, Y);
    return content && content->GetURL(m, X, Top + Y, urlTarg, formControl);
}

bool ThtmlTable::PtInObject(int X, int Y, TImageObj*& obj, int& IX, int& IY) {
    if (Y > PaintHeight) return false;
    TCell* content = ContentAt(X, Y);
    return content && content->PtInObject(X, Top + Y, obj, IX, IY);
}

int ThtmlTable::FindCursor(TTextMeasurer& m, int X, int Y, int& XR, int& YR, int& caretHt, TCell*& cell, bool& inText) {
    // YR comes back in document y and is turned back into table-relative y.
    if (Y > Height) return -1;
    TCell* content = ContentAt(X, Y);
    if (!content) return -1;
    const int r = content->FindCursor(m, X, Top + Y, XR, YR, caretHt, cell, inText);
    YR -= Top;
    return r;
}

// Document order: top caption, cells row by row without placeholders, then the bottom caption.
// Search, cursor and clipboard calls walk this list.
std::vector<TCell*> ThtmlTable::Contents() const {
    std::vector<TCell*> out;
    if (Caption && !CaptionBottom) out.push_back(Caption->Cell.get());
    for (const auto& row : Rows)
        for (const auto& c : row->Cells)
            if (c->ColSpan > 0) out.push_back(c->Cell.get());
    if (Caption && CaptionBottom) out.push_back(Caption->Cell.get());
    return out;
}

// Returns the first match in content order, or -1.
int ThtmlTable::FindString(int from, const std::string& toFind, bool matchCase) {
    for (TCell* c : Contents()) {
        const int r = c->FindString(from, toFind, matchCase);
        if (r >= 0) return r;
    }
    return -1;
}

bool ThtmlTable::CursorToXY(TTextMeasurer& m, int cursor, int& X, int& Y) {
    // Quick range check before asking each content in turn.
    if (CharCount == 0 || cursor > FirstPos + CharCount) return false;
    for (TCell* c : Contents())
        if (c->CursorToXY(m, cursor, X, Y)) return true;
    return false;
}

bool ThtmlTable::GetChAtPos(int pos, char& ch, TSectionBase*& obj) {
    if (CharCount == 0 || pos < FirstPos || pos > FirstPos + CharCount) return false;
    for (TCell* c : Contents())
        if (c->GetChAtPos(pos, ch, obj)) return true;
    return false;
}

void ThtmlTable::CopyToClipboard() {
    for (TCell* c : Contents()) c->CopyToClipboard();
}

// Updates the fonts of every block in every cell, placeholders included, then of the caption and
// the section itself.
void ThtmlTable::UpdateFonts() {
    for (const auto& row : Rows)
        for (const auto& c : row->Cells)
            for (const auto& b : *c->Cell) b->UpdateFonts();
    if (Caption)
        for (const auto& b : *Caption->Cell) b->UpdateFonts();
    TSectionBase::UpdateFonts();
}

// Writes an indented text tree of caption, rows and cells; layout adds the computed sizes.
// Placeholders are left out.
void ThtmlTable::Dump(std::string& out, int depth, bool layout) const {
    std::string head = Fmt("Table rows=%d border=%d", static_cast<int>(Rows.size()), Border ? 1 : 0);
    if (layout) head += Fmt(" cols=%d width=%d", ColumnCount, TableWidth);
    DumpHead(out, depth, layout, head);
    const std::string pad(static_cast<size_t>(depth) * 2 + 2, ' ');
    if (Caption) {
        out += pad + (CaptionBottom ? "Caption bottom\n" : "Caption\n");
        Caption->Cell->Dump(out, depth + 2, layout);
    }
    for (const auto& r : Rows) {
        out += pad + "Row";
        if (layout) out += Fmt(" h=%d", r->RowHeight);
        out += '\n';
        for (const auto& c : r->Cells) {
            if (c->ColSpan <= 0) continue;
            out += pad + Fmt("  Cell%s align=%d valign=%d", c->Header ? " header" : "", c->Justify, c->VAlign);
            if (c->ColSpan > 1 || c->RowSpan > 1) out += Fmt(" span=%dx%d", c->ColSpan, c->RowSpan);
            if (layout) out += Fmt(" w=%d h=%d offset=%d", c->CellWidth, c->CellHeight, c->ContentOffset);
            out += '\n';
            c->Cell->Dump(out, depth + 3, layout);
        }
    }
}
