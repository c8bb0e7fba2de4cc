/*
 * Lays out, paints and hit-tests the blocks of a page. A TCell stacks its blocks from top to
 * bottom: DoLogic gives each block its top and starting cursor, Draw paints them in the same
 * order, and GetURL, PtInObject and FindCursor find the block under a point and pass it y relative
 * to that block's top. TSectionList is the document's root cell: it counts layout passes, which
 * cached cell layouts and widths are checked against, fetches and caches pictures, and holds the
 * selection, scroll position and animations. A TSection is one text block whose Text holds marker
 * characters for images and controls, with font runs starting at character positions. Its
 * DrawLogic breaks the text into Lines and places floats through the IndentManager, and DrawRuns
 * records each line's painted x, which FindCursor and GetURL then read, so a paint must come
 * before those hit tests.
 */
#include "PageSubs.h"

#include <QBuffer>
#include <algorithm>
#include <limits>
#include <map>

#include "PageGif.h"
#include "PageImages.h"
#include "PageObjects.h"
#include "PageSubs1.h"
#include "platform/Classes.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"

// ---- TSectionBase -------------------------------------------------------------------------

std::unique_ptr<TSectionBase> TSectionBase::CreateCopy(TSectionList* owner) const {
    // The copy constructor rebinds the block to the new owner.
    return std::make_unique<TSectionBase>(owner, *this);
}

// A block of fixed Height: it records its top and first position, but curs is not advanced. It
// reports the whole indent width as its widest content.
int TSectionBase::DrawLogic(TTextMeasurer&, int Y, IndentManager& indents, int& maxWidth, int& curs) {
    Top = Y;
    FirstPos = curs;
    PaintHeight = Height;
    maxWidth = indents.Width();
    return Height;
}

void TSectionBase::Shift(int dy, int dcurs) {
    Top += dy;
    FirstPos += dcurs;
}

// Only records where the block was painted and returns the y of its bottom, where the next block
// starts.
int TSectionBase::Draw(TCanvas&, const TRect&, IndentManager&, int, int Y) {
    Top = Y;
    return Y + Height;
}

// These defaults report nothing found (false or -1), so a containing cell moves on to its other
// blocks.
bool TSectionBase::GetURL(TTextMeasurer&, int, int, TUrlTarget&, TFormControlObj*&) { return false; }
bool TSectionBase::PtInObject(int, int, TImageObj*&, int&, int&) { return false; }
int TSectionBase::FindCursor(TTextMeasurer&, int, int, int&, int&, int&, TCell*&, bool&) { return -1; }
int TSectionBase::FindString(int, const std::string&, bool) { return -1; }
bool TSectionBase::CursorToXY(TTextMeasurer&, int, int&, int&) { return false; }
bool TSectionBase::GetChAtPos(int, char&, TSectionBase*&) { return false; }

void TSectionBase::MinMaxWidth(TTextMeasurer&, int& min, int& max) { min = max = 0; }

void TSectionBase::DumpHead(std::string& out, int depth, bool layout, const std::string& what) const {
    // Two spaces of indent per depth, then for example "Block pos=12 chars=0", with " top= h= ph="
    // added when layout is asked for.
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += what;
    out += Fmt(" pos=%d chars=%d", FirstPos, CharCount);
    if (layout) out += Fmt(" top=%d h=%d ph=%d", Top, Height, PaintHeight);
    out += '\n';
}

void TSectionBase::Dump(std::string& out, int depth, bool layout) const { DumpHead(out, depth, layout, "Block"); }

// ---- TCell --------------------------------------------------------------------------------

TCell::TCell(TSectionList* master) : Master(master) {}
TCell::~TCell() = default;

void TCell::AddSection(std::unique_ptr<TSectionBase> block) {
    // Null blocks and blocks that add nothing are not kept; the unique_ptr destroys them here.
    if (!block) return;
    if (block->AddsNothing()) return;
    Add(std::move(block));
}

int TCell::DoLogic(TTextMeasurer& m, int Y, int width, int& scrollWidth, int& curs) {
    // LaidOutPass is set to -1 first, so if a block raises during layout, LaidOutAt stays false
    // and the cell is laid out again next time.
    ++Layouts;
    LaidOutPass = -1;
    Indents.Clear();
    // Indents are in cell coordinates from 0 to width; Draw later moves them to the painted x.
    Indents.Reset(0, width);
    ContentTop = Y;
    FirstPos = curs;
    scrollWidth = 0;
    int sum = 0;
    for (const auto& b : FItems) {
        int mw = 0;
        // Each block starts where the heights returned so far end; curs is advanced by the blocks
        // themselves.
        sum += b->DrawLogic(m, Y + sum, Indents, mw, curs);
        scrollWidth = std::max(scrollWidth, mw);
    }
    CharCount = curs - FirstPos;
    // Floats can reach below the last block: with blocks summing to 40 and a float ending 60 below
    // ContentTop, the cell is 60 high.
    LaidOutHeight = std::max(sum, Indents.ImageBottom() - ContentTop);
    LaidOutWidth = width;
    LaidOutPass = Master ? Master->LayoutPass : -1;
    return LaidOutHeight;
}

bool TCell::LaidOutAt(int width) const {
    // LaidOutPass only becomes 0 or more when Master is set, so Master is not null here. A layout
    // counts only when it is from the current pass and at the same width.
    return LaidOutPass >= 0 && LaidOutPass == Master->LayoutPass && LaidOutWidth == width;
}

void TCell::Shift(int dy, int dcurs) {
    ContentTop += dy;
    FirstPos += dcurs;
    Indents.Shift(dy);
    for (const auto& b : FItems) b->Shift(dy, dcurs);
}

void TCell::MinMaxWidth(TTextMeasurer& m, int& min, int& max) {
    // The widths are cached per layout pass only when the master reuses cell layouts; otherwise
    // pass is -1 and they are measured on every call.
    const int pass = Master && Master->ReusesCellLayouts ? Master->LayoutPass : -1;
    if (pass < 0 || WidthsPass != pass) {
        // Cleared during the measurement, so a block that raises leaves no cache marked valid.
        WidthsPass = -1;
        MinWidth = MaxWidth = 0;
        for (const auto& b : FItems) {
            int mn = 0, mx = 0;
            b->MinMaxWidth(m, mn, mx);
            // Blocks are stacked, so the cell needs the widest minimum and the widest maximum
            // among them, not their sums.
            MinWidth = std::max(MinWidth, mn);
            MaxWidth = std::max(MaxWidth, mx);
        }
        WidthsPass = pass;
    }
    min = MinWidth;
    max = MaxWidth;
}

int TCell::Draw(TCanvas& canvas, const TRect& clip, int X, int clipWidth, int Y) {
    // The width comes from the last DoLogic; only the left edge moves to X.
    const int width = Indents.RtEdge - Indents.LfEdge;
    Indents.Reset(X, X + width);
    Indents.ClipWidth = clipWidth;
    for (const auto& b : FItems) Y = b->Draw(canvas, clip, Indents, X, Y);
    return Y;
}

bool TCell::GetURL(TTextMeasurer& m, int X, int Y, TUrlTarget& urlTarg, TFormControlObj*& formControl) {
    int top = ContentTop;
    for (const auto& b : FItems) {
        // Y is in document coordinates. A block is hit inside its PaintHeight (which includes
        // floats hanging below it), but the next block starts after its Height.
        if (Y >= top && Y < top + b->PaintHeight && b->GetURL(m, X, Y - top, urlTarg, formControl)) return true;
        top += b->Height;
    }
    return false;
}

bool TCell::PtInObject(int X, int Y, TImageObj*& obj, int& IX, int& IY) {
    int top = ContentTop;
    for (const auto& b : FItems) {
        if (Y >= top && Y < top + b->PaintHeight && b->PtInObject(X, Y - top, obj, IX, IY)) return true;
        top += b->Height;
    }
    return false;
}

int TCell::FindCursor(TTextMeasurer& m, int X, int Y, int& XR, int& YR, int& caretHt, TCell*& cell, bool& inText) {
    int top = ContentTop;
    for (const auto& b : FItems) {
        // Unlike GetURL, the cursor search uses Height, so a point on a float that hangs below a
        // block is given to the block that lies there.
        if (Y >= top && Y < top + b->Height) {
            TCell* inner = nullptr;
            const int r = b->FindCursor(m, X, Y - top, XR, YR, caretHt, inner, inText);
            // The block returns YR relative to its own top; adding top makes it relative to this
            // cell. The innermost cell that found the position is reported, or this one.
            YR += top;
            if (r >= 0) cell = inner ? inner : this;
            return r;
        }
        top += b->Height;
    }
    return -1;
}

int TCell::FindString(int from, const std::string& toFind, bool matchCase) {
    // The blocks are asked in order, so the first block with a match at or after from gives the
    // result.
    for (const auto& b : FItems) {
        const int r = b->FindString(from, toFind, matchCase);
        if (r >= 0) return r;
    }
    return -1;
}

bool TCell::CursorToXY(TTextMeasurer& m, int cursor, int& X, int& Y) {
    for (const auto& b : FItems)
        if (b->CursorToXY(m, cursor, X, Y)) return true;
    return false;
}

bool TCell::GetChAtPos(int pos, char& ch, TSectionBase*& obj) {
    // The end bound is inclusive, so a position just past the last character is still passed on to
    // the blocks.
    if (pos < FirstPos || pos > FirstPos + CharCount) return false;
    for (const auto& b : FItems)
        if (b->GetChAtPos(pos, ch, obj)) return true;
    return false;
}

void TCell::CopyToClipboard() {
    if (!Master) return;
    for (const auto& b : FItems) {
        // Blocks are in increasing position, so the first block starting at or after SelEnd ends
        // the walk. Blocks that reach into the selection, and blocks without characters, copy
        // their own selected part.
        if (b->FirstPos >= Master->SelEnd) break;
        if (b->FirstPos + b->CharCount > Master->SelStart || b->CharCount == 0) b->CopyToClipboard();
    }
}

void TCell::Dump(std::string& out, int depth, bool layout) const {
    for (const auto& b : FItems) b->Dump(out, depth, layout);
}

// ---- TSectionList -------------------------------------------------------------------------

TSectionList::TSectionList(TPageHost* host) : TCell(this), FHost(host ? host : &DefaultPageHost()) {}

TSectionList::~TSectionList() {
    TCell::Clear();   // blocks refer to forms and controls
}

void TSectionList::Clear() {
    // Releasing the images before the blocks are cleared gives back the cache use of the
    // background. The blocks go before Forms and LiveControls, which they refer to.
    ReleaseImages();
    BackgroundBitmap = TFetchedImage();
    BackgroundLoaded = false;
    BackgroundImageName.clear();
    SelStart = SelEnd = 0;
    TCell::Clear();
    Forms.Clear();
    LiveControls.Clear();
    ImageMaps.Clear();
    PendingImages.clear();
}

void TSectionList::SetDefaults(const std::string& face, const std::string& preFace, int size, TColor color,
                               TColor linkColor, TColor background) {
    // Font names are cut to 32 characters; ApplyBackground repaints the whole host, and
    // UpdateFonts passes the new defaults to every block.
    FontName = face.substr(0, 32);
    PreFontName = preFace.substr(0, 32);
    FontSize = size;
    FontColor = color;
    HotSpotColor = linkColor;
    ApplyBackground(background);
    UpdateFonts();
}

void TSectionList::ApplyBackground(TColor color) {
    Background = color;
    FHost->InvalidateAll();
}

const QImage* TSectionList::GetBackgroundImage() {
    // BackgroundLoaded is set below even when nothing was fetched or images are off, so the fetch
    // is tried at most once until Clear resets it.
    if (ImagesShown && !BackgroundImageName.empty() && !BackgroundLoaded && !BackgroundBitmap.Image) {
        const std::string name = PictureName(BackgroundImageName);
        int transparent = itNone;
        bool fromCache = false, delayed = false;
        BackgroundBitmap = FetchImage(name, transparent, fromCache, delayed);
        // The cache key is kept whenever something was found, including a GIF that is then
        // dropped, so ReleaseImages can lower its use count.
        if (BackgroundBitmap.Image || BackgroundBitmap.GIF) BackgroundKey = AnsiUpperCase(Trim(name));
        if (BackgroundBitmap.GIF) BackgroundBitmap = TFetchedImage();   // no animated background
        // A picture still to come is queued with a null object, which marks it as the background.
        if (delayed) PendingImages.emplace_back(AnsiUpperCase(Trim(name)), nullptr);
    }
    BackgroundLoaded = true;
    return BackgroundBitmap.Image.get();
}

// ---- the document's pictures --------------------------------------------------------------

std::string TSectionList::PictureName(const std::string& src) const {
    // A host that supplies bitmaps or streams gets the name as written; otherwise the name is
    // expanded to a file name.
    return FHost->GivesBitmaps() || FHost->GivesImageStreams() ? src : FHost->ExpandFilename(src);
}

TFetchedImage TSectionList::FetchImage(const std::string& name, int& transparent, bool& fromCache, bool& delayed) {
    fromCache = delayed = false;
    if (name.empty()) return {};
    // Keys are trimmed and upper-cased, so " a.gif" and "A.GIF" share one cache entry.
    const std::string key = AnsiUpperCase(Trim(name));
    TStringBitmapList& cache = ImageCache();
    const int found = cache.IndexOf(key);
    if (found >= 0) {
        fromCache = true;
        TBitmapItem& e = cache.GetImage(found);
        // A cached animation is returned on its own, without a bitmap or mask.
        if (e.GIF) return TFetchedImage{nullptr, nullptr, e.GIF};
        if (e.Transp == itColorKeyed || e.Transp == itOwnMask) {
            transparent = e.Transp;
        } else if (transparent == itWanted && !e.Mask && e.Bitmap) {
            e.Mask = GetImageMask(*e.Bitmap, false, 0);
            e.Transp = itWanted;
        }
        return TFetchedImage{e.Bitmap, e.Mask, nullptr};
    }
    TImagePtr image, mask;
    std::shared_ptr<PageGif::TGIFImage> gif;
    if (FHost->GivesBitmaps()) {
        TImagePtr bitmap;
        // A colour of -1 means the host gave no transparent colour; any other colour keys the
        // mask.
        TColor color = -1;
        FHost->BitmapRequest(name, bitmap, color);
        if (bitmap && !bitmap->isNull()) {
            image = bitmap;
            if (color != -1) {
                mask = GetImageMask(*bitmap, true, color);
                transparent = itColorKeyed;
            } else if (transparent == itWanted) {
                mask = GetImageMask(*bitmap, false, 0);
            }
        }
    }
    if (!image && FHost->GivesImageStreams()) {
        TStream* stream = nullptr;
        FHost->ImageRequest(name, stream);
        // The wait stream means the picture comes later: nothing is cached, delayed is set, and a
        // later fetch asks the host again.
        if (stream == TPageHost::WaitStream()) {
            delayed = true;
            return {};
        }
        if (!stream || stream->Size() <= 0) return {};
        stream->SetPosition(0);
        // The whole stream is read. GIF data is tried as an animation first, and if no animation
        // is made it is decoded as an ordinary picture.
        const std::string bytes = stream->ReadString(stream->Size());
        const int kind = KindOfImage(PageBytes(bytes));
        if (kind == ikGIF87 || kind == ikGIF89) {
            bool nonAnimated = true;
            gif = PageGif::TGIFImage::CreateAGIFFromStream(nonAnimated, PageBytes(bytes));
        }
        if (!gif) image = GetImageAndMaskFromStream(PageBytes(bytes), transparent, mask);
    } else if (!image && !FHost->GivesBitmaps()) {
        // From files, only a ".gif" extension (in any case) is tried as an animation.
        if (LowerCase(ExtractFileExt(name)) == ".gif") {
            bool nonAnimated = true;
            gif = PageGif::TGIFImage::CreateAGIF(name, nonAnimated);
        }
        if (!gif) image = GetImageAndMaskFromFile(name, transparent, mask);
    }
    // Failures are not cached, so each later fetch of the name tries again.
    if (!image && !gif) return {};
    auto item = std::make_unique<TBitmapItem>();
    // The entry records the transparency kind found, so a later cache hit can report it through
    // transparent.
    item->Transp = static_cast<uint8_t>(transparent);
    item->Bitmap = image;
    item->Mask = mask;
    item->GIF = gif;
    cache.AddObject(key, std::move(item));
    return TFetchedImage{image, mask, gif};
}

void TSectionList::ReleaseImages() {
    // Only the background's cache use is given back here; the list of animations is just emptied.
    AnimatedImages.clear();
    if (!BackgroundKey.empty()) ImageCache().DecUsage(BackgroundKey);
    BackgroundKey.clear();
}

void TSectionList::RestartAnimations() {
    for (auto* gif : AnimatedImages) {
        // Each animation goes back to frame 1. It is switched off and then on again to restart its
        // timing; while printing it stays off.
        gif->SetCurrentFrame(1);
        gif->SetAnimate(false);
        if (!Printing) gif->SetAnimate(true);
    }
}

void TSectionList::AnimationStep() {
    if (Printing) return;
    const auto invalidate = [this](const TRect& r) { FHost->Invalidate(r); };
    for (auto* gif : AnimatedImages)
        if (gif->Drawn) gif->CheckTime(invalidate);
}

void TSectionList::SetScrollY(int Y) {
    // A changed scroll hides every control. The next Draw sets ShowIt again for controls on
    // painted lines and clears ControlsNeedPlacing.
    if (Y == ScrollY) return;
    ScrollY = Y;
    ControlsNeedPlacing = true;
    for (const auto& c : LiveControls) c->ShowIt = false;
    FHost->HideControls();
}

int TSectionList::DoLogic(TTextMeasurer& m, int Y, int width, int& scrollWidth, int& curs) {
    // The pass number goes up first, so cell layouts and widths cached in earlier passes no longer
    // count. Forms are sized before the blocks because line breaking reads the control widths.
    ++LayoutPass;
    for (const auto& form : Forms) form->SetSizes(m);
    const int h = TCell::DoLogic(m, Y, width, scrollWidth, curs);
    RestartAnimations();
    return h;
}

int TSectionList::Draw(TCanvas& canvas, const TRect& clip, int X, int clipWidth, int Y) {
    // Starts as the clip's bottom; a printed text block can lower it to the top of the first line
    // that does not fit.
    PageBottom = clip.Bottom;
    // A paint of part of the surface (an animation step repaints one picture) redraws only the
    // pictures in it; the others keep animating.
    for (auto* gif : AnimatedImages) {
        const auto& at = gif->DrawRects();
        // Comparisons are strict, so a rectangle that only touches the clip does not count; a
        // picture with no recorded rectangles is always reset.
        if (at.empty() || std::any_of(at.begin(), at.end(), [&](const TRect& r) {
                return r.Left < clip.Right && clip.Left < r.Right && r.Top < clip.Bottom && clip.Top < r.Bottom;
            }))
            gif->Drawn = false;
    }
    const int r = TCell::Draw(canvas, clip, X, clipWidth, Y);
    ControlsNeedPlacing = false;
    return r;
}

int TSectionList::SelectionLength() {
    // Counts by running the copy into a counting sink. TextSink is set only during the call, and
    // text blocks copy nothing while it is null.
    if (SelEnd <= SelStart) return 0;
    SelTextCount counter;
    TextSink = &counter;
    CopyToClipboard();
    TextSink = nullptr;
    return counter.Terminate();
}

int TSectionList::SectionTop(int index) const {
    // The index is clamped to the last block. The result is the sum of the heights above it:
    // heights 10, 20, 30 and index 2 give 30.
    if (index >= Count()) index = Count() - 1;
    int top = 0;
    for (int i = 0; i < index; ++i) top += Items(i)->Height;
    return top;
}

void TSectionList::UpdateFonts() {
    for (const auto& b : FItems) b->UpdateFonts();
}

// ---- TSection -----------------------------------------------------------------------------

TSection::TSection(TSectionList* owner, int level, int justify, const TUrlTarget* url, const TMyFont& font,
                   uint8_t style)
    : TSectionBase(owner), ListLevel(level), Justify(justify), BlockFont(font) {
    // The first font entry starts at 0, so EntryAt finds a run for every position; a url given
    // here makes the block start as a link.
    BlockFont.Style |= style;
    auto first = std::make_unique<TFontObj>(BlockFont, 0);
    if (url) first->Link = *url;
    Fonts.Add(std::move(first));
}

TSection::TSection(TSectionList* owner, const TSection& source)
    : TSectionBase(owner, source),
      Text(source.Text),
      ListLevel(source.ListLevel),
      Justify(source.Justify),
      ClearMode(source.ClearMode),
      BlockFont(source.BlockFont),
      ListKind(source.ListKind),
      Anchored(source.Anchored),
      FAllFloats(source.FAllFloats) {
    CharCount = source.CharCount;
    // Font entries are copied one by one; images get their copy constructor for the new owner.
    for (const auto& f : source.Fonts) Fonts.Add(std::make_unique<TFontObj>(*f));
    for (const auto& i : source.Images) {
        Images.push_back(std::make_unique<TImageObj>(owner, *i));
    }
}

TSection::~TSection() = default;

std::unique_ptr<TSectionBase> TSection::CreateCopy(TSectionList* owner) const {
    return std::make_unique<TSection>(owner, *this);
}

void TSection::CopyToClipboard() {
    SelTextCount* sink = Owner ? Owner->TextSink : nullptr;
    if (!sink) return;
    // The selection bounds are converted to positions within the block; a line is copied when it
    // overlaps them.
    const int sb = Owner->SelStart - FirstPos, se = Owner->SelEnd - FirstPos;
    for (const auto& L : Lines) {
        // The empty line that CLEAR puts above the text holds no characters and copies nothing.
        if (L.Ln == 0) continue;
        if (!(L.Start < se && L.Start + L.Ln >= sb)) continue;
        const int first = std::max(0, sb - L.Start);
        const int last = std::min(se - L.Start, L.Ln);
        if (first == 0)
            for (int k = 0; k < L.LineIndent / 35; ++k) sink->AddText("   ", 3);
        if (last > first) sink->AddText(Text.data() + L.Start + first, last - first);
        // A line break is added only when the copy reaches the end of the line, so a selection
        // that ends mid-line adds none.
        if (last == L.Ln) sink->AddTextCR(nullptr, 0);
    }
}

void TSection::AddText(const std::string& s) {
    if (s.empty()) return;
    size_t from = 0;
    // A leading blank is dropped at the start of the block, after a blank, or after nothing but
    // floats: "a " followed by " b" gives "a b".
    if (s[0] == ' ' && (Text.empty() || Text.back() == ' ' || FAllFloats)) from = 1;
    if (from >= s.size()) return;
    Text.append(s, from, std::string::npos);
    FAllFloats = false;
    CharCount = Len();
}

void TSection::MarkFontChange(const TMyFont& font, uint8_t style, TVShift shift) {
    TMyFont f = font;
    f.Style |= style;
    // Sub and superscripts are set at three quarters of the size: 12 becomes 9.
    if (shift != vsNone) f.Size = MulDiv(f.Size, 3, 4);
    TFontObj* last = Fonts.Last();
    // If no text has been added since the last entry, that entry is changed in place, so no run is
    // empty. A new entry keeps the current link.
    if (last->StartPos == Len()) {
        last->Font = f;
        last->VShift = shift;
        last->Changed();
    } else {
        auto entry = std::make_unique<TFontObj>(f, Len());
        entry->Link = last->Link;
        entry->VShift = shift;
        Fonts.Add(std::move(entry));
    }
}

void TSection::MarkLink(bool start, const TUrlTarget& url, const TMyFont& font, uint8_t style, TVShift shift) {
    // The link starts or ends at the entry that MarkFontChange has just made or reused.
    MarkFontChange(font, style, shift);
    if (start)
        Fonts.Last()->Link = url;
    else
        Fonts.Last()->Link.Clear();
}

TImageObj* TSection::AppendImage(const TAttributeList& attrs) {
    auto img = std::make_unique<TImageObj>(Owner, Len(), attrs);
    // A border is drawn only for an image inside a link without BORDER 0. A non-floating image
    // clears FAllFloats, so a blank after it is kept.
    img->Bordered = Fonts.Last()->IsLink() && !img->NoBorder;
    if (!img->Floating()) FAllFloats = false;
    Images.push_back(std::move(img));
    Text.push_back(ImageMarker);
    CharCount = Len();
    return Images.back().get();
}

void TSection::AppendControl(TFormControlObj* control) {
    // Only a control with a window gets a marker and a position; any other control adds nothing to
    // the text.
    if (!control || !control->HasWindow()) return;
    control->Pos = Len();
    Controls.push_back(control);
    Text.push_back(ControlMarker);
    FAllFloats = false;
    CharCount = Len();
}

void TSection::ApplyClear(const TAttributeList& attrs) {
    if (const TAttribute* a = attrs.Find(ClearAttrSy)) {
        const std::string v = LowerCase(a->Name);
        // "left" gives 1, "right" gives 2, and any other value gives 3 (both sides).
        ClearMode = v == "left" ? 1 : v == "right" ? 2 : 3;
    }
}

int TSection::CloseEmpty() {
    // An empty block gets one blank, so it has a character and a line.
    if (Text.empty()) {
        Text = " ";
        CharCount = 1;
        FAllFloats = false;
    }
    return Justify;
}

TImageObj* TSection::FindImage(int pos) const {
    for (const auto& i : Images)
        if (i->Pos == pos) return i.get();
    return nullptr;
}

TFormControlObj* TSection::FindControl(int pos) const {
    for (auto* c : Controls)
        if (c->Pos == pos) return c;
    return nullptr;
}

void TSection::RefreshFonts(TTextMeasurer& m) {
    for (const auto& f : Fonts) f->Refresh(m);
}

int TSection::WalkWidths(TTextMeasurer& m, int start, int count, int limit, bool overhang, int& fitted) const {
    // Adds widths from start onward and stops once the sum goes past limit; fitted is then the
    // count of characters before the one that crossed. With a limit of 100 and widths of 40, 40
    // and 40, it returns 120 with fitted 2. Floating images add no width.
    int w = 0;
    const int end = start + count;
    int i = start;
    fitted = count;
    while (i < end) {
        const char c = Text[static_cast<size_t>(i)];
        if (c == ImageMarker || c == ControlMarker) {
            if (c == ImageMarker) {
                const TImageObj* img = FindImage(i);
                if (img && !img->Floating()) w += img->ImageWidth;
            } else if (const TFormControlObj* ctl = FindControl(i)) {
                w += ctl->Width;
            }
            if (w > limit) {
                fitted = i - start;
                return w;
            }
            ++i;
            continue;
        }
        int fi;
        TFontObj* f = Fonts.EntryAt(i, fi);
        f->Refresh(m);
        int runEnd = end;
        // Text is measured a font run at a time with that font's per-byte width table.
        if (fi + 1 < Fonts.Count()) runEnd = std::min(runEnd, Fonts[fi + 1]->StartPos);
        const auto& widths = f->FM->Widths;
        while (i < runEnd) {
            const char ch = Text[static_cast<size_t>(i)];
            if (ch == ImageMarker || ch == ControlMarker) break;
            w += widths[static_cast<unsigned char>(ch)];
            if (w > limit) {
                fitted = i - start;
                return w;
            }
            ++i;
        }
        // With overhang, each run's overhang is taken off once.
        if (overhang) w -= f->Overhang;
    }
    return w;
}

int TSection::FindTextWidth(TTextMeasurer& m, int start, int count, bool dropTrailingBlanks) const {
    // Trailing blanks are dropped, but at least one character stays; the limit is the largest int,
    // so the walk never stops early.
    if (dropTrailingBlanks)
        while (count > 1 && Text[static_cast<size_t>(start + count - 1)] == ' ') --count;
    int fitted;
    return WalkWidths(m, start, count, std::numeric_limits<int>::max(), true, fitted);
}

int TSection::CountFitting(TTextMeasurer& m, int width, int start, int count) const {
    int fitted;
    // Fitting ignores overhang; only the count is wanted.
    WalkWidths(m, start, count, width, false, fitted);
    return fitted;
}

void TSection::PlaceFloat(TImageObj* img, IndentManager& indents, int y) {
    // A left float sits at the left indent at y and pushes the indent out by its width plus HSpace
    // until its bottom. Offsets are kept from LfEdge.
    if (img->VAlign == 3) {
        const int x = indents.LeftIndent(y);
        img->FloatOffset = x - indents.LfEdge;
        indents.L.push_back(IndentRec{x + img->ImageWidth + img->HSpace - indents.LfEdge, y, y + img->ImageHeight, 0});
    } else {
        // A right float is placed flush against the right side with HSpace to its left. With
        // RightSide 500, width 100, HSpace 5, LfEdge 0 and RtEdge 500: edge is 395, FloatOffset is
        // 400, and the right indent record is -105.
        const int edge = indents.RightSide(y) - img->ImageWidth - img->HSpace;
        img->FloatOffset = edge + img->HSpace - indents.LfEdge;
        indents.R.push_back(IndentRec{edge - indents.RtEdge, y, y + img->ImageHeight, 0});
    }
}

int TSection::DrawLogic(TTextMeasurer& m, int Y, IndentManager& indents, int& maxWidth, int& curs) {
    Top = Y;
    FirstPos = curs;
    Height = 0;
    Lines.clear();
    RefreshFonts(m);
    // SetLevel and the starting indent must come before the lines, which measure from LeftIndent.
    indents.SetLevel(Y, ListLevel);
    StartIndent = indents.LeftIndent(Y) - indents.LfEdge;
    CharCount = Len();
    // CLEAR: the distance down to the lowest float bottom on the side(s) asked for.
    int clearDist = 0;
    if (ClearMode) {
        int cl, cr;
        indents.GetClearY(cl, cr);
        const int dl = std::max(0, cl - Y - 1), dr = std::max(0, cr - Y - 1);
        // The distance is taken from the float bottoms minus one. With left floats ending at Y+50
        // and right floats at Y+20, CLEAR both gives max(49, 19) = 49.
        clearDist = ClearMode == 1 ? dl : ClearMode == 2 ? dr : std::max(cl - Y - 1, dr);
    }
    if (Text.empty()) {
        // A block without text takes the clear distance, or else one line of its first font.
        const int h = clearDist > 0 ? clearDist : Fonts[0]->LineSpacing;
        Height = PaintHeight = h;
        maxWidth = 0;
        return Height;
    }
    // The width at the block's top is used to resolve percentage image widths.
    const int avail = indents.RightSide(Y) - indents.LeftIndent(Y);
    maxWidth = 0;
    // Images are sized before line breaking needs their widths. maxWidth reports only the widest
    // image or control.
    for (const auto& img : Images) {
        img->DrawLogic(avail, &m, &BlockFont);
        maxWidth = std::max(maxWidth, img->ImageWidth);
    }
    for (auto* c : Controls) maxWidth = std::max(maxWidth, c->Width);

    const int len = Len();
    int y = Y;
    int pos = 0;
    if (clearDist > 0) {
        // An empty line (no characters) in front of the first one.
        LineRec L;
        L.LineHt = L.LineImgHt = clearDist;
        L.LineIndent = indents.LeftIndent(Y) - indents.LfEdge;
        Lines.push_back(L);
        y += clearDist;
    }
    while (pos < len) {
        const int lineStart = pos;
        // Floats at the start of a line are placed at once.
        while (pos < len && Text[static_cast<size_t>(pos)] == ImageMarker) {
            TImageObj* img = FindImage(pos);
            if (!img || !img->Floating()) break;
            PlaceFloat(img, indents, y);
            ++pos;
        }
        const int left = indents.LeftIndent(y), right = indents.RightSide(y);
        int end = len;
        if (pos < len) {
            const int remaining = len - pos;
            // Three cases decide where the line breaks. If the fitting part ends in a blank, the
            // line ends there and keeps any following blanks. If it stops at an object, the line
            // ends just before it. Otherwise it goes back to the last blank or object.
            const int n = CountFitting(m, right - left, pos, remaining);
            if (n < remaining) {
                const int next = pos + n;
                const char nc = Text[static_cast<size_t>(next)];
                if (n > 0 && Text[static_cast<size_t>(next - 1)] == ' ') {
                    end = next;
                    while (end < len && Text[static_cast<size_t>(end)] == ' ') ++end;
                } else if (nc == ImageMarker || nc == ControlMarker) {
                    end = next;
                } else {
                    int k = next - 1;
                    while (k >= pos && Text[static_cast<size_t>(k)] != ' ' && Text[static_cast<size_t>(k)] != ImageMarker &&
                           Text[static_cast<size_t>(k)] != ControlMarker)
                        --k;
                    if (k >= pos) {
                        end = k + 1;
                    } else {
                        // One word longer than the line: it runs on to its end, with its blanks.
                        end = next;
                        while (end < len && Text[static_cast<size_t>(end)] != ' ' &&
                               Text[static_cast<size_t>(end)] != ImageMarker && Text[static_cast<size_t>(end)] != ControlMarker)
                            ++end;
                        while (end < len && Text[static_cast<size_t>(end)] == ' ') ++end;
                    }
                }
                if (end <= pos) end = pos + 1;  // an object wider than the line still takes one
            }
        }
        // Finish the line.
        LineRec L;
        L.Start = lineStart;
        L.Ln = end - lineStart;
        int i = lineStart;
        while (i < end) {
            const char c = Text[static_cast<size_t>(i)];
            if (c == ImageMarker || c == ControlMarker) {
                ++i;
                continue;
            }
            int fi;
            TFontObj* f = Fonts.EntryAt(i, fi);
            // The line takes its height and descent from the tallest font among its text runs; i
            // jumps to the next run start but always moves forward.
            L.LineHt = std::max(L.LineHt, f->LineSpacing);
            L.Descent = std::max(L.Descent, f->Descent);
            i = fi + 1 < Fonts.Count() ? std::min(end, std::max(i + 1, Fonts[fi + 1]->StartPos)) : end;
        }
        // Objects make room around the text. A top-aligned object adds space below. A
        // middle-aligned one splits its excess, with the larger half above: an extra 25 gives 13
        // above and 12 below. A bottom-aligned one sits on the baseline: with LineHt 16, Descent 4
        // and a height of 40, SpaceBefore is 28.
        const int aboveBase = L.LineHt - L.Descent;
        for (int k = lineStart; k < end; ++k) {
            const char c = Text[static_cast<size_t>(k)];
            int h = -1, align = 2;
            if (c == ImageMarker) {
                const TImageObj* img = FindImage(k);
                if (!img || img->Floating()) continue;
                h = img->ImageHeight;
                align = img->VAlign;
            } else if (c == ControlMarker) {
                if (const TFormControlObj* ctl = FindControl(k)) {
                    h = ctl->Height;
                    align = ctl->FormAlign == 1 ? 1 : 2;
                }
            }
            if (h < 0) continue;
            if (align == 0) {
                L.SpaceAfter = std::max(L.SpaceAfter, h - L.LineHt);
            } else if (align == 1) {
                const int extra = h - L.LineHt;
                L.SpaceBefore = std::max(L.SpaceBefore, extra - extra / 2);
                L.SpaceAfter = std::max(L.SpaceAfter, extra / 2);
            } else {
                L.SpaceBefore = std::max(L.SpaceBefore, h - aboveBase);
            }
        }
        // Trailing blanks are left out of the width used for centring and right alignment; right
        // alignment ends one pixel before the right side.
        const int textWidth = FindTextWidth(m, lineStart, L.Ln, true);
        int x = left;
        if (Justify == 2)
            x = std::max(left, left + (right - left - textWidth) / 2);
        else if (Justify == 3)
            x = right - textWidth - 1;
        L.LineIndent = x - indents.LfEdge;
        L.LineImgHt = L.FullHeight();
        Lines.push_back(L);
        y += L.FullHeight();
        // Floats met inside the line wait until it is done.
        for (int k = pos; k < end; ++k)
            if (Text[static_cast<size_t>(k)] == ImageMarker) {
                TImageObj* img = FindImage(k);
                if (img && img->Floating()) PlaceFloat(img, indents, y);
            }
        pos = end;
    }
    // Height covers only the lines; PaintHeight also covers floats that reach lower, which the
    // cell uses for hit tests.
    Height = y - Y;
    curs = FirstPos + len;
    PaintHeight = std::max(Height, indents.ImageBottom() - Y);
    return Height;
}

void TSection::MinMaxWidth(TTextMeasurer& m, int& min, int& max) {
    RefreshFonts(m);
    int floatSum = 0, minImage = 0;
    for (const auto& img : Images) {
        // Images are sized with no available width. Floats add their width and HSpace to both the
        // minimum and the maximum; percentage-width images are left out of the minimum.
        img->DrawLogic(0, &m, &BlockFont);
        if (img->Floating())
            floatSum += img->ImageWidth + img->HSpace;
        else if (!img->PercentWidth)
            minImage = std::max(minImage, img->ImageWidth);
    }
    const int len = Len();
    // The maximum is all the text on one line.
    max = FindTextWidth(m, 0, len, false) + floatSum + ListIndent();
    int widest = 0, i = 0;
    // The minimum is the widest word, where words are split at blanks and image markers. For
    // example, "ab cde" gives the width of "cde".
    while (i < len) {
        while (i < len && (Text[static_cast<size_t>(i)] == ' ' || Text[static_cast<size_t>(i)] == ImageMarker)) ++i;
        int j = i;
        while (j < len && Text[static_cast<size_t>(j)] != ' ' && Text[static_cast<size_t>(j)] != ImageMarker) ++j;
        if (j > i) widest = std::max(widest, FindTextWidth(m, i, j - i, false));
        i = j;
    }
    min = std::max(widest, minImage) + floatSum + ListIndent();
}

int TSection::FindString(int from, const std::string& toFind, bool matchCase) {
    const int len = Len();
    if (len == 0 || toFind.empty() || from >= FirstPos + len) return -1;
    const size_t off = static_cast<size_t>(std::max(0, from - FirstPos));
    // A case-sensitive search uses std::string::find. Otherwise, the first byte is compared with
    // both of its cases and the rest in lower case, over at most the first 255 characters of
    // toFind.
    if (matchCase) {
        const size_t p = Text.find(toFind, off);
        return p == std::string::npos ? -1 : FirstPos + static_cast<int>(p);
    }
    const size_t n = std::min<size_t>(toFind.size(), 255);
    const unsigned char first = static_cast<unsigned char>(toFind[0]);
    const unsigned char lo = AnsiLowCase(first), up = AnsiUpCase(first);
    for (size_t i = off; i + n <= Text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(Text[i]);
        if (c != lo && c != up) continue;
        size_t k = 1;
        while (k < n && AnsiLowCase(static_cast<unsigned char>(Text[i + k])) ==
                            AnsiLowCase(static_cast<unsigned char>(toFind[k])))
            ++k;
        if (k == n) return FirstPos + static_cast<int>(i);
    }
    return -1;
}

bool TSection::CursorToXY(TTextMeasurer& m, int cursor, int& X, int& Y) {
    const int pos = cursor - FirstPos;
    // Y is the line's top (Top plus the full heights of the lines above); X is measured from the
    // cell's left edge through LineIndent.
    if (Text.empty() || pos < 0 || pos >= Len()) return false;
    int y = Top;
    for (const auto& L : Lines) {
        if (pos < L.Start + L.Ln) {
            X = L.LineIndent + FindTextWidth(m, L.Start, pos - L.Start, false);
            Y = y;
            return true;
        }
        y += L.FullHeight();
    }
    return false;
}

bool TSection::GetChAtPos(int pos, char& ch, TSectionBase*& obj) {
    if (Text.empty() || pos < FirstPos || pos >= FirstPos + Len()) return false;
    ch = Text[static_cast<size_t>(pos - FirstPos)];
    obj = this;
    return true;
}

void TSection::UpdateFonts() {
    if (Owner) {
        Fonts.UpdateFonts(*Owner);
        BlockFont.ApplyDefaults(*Owner, Owner->FontColor);
    }
    TSectionBase::UpdateFonts();
}

static std::string Quoted(std::string_view s) {
    std::string q = "\"";
    for (char c : s) {
        // Markers are shown as \img and \ctl, and line ends and quotes are escaped, so each run
        // fits on one dump line.
        if (c == TSection::ImageMarker) q += "\\img";
        else if (c == TSection::ControlMarker) q += "\\ctl";
        else if (c == '\r') q += "\\r";
        else if (c == '\n') q += "\\n";
        else if (c == '"') q += "\\\"";
        else q += c;
    }
    return q + '"';
}

static std::string StyleText(uint8_t s) {
    std::string r;
    if (s & fsBold) r += 'B';
    if (s & fsItalic) r += 'I';
    if (s & fsUnderline) r += 'U';
    if (s & fsStrikeOut) r += 'S';
    // "-" stands for no style.
    return r.empty() ? "-" : r;
}

void TSection::Dump(std::string& out, int depth, bool layout) const {
    std::string head = KindName();
    head += Fmt(" level=%d align=%d", ListLevel, Justify);
    if (ClearMode) head += Fmt(" clear=%d", ClearMode);
    head += DumpExtra();
    DumpHead(out, depth, layout, head);
    const std::string pad(static_cast<size_t>(depth) * 2 + 2, ' ');
    for (int i = 0; i < Fonts.Count(); ++i) {
        const TFontObj* f = Fonts[i];
        const int end = i + 1 < Fonts.Count() ? Fonts[i + 1]->StartPos : Len();
        // Each run goes from its StartPos to the next entry's StartPos, or to the end of the text.
        out += pad + Fmt("run @%d ", f->StartPos) + Quoted(std::string_view(Text).substr(f->StartPos, end - f->StartPos)) +
               Fmt(" font=%s/%d/%s color=%06X", f->Font.Name.c_str(), f->Font.Size, StyleText(f->Font.Style).c_str(),
                   static_cast<unsigned>(f->Font.Color));
        if (f->VShift == vsSub) out += " sub";
        if (f->VShift == vsSup) out += " sup";
        if (f->IsLink()) out += " link=" + f->Link.URL + (f->Link.Target.empty() ? "" : " target=" + f->Link.Target);
        out += '\n';
    }
    for (const auto& img : Images) {
        out += pad + Fmt("image @%d src=%s align=%d", img->Pos, img->Source.c_str(), img->VAlign);
        if (layout) out += Fmt(" w=%d h=%d", img->ImageWidth, img->ImageHeight);
        if (layout && img->Floating()) out += Fmt(" x=%d", img->FloatOffset);
        out += '\n';
    }
    for (const auto* c : Controls) {
        out += pad + Fmt("control @%d %s", c->Pos, SymbolName(c->Kind).c_str());
        if (c->Kind == InputSy) out += " type=" + c->Type;
        if (auto* ta = dynamic_cast<const TTextAreaFormControlObj*>(c))
            for (const auto& line : ta->TheText) out += " " + Quoted(line);
        if (auto* sel = dynamic_cast<const TListBoxFormControlObj*>(c))
            for (size_t i = 0; i < sel->TheOptions.size(); ++i) {
                const TOptionObj& o = sel->OptionObjs[i];
                out += " " + Quoted(sel->TheOptions[i]) + (o.Value.empty() ? "" : "=" + o.Value) + (o.Selected ? "*" : "");
            }
        if (layout) out += Fmt(" w=%d h=%d", c->Width, c->Height);
        out += '\n';
    }
    if (layout) {
        int y = Top;
        for (const auto& L : Lines) {
            out += pad + Fmt("line y=%d x=%d ht=%d desc=%d before=%d after=%d ", y, L.LineIndent, L.LineHt, L.Descent,
                             L.SpaceBefore, L.SpaceAfter) +
                   Quoted(std::string_view(Text).substr(L.Start, L.Ln)) + '\n';
            y += L.FullHeight();
        }
    }
}

std::string DumpSections(const TCell& cell, bool layout) {
    std::string out;
    cell.Dump(out, 0, layout);
    return out;
}

// ---- TSection painting, hit testing -------------------------------------------------------

std::string ListNumberText(int number, char numType) {
    // Letters stop at the 26th ('a' with 27 gives "z."), roman numerals stop at 20, and a number
    // below 1 or any other type is written in decimal: (3, 'a') gives "c.", (4, 'I') gives "IV.",
    // (0, 'a') gives "0.".
    static const char* const Romans[20] = {"i",  "ii",  "iii",  "iv", "v",  "vi",  "vii",  "viii", "ix",  "x",
                                           "xi", "xii", "xiii", "xiv", "xv", "xvi", "xvii", "xviii", "xix", "xx"};
    std::string s;
    if (number >= 1 && (numType == 'a' || numType == 'A')) {
        s = static_cast<char>(numType + std::min(number, 26) - 1);
    } else if (number >= 1 && (numType == 'i' || numType == 'I')) {
        s = Romans[std::min(number, 20) - 1];
        if (numType == 'I') s = UpperCase(s);
    } else {
        s = IntToStr(number);
    }
    return s + '.';
}

namespace {

// A background that counts as light for the colour of list discs.
bool LightBackground(TColor bg) {
    // Light means the button face colour, a colour whose low 24 bits equal one of the two listed
    // values, or a window colour that resolves to the first of them.
    const TColor low = bg & 0xFFFFFF;
    return bg == clBtnFace || low == 0xFFFFFF || low == 0xC0C0C0 ||
           (bg == clWindow && ColorToRGB(clWindow) == 0xFFFFFF);
}

}  // namespace

int TSection::Draw(TCanvas& canvas, const TRect& clip, IndentManager& indents, int X, int Y) {
    Top = Y;
    const int result = Y + Height;
    if (!Owner) return result;
    const int scrollY = Owner->ScrollY;
    // The block is skipped when its painted extent, converted to screen y by taking off the
    // scroll, lies wholly outside the clip.
    if (Y - scrollY + PaintHeight < clip.Top || Y - scrollY >= clip.Bottom) return result;
    canvas.TextAlign = taBaseline;
    const int SB = Owner->SelStart - FirstPos, SE = Owner->SelEnd - FirstPos;
    for (int i = 0; i < static_cast<int>(Lines.size()); ++i) {
        const LineRec& L = Lines[static_cast<size_t>(i)];
        if (Owner->Printing) {
            // When printing, a line that crosses the page bottom stops the paint and moves
            // PageBottom up to that line's top, so the next page starts there. This happens only
            // when the clip is taller than the line; otherwise a line taller than the page would
            // never be printed.
            if (Y - scrollY + L.LineImgHt > Owner->PageBottom) {
                if (clip.Height() > L.LineImgHt) {
                    if (Y - scrollY < Owner->PageBottom) Owner->PageBottom = Y - scrollY;
                    break;
                }
            } else if (Y + L.LineImgHt <= clip.Top + scrollY) {
                Y += L.FullHeight();
                continue;
            }
        }
        DrawLine(canvas, i, indents, X, Y, SB, SE);
        Y += L.FullHeight();
    }
    return result;
}

void TSection::DrawLine(TCanvas& canvas, int I, IndentManager& indents, int X, int Y, int SB, int SE) {
    LineRec& L = Lines[static_cast<size_t>(I)];
    // Y becomes the bottom of the line's text, below its SpaceBefore; list markers are drawn only
    // on the first line of list kinds 1 and 2.
    Y += L.SpaceBefore + L.LineHt;
    if (I == 0 && (ListKind == 1 || ListKind == 2)) DrawListMarker(canvas, L, X, Y);
    DrawRuns(canvas, L, indents, X, Y, SB, SE);
}

void TSection::DrawListMarker(TCanvas&, const LineRec&, int, int) {}

void TOListItem::DrawListMarker(TCanvas& canvas, const LineRec& L, int X, int Y) {
    // The number is right-aligned 5 pixels left of the item's starting indent, on the first line's
    // baseline.
    const std::string text = ListNumberText(ItemNumber, NumType);
    canvas.Font = BlockFont;
    canvas.TextAlign = taBaseline;
    const int w = GetXExtent(canvas, text.data(), static_cast<int>(text.size()));
    canvas.TextOut(X + StartIndent - 5 - w, Y - L.Descent - Owner->ScrollY, text, false);
}

void TUListItem::DrawListMarker(TCanvas& canvas, const LineRec& L, int X, int Y) {
    if (Plain) return;
    // The disc is drawn 8 pixels left of the indent, halfway up the text height, in screen y.
    const int cx = X + StartIndent - 8, cy = Y - L.LineHt / 2 - Owner->ScrollY;
    if (LightBackground(Owner->Background)) {
        static const TColor LevelColors[3] = {0x0000FF, 0x800000, 0x000080};
        // Levels up to 5 cycle through three colours; deeper levels keep the canvas's current
        // colours.
        if (ListLevel <= 5) canvas.BrushColor = canvas.PenColor = LevelColors[ListLevel % 3];
        canvas.BrushStyle = bsSolid;
    } else {
        canvas.BrushStyle = bsClear;
        canvas.PenColor = Owner->FontColor;
    }
    canvas.PenStyle = psSolid;
    canvas.PenWidth = 1;
    canvas.Ellipse(cx - 2, cy - 2, cx + 3, cy + 3);
    // The brush and pen go back to the page colours for the runs painted after the marker.
    canvas.BrushStyle = bsSolid;
    canvas.BrushColor = Owner->Background;
    canvas.PenColor = Owner->FontColor;
}

void TSection::DrawRuns(TCanvas& canvas, LineRec& L, IndentManager& indents, int X, int Y, int SB, int SE) {
    const int scrollY = Owner->ScrollY;
    const int descent = L.Descent;
    const bool pre = KeepsBlanks();
    const bool selecting = !Owner->Printing && SE > SB;
    int x = X + L.LineIndent;
    // DrawX and DrawY are what FindCursor and GetURL later measure from.
    L.DrawX = x;
    L.DrawY = Y - L.LineHt;
    bool atLineStart = true;
    int p = L.Start;
    const int end = L.Start + L.Ln;
    while (p < end) {
        int fi;
        TFontObj* f = Fonts.EntryAt(p, fi);
        f->Refresh(canvas.Measurer());
        canvas.Font = f->Font;
        const int overhang = f->Overhang;
        const char c = Text[static_cast<size_t>(p)];
        if (c == ImageMarker) {
            if (TImageObj* img = FindImage(p)) {
                if (!img->Floating()) {
                    // Images take document y and do their own scrolling; an inline image advances
                    // x.
                    img->Draw(canvas, x, Y - L.LineHt, Y - descent, *f);
                    x += img->ImageWidth;
                    atLineStart = false;
                } else {
                    // A float met at the start of a line is drawn from the line's top, including
                    // SpaceBefore; a float met later is drawn from the bottom of the line's text.
                    const int top = atLineStart ? Y - L.LineHt - L.SpaceBefore : Y;
                    img->Draw(canvas, indents.LfEdge + img->FloatOffset, top, Y - descent, *f);
                }
            }
            ++p;
            continue;
        }
        if (c == ControlMarker) {
            if (TFormControlObj* ctl = FindControl(p)) {
                // Bottom-aligned on the baseline, or centred on the line's text.
                const int top = ctl->FormAlign == 1 ? Y - L.LineHt + (L.LineHt - ctl->Height) / 2 - scrollY
                                                    : Y - ctl->Height - scrollY;
                ctl->ShowIt = true;
                // The control is painted on the canvas when printing or when the host shows no
                // controls; otherwise the host moves the live control into the rectangle.
                if (Owner->Printing || !Owner->Host()->ShowsControls())
                    ctl->Draw(canvas, x, top);
                else
                    Owner->Host()->ShowControl(*ctl, TRect{x, top, x + ctl->Width, top + ctl->Height});
                x += ctl->Width;
            }
            atLineStart = false;
            ++p;
            continue;
        }
        // A text run: to the next font change, object, selection boundary or the line's end.
        int n = end - p;
        if (fi + 1 < Fonts.Count()) n = std::min(n, Fonts[fi + 1]->StartPos - p);
        for (int k = p + 1; k < p + n; ++k)
            if (Text[static_cast<size_t>(k)] == ImageMarker || Text[static_cast<size_t>(k)] == ControlMarker) {
                n = k - p;
                break;
            }
        n = std::max(n, 1);
        bool selected = false;
        if (selecting) {
            // 32000 stands for no boundary once the run is past the selection.
            int toBoundary = 32000;
            if (p >= SB && p < SE) {
                selected = true;
                toBoundary = SE - p;
            } else if (p < SB) {
                toBoundary = SB - p;
            }
            n = std::min(n, toBoundary);
        }
        if (selected) {
            // Selected text is inverted: the brush takes the run's font colour and the text takes
            // the page background.
            canvas.BrushStyle = bsSolid;
            canvas.BrushColor = f->Font.Color;
            canvas.Font.Color = Owner->Background;
        }
        if (Owner->Printing) {
            // On a device with fewer than three colours the text is black; a colour that passes
            // the mask test is replaced by the fixed colour.
            if (static_cast<unsigned>(canvas.NumColors()) < 3) canvas.Font.Color = clBlack;
            if ((ColorToRGB(canvas.Font.Color) & 0xE0E0) == 0xE0E0) canvas.Font.Color = 0x02A0A0A0;
        }
        const std::string_view run(Text.data() + p, static_cast<size_t>(n));
        canvas.TextAlign = taBaseline;
        if (pre) {
            // Blank-keeping text is clipped to the line's box across the clip width.
            const TRect r{X, Y - L.LineHt - scrollY, X + indents.ClipWidth, Y - scrollY};
            canvas.TextRect(r, x - overhang / 2, Y - descent - scrollY, run, selected);
        } else {
            int shift = 0;
            // Subscripts move down by half the descent plus one, and superscripts up by a third of
            // the line spacing: a descent of 4 gives 3 down.
            if (f->VShift == vsSub) shift = f->Descent / 2 + 1;
            else if (f->VShift == vsSup) shift = -(f->LineSpacing / 3);
            canvas.TextOut(x - overhang / 2, Y - descent + shift - scrollY, run, selected);
        }
        // x advances by the run's extent less the font's overhang.
        x += GetXExtent(canvas, run.data(), n) - overhang;
        atLineStart = false;
        p += n;
    }
}

int TSection::FindCountThatFits(TTextMeasurer& m, int width, int start, int count) const {
    // Counts the characters from start that fit within width, in the same order as WalkWidths. An
    // object counts only if all of it fits. Text uses the font's CountFit with the overhang
    // allowed, and the count stops at the first run that does not fit whole.
    int w = 0, counted = 0;
    int i = start;
    const int end = start + count;
    while (i < end) {
        const char c = Text[static_cast<size_t>(i)];
        if (c == ImageMarker || c == ControlMarker) {
            int add = 0;
            if (c == ImageMarker) {
                const TImageObj* img = FindImage(i);
                if (img && !img->Floating()) add = img->ImageWidth;
            } else if (const TFormControlObj* ctl = FindControl(i)) {
                add = ctl->Width;
            }
            if (w + add > width) return counted;
            w += add;
            ++counted;
            ++i;
            continue;
        }
        int fi;
        TFontObj* f = Fonts.EntryAt(i, fi);
        f->Refresh(m);
        int runEnd = end;
        if (fi + 1 < Fonts.Count()) runEnd = std::min(runEnd, Fonts[fi + 1]->StartPos);
        int k = i;
        while (k < runEnd && Text[static_cast<size_t>(k)] != ImageMarker && Text[static_cast<size_t>(k)] != ControlMarker) ++k;
        const int runLen = k - i;
        const int fit = f->FM->CountFit(Text.data() + i, runLen, width - w + f->Overhang);
        counted += fit;
        if (fit < runLen) return counted;
        w += f->FM->TextWidth(Text.data() + i, runLen) - f->Overhang;
        i = k;
    }
    return counted;
}

int TSection::LineAt(int Y, int& lineTop) const {
    // Y is relative to the block's top; -1 when Y is below the last line.
    int top = 0;
    for (int i = 0; i < static_cast<int>(Lines.size()); ++i) {
        const int bottom = top + Lines[static_cast<size_t>(i)].FullHeight();
        if (bottom > Y) {
            lineTop = top;
            return i;
        }
        top = bottom;
    }
    return -1;
}

int TSection::FindCursor(TTextMeasurer& m, int X, int Y, int& XR, int& YR, int& caretHt, TCell*&, bool& inText) {
    int lineTop = 0;
    const int li = LineAt(Y, lineTop);
    // The line's DrawX comes from the last paint, so X is a painted x.
    if (li < 0) return -1;
    const LineRec& L = Lines[static_cast<size_t>(li)];
    inText = true;
    caretHt = L.LineHt;
    YR = lineTop + L.SpaceBefore;
    if (X < L.DrawX) {
        inText = false;
        // A point left of the line gives the line's start, marked as outside the text.
        return FirstPos + L.Start;
    }
    const int d = X - L.DrawX;
    int n = FindCountThatFits(m, d, L.Start, L.Ln);
    const int w = FindTextWidth(m, L.Start, n, false);
    XR = L.DrawX + w;
    if (n < L.Ln) {
        const int c = FindTextWidth(m, L.Start + n, 1, false);
        // The caret goes after the next character when the point is past its middle: with w at 30
        // and a character 10 wide, d at 36 gives n+1 and XR+10.
        if (d > w + c / 2) {
            XR += c;
            ++n;
        }
    } else {
        // Reaching the line's end also counts as outside the text.
        inText = false;
    }
    return FirstPos + L.Start + n;
}

bool TSection::GetURL(TTextMeasurer& m, int X, int Y, TUrlTarget& urlTarg, TFormControlObj*& formControl) {
    if (!Images.empty()) {
        int IX = 0, IY = 0, pos = 0;
        bool isMap = false, mapFound = false;
        TMapItem* map = nullptr;
        TFormControlObj* imageControl = nullptr;
        // PtInImage takes document y, hence Y + Top. An image hit is settled here in order: the
        // image's form control, then a known map, then the link at the image's position.
        if (PtInImage(Images, X, Y + Top, IX, IY, pos, isMap, mapFound, map, imageControl)) {
            if (imageControl) {
                formControl = imageControl;
                if (auto* image = dynamic_cast<TImageFormControlObj*>(imageControl)) {
                    image->XTmp = IX;
                    image->YTmp = IY;
                }
                return true;
            }
            if (mapFound) return map->GetURL(IX, IY, urlTarg);
            int fi;
            const TFontObj* f = Fonts.EntryAt(pos, fi);
            if (f && f->IsLink()) {
                urlTarg = f->Link;
                // For ISMAP the point inside the picture is added to the URL, for example "?12,7".
                if (isMap) urlTarg.URL += Fmt("?%d,%d", IX, IY);
                return true;
            }
            // A hit on an image that is not a link gives no URL; the text under it is not tried.
            return false;
        }
    }
    int lineTop = 0;
    const int li = LineAt(Y, lineTop);
    if (li < 0) return false;
    const LineRec& L = Lines[static_cast<size_t>(li)];
    if (X < L.DrawX) return false;
    const int n = FindCountThatFits(m, X - L.DrawX, L.Start, L.Ln);
    // A point past the end of the line's text is not on a link.
    if (n >= L.Ln) return false;
    int fi;
    const TFontObj* f = Fonts.EntryAt(L.Start + n, fi);
    if (!f || !f->IsLink()) return false;
    urlTarg = f->Link;
    return true;
}

bool TSection::PtInObject(int X, int Y, TImageObj*& obj, int& IX, int& IY) {
    if (Images.empty()) return false;
    // As in GetURL, y is turned into document y for the image list.
    return ::PtInObject(Images, X, Y + Top, obj, IX, IY);
}
