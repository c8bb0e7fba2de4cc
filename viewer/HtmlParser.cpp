/*
 * Builds a document's display model from a token stream, turning HTML (or plain text) into section
 * blocks added to a section list. The reader base supplies the current symbol `Sy`, its
 * `Attributes`, the token text `LCToken` and the raw character `Ch`. The Do* methods descend
 * recursively, each stopping at symbols in a terminator set that it leaves unconsumed for its
 * caller. They share the font stack, `CurrentStyle`, `CurrentShift`, `Justify`, `CurLevel`, the
 * link state and `Section`, the block being filled, which `AddSection` moves into `SectionList`.
 * Tables redirect `SectionList` into cell lists and restore it afterwards. A separate pass reads
 * frame-set markup into a tree of nodes.
 */
#include "HtmlParser.h"

#include "PageObjects.h"
#include "PageSubs1.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"

// Entries 1..7 give the point size for HTML font sizes 1..7; every lookup here uses an index of at
// least 1, so entry 0 is never read.
const int THtmlParser::NormalSizes[8] = {0, 8, 10, 12, 14, 18, 24, 36};
// Fixed-pitch counterpart of NormalSizes, indexed the same way, so that a fixed font can step
// through sizes as BIG and SMALL do.
const int THtmlParser::FixedSizes[8] = {0, 7, 8, 10, 12, 15, 20, 30};
// Indexed by the heading level taken from the token's Value; level 0 is given the base 12 points,
// and levels 1..6 shrink from 24 down to 8.
const int THtmlParser::HeadingSizes[7] = {12, 24, 18, 15, 12, 10, 8};

// Reverse lookup over indices 1..7 only; returns 0 when the point size is not in the table. For
// example, 12 in NormalSizes gives 3, while 13 gives 0.
static int SizeIndex(const int (&table)[8], int points) {
    for (int i = 1; i <= 7; ++i)
        if (table[i] == points) return i;
    return 0;
}

// Compares case-insensitively and maps left, center and right to 1, 2 and 3; a missing ALIGN or
// any other value returns def unchanged.
static int AlignValue(const TAttributeList& attrs, int def) {
    if (const TAttribute* a = attrs.Find(AlignAttrSy)) {
        const std::string v = LowerCase(a->Name);
        if (v == "left") return 1;
        if (v == "center") return 2;
        if (v == "right") return 3;
    }
    return def;
}

// An absent attribute and an empty one both give an empty string, so callers cannot tell them
// apart.
static std::string AttrText(const TAttributeList& attrs, TSymb sym) {
    const TAttribute* a = attrs.Find(sym);
    return a ? a->Name : std::string();
}

// The base font uses the list's name, colour and charset at 12 points, and it stays at the bottom
// of FontStack because PopFont never removes the last entry.
THtmlParser::THtmlParser(TSectionList& list, TNameList* names, const TParseCallbacks& cb)
    : Master(list), SectionList(&list), NameList(names), ScriptEvent(cb.Script) {
    CallingObject = cb.Sender;
    IncludeEvent = cb.Include;
    SoundEvent = cb.Sound;
    MetaEvent = cb.Meta;
    TMyFont base;
    base.Name = list.FontName;
    base.Color = list.FontColor;
    base.Charset = list.Charset;
    base.SetPointSize(list, 12);
    FontStack.push_back(base);
}

// ---- helpers ------------------------------------------------------------------------------

bool THtmlParser::PushNewFont() {
    // Returns false without pushing when the stack is full. Callers then leave the current font as
    // it is.
    if (FontStack.size() >= MaxFontLevels) return false;
    FontStack.push_back(FontStack.back());
    return true;
}

// Keeps the base font, so an unmatched end tag cannot empty the stack.
void THtmlParser::PopFont() {
    if (FontStack.size() > 1) FontStack.pop_back();
}

void THtmlParser::PopFontsTo(size_t depth) {
    while (FontStack.size() > depth && FontStack.size() > 1) FontStack.pop_back();
}

// Replaces Section outright, so any block not yet passed to AddSection is discarded. Inside a
// link, the new block is tied to the current target, and the vertical shift is reset.
void THtmlParser::NewSection(int justify) {
    Section = std::make_unique<TSection>(&Master, CurLevel, justify, InHref ? &CurrentUrlTarget : nullptr, TopFont(),
                                         CurrentStyle);
    CurrentShift = vsNone;
}

void THtmlParser::SectionNeeded() {
    if (!Section) NewSection();
}

// An empty block that keeps blanks is given one space first, so it is not added with no text.
// Afterwards Section is null until the next NewSection or SectionNeeded.
void THtmlParser::AddSection() {
    if (!Section) return;
    if (Section->KeepsBlanks() && Section->Text.empty()) Section->AddText(" ");
    SectionList->AddSection(std::move(Section));
}

void THtmlParser::AddBlock(std::unique_ptr<TSectionBase> block) { SectionList->AddSection(std::move(block)); }

// Records the new font and style at the current text position of the block, creating a block first
// if none is open.
void THtmlParser::ChangeFont() {
    SectionNeeded();
    Section->MarkFontChange(TopFont(), CurrentStyle, CurrentShift);
}

// The target is cleared before the closing mark, so the mark carries an empty target. The pop
// removes the underlined hot-spot level that the A tag pushed.
void THtmlParser::EndLink() {
    if (!InHref) return;
    CurrentUrlTarget.Clear();
    InHref = false;
    PopFont();
    SectionNeeded();
    Section->MarkLink(false, CurrentUrlTarget, TopFont(), CurrentStyle, CurrentShift);
}

void THtmlParser::PushFixedFont() {
    // The index is taken from the font before the push. A size not in NormalSizes falls back to
    // index 3; for example, 14 points gives index 4, which becomes a 12-point fixed font, and 13
    // points gives 10.
    const int idx = SizeIndex(NormalSizes, TopFont().PointSize);
    if (!PushNewFont()) return;
    TMyFont& f = TopFont();
    f.Name = Master.PreFontName;
    f.FixedPitch = true;
    f.SetPointSize(Master, FixedSizes[idx ? idx : 3]);
}

// ---- entry ------------------------------------------------------------------------------

void THtmlParser::Finish() {
    // Passes the last open block to the list; the block is only added here, so skipping this call
    // would lose the trailing text.
    AddSection();
}

void THtmlParser::ParseHtml() {
    // Opens a block first so that text before any tag has somewhere to go.
    NewSection();
    try {
        Start();
        NextSymbol();
        // The empty terminator set makes DoBody run to </body> or the end. The loop then restarts
        // it, so content after </body> is still parsed.
        const TSymbSet none;
        while (Sy != EofSy) DoBody(none);
    } catch (...) {
        // Even when the reader throws, the block read so far is added before the exception is
        // passed on.
        Finish();
        throw;
    }
    Finish();
}

// Shows plain text as preformatted lines in a 10-point fixed font. Each carriage return closes one
// line block and opens the next.
void THtmlParser::ParseText() {
    if (PushNewFont()) {
        TMyFont& f = TopFont();
        f.Name = Master.PreFontName;
        f.FixedPitch = true;
        f.SetPointSize(Master, 10);
    }
    // Plain-text lines use level 0 and no extra style, regardless of the parser state.
    auto newPre = [&] { Section = std::make_unique<TPreFormated>(&Master, 0, TopFont(), 0); };
    newPre();
    InPre = true;
    std::string buf;
    try {
        Start();
        while (Ch != EofChar) {
            if (Ch == 13) {
                Section->AddText(buf);
                buf.clear();
                AddSection();
                newPre();
            } else {
                buf.push_back(static_cast<char>(Ch));
                // Text is passed on in chunks of just over 200 characters, so long lines never
                // pile up in the buffer.
                if (buf.size() > 200) {
                    Section->AddText(buf);
                    buf.clear();
                }
            }
            NextCharSkipComments();
        }
    } catch (...) {
        Section->AddText(buf);
        Finish();
        InPre = false;
        throw;
    }
    Section->AddText(buf);
    Finish();
    InPre = false;
    PopFont();
}

// ---- body ---------------------------------------------------------------------------------

bool THtmlParser::IsInline(TSymb s) const {
    // Lists the symbols that DoInline acts on. DoBody and DoLists skip any other symbol that they
    // do not handle themselves.
    switch (s) {
    case PSy: case PEndSy: case BSy: case BEndSy: case StrongSy: case StrongEndSy: case ISy: case IEndSy:
    case EmSy: case EmEndSy: case CiteSy: case CiteEndSy: case VarSy: case VarEndSy: case USy: case UEndSy:
    case SSy: case SEndSy: case StrikeSy: case StrikeEndSy: case SubSy: case SubEndSy: case SupSy: case SupEndSy:
    case BRSy: case HSy: case HEndSy: case TTSy: case TTEndSy: case CodeSy: case CodeEndSy: case KbdSy:
    case KbdEndSy: case SampSy: case SampEndSy: case FontEndSy: case BigEndSy: case SmallEndSy: case AddressSy:
    case AddressEndSy: case PreSy: case ImageSy: case ASy: case AEndSy: case TextSy: case TableSy: case InputSy:
    case SelectSy: case TextAreaSy: case FormSy: case FormEndSy: case FontSy: case BaseFontSy: case BigSy:
    case SmallSy: case MapSy: case PageSy: case ScriptSy:
        return true;
    default:
        return false;
    }
}

void THtmlParser::DoHeadElement() {
    switch (Sy) {
    case TitleSy:
        // Consecutive text tokens are joined into the title. This case returns without a further
        // NextSymbol because the loop has already moved onto the next symbol.
        NextSymbol();
        while (Sy == TextSy) {
            Result.Title += LCToken;
            NextSymbol();
        }
        return;
    case BaseSy:
        if (const TAttribute* a = Attributes.Find(HrefAttrSy)) Result.Base = a->Name;
        if (const TAttribute* a = Attributes.Find(TargetAttrSy)) Result.BaseTarget = a->Name;
        break;
    case BgSoundSy:
        if (const TAttribute* src = Attributes.Find(SrcAttrSy); src && SoundEvent) {
            const TAttribute* loop = Attributes.Find(LoopAttrSy);
            // A sound without LOOP is played with a loop count of 1.
            SoundEvent(CallingObject, src->Name, loop ? loop->Value : 1, false);
        }
        break;
    case MetaSy:
        if (MetaEvent)
            MetaEvent(CallingObject, AttrText(Attributes, HttpEqvAttrSy), AttrText(Attributes, NameAttrSy),
                      AttrText(Attributes, ContentAttrSy));
        break;
    default:
        break;
    }
    NextSymbol();
}

// Stops at the end of input, at </body> (which it consumes) or at a symbol in term (which it
// leaves current for the caller).
void THtmlParser::DoBody(const TSymbSet& term) {
    while (Sy != EofSy && Sy != BodyEndSy) {
        switch (Sy) {
        case TitleSy: case BaseSy: case BgSoundSy: case MetaSy:
            DoHeadElement();
            break;
        case BodySy:
            // BODY attributes count only while the top-level list is being filled and nothing has
            // yet been added to it; any later BODY tag is simply skipped.
            if (SectionList == &Master && Master.Count() == 0) {
                // The block read so far is dropped; anchors named in it move to the block that
                // starts the body, so the name list never refers to a freed block.
                const TSectionBase* dropped = Section.get();
                Section.reset();
                for (const auto& a : Attributes) {
                    TColor c;
                    switch (a->Which) {
                    case TextAttrSy:
                        if (ColorFromString(a->Name, c)) {
                            TopFont().Color = c;
                            // The body text colour becomes both the current font colour and the
                            // list default.
                            Master.FontColor = c;
                        }
                        break;
                    case LinkAttrSy:
                        if (ColorFromString(a->Name, c)) Master.HotSpotColor = c;
                        break;
                    case BgColorAttrSy:
                        if (ColorFromString(a->Name, c)) Master.ApplyBackground(c);
                        break;
                    case BackgroundAttrSy:
                        Master.SetBackgroundImage(a->Name);
                        break;
                    default:
                        break;
                    }
                }
                NewSection();
                if (NameList && dropped)
                    for (auto& entry : *NameList)
                        if (entry.second == dropped) {
                            entry.second = Section.get();
                            Section->Anchored = true;
                        }
            }
            // Moves past the BODY tag in every case, whether or not its attributes were applied.
            NextSymbol();
            break;
        case HRSy:
            AddSection();
            // A rule is its own block, so the open text block is closed first.
            AddBlock(std::make_unique<THorzLine>(&Master, Attributes));
            NextSymbol();
            break;
        case OLSy: case ULSy: case DirSy: case MenuSy: case DLSy:
            // Each list opens one level deeper than the current one, and the caller's terminators
            // still end it early.
            DoLists(CurLevel + 1, Sy, term);
            break;
        case BlockQuoteSy:
            AddSection();
            DoLists(CurLevel + 1, BlockQuoteSy, term);
            break;
        case CenterSy: case DivSy:
            // A terminator inside DIV or CENTER still ends the enclosing construct, because
            // DoDivCenter passes term on.
            DoDivCenter(term);
            break;
        default:
            // The terminator check comes first, so an enclosing construct's end tag is left for it
            // to see. DoInline returns true when it has already moved past its tag.
            if (term[Sy]) return;
            if (IsInline(Sy)) {
                if (!DoInline(term)) NextSymbol();
            } else {
                NextSymbol();
            }
            break;
        }
    }
    if (Sy == BodyEndSy) NextSymbol();
}

// Runs of P and /P collapse into one break. Because NoPSpace is set after the first pass, at most
// one paragraph space is added per call. The ALIGN of each P in the run replaces the previous one.
void THtmlParser::DoP() {
    AddSection();
    int just = Justify;
    for (;;) {
        if (!NoPSpace) AddBlock(std::make_unique<TParagraphSpace>(&Master));
        if (Sy == PSy) just = AlignValue(Attributes, just);
        NoPSpace = true;
        NextSymbol();
        if (Sy != PSy && Sy != PEndSy) break;
    }
    NewSection(just);
}

// Returns true when the handler has already moved past its tag, and false when the caller must
// call NextSymbol.
bool THtmlParser::DoInline(const TSymbSet& term) {
    switch (Sy) {
    case PSy: case PEndSy:
        DoP();
        return true;
    // Style flags are kept in CurrentStyle apart from the font stack, so a mismatched end tag only
    // clears a bit.
    case BSy: case StrongSy: CurrentStyle |= fsBold; ChangeFont(); break;
    case BEndSy: case StrongEndSy: CurrentStyle &= ~fsBold; ChangeFont(); break;
    case ISy: case EmSy: case CiteSy: case VarSy: CurrentStyle |= fsItalic; ChangeFont(); break;
    case IEndSy: case EmEndSy: case CiteEndSy: case VarEndSy: CurrentStyle &= ~fsItalic; ChangeFont(); break;
    case USy: CurrentStyle |= fsUnderline; ChangeFont(); break;
    case UEndSy: CurrentStyle &= ~fsUnderline; ChangeFont(); break;
    case SSy: case StrikeSy: CurrentStyle |= fsStrikeOut; ChangeFont(); break;
    case SEndSy: case StrikeEndSy: CurrentStyle &= ~fsStrikeOut; ChangeFont(); break;
    case SubSy: CurrentShift = vsSub; ChangeFont(); break;
    case SupSy: CurrentShift = vsSup; ChangeFont(); break;
    case SubEndSy: case SupEndSy: CurrentShift = vsNone; ChangeFont(); break;
    // The justification returned by CloseEmpty is carried into the block that follows the break,
    // and the BR's clear attributes are then applied to that block.
    case BRSy: {
        SectionNeeded();
        const int just = Section->CloseEmpty();
        AddSection();
        NewSection(just);
        Section->ApplyClear(Attributes);
        break;
    }
    case HSy:
        // When the font stack is full, the whole heading start is ignored, with no spacing and no
        // font change.
        if (FontStack.size() < MaxFontLevels) {
            AddSection();
            PushNewFont();
            const int level = Value;
            TopFont().SetPointSize(Master, HeadingSizes[level]);
            // Level 0 keeps the current weight; levels 1..6 are made bold.
            if (level > 0) TopFont().Style |= fsBold;
            AddBlock(std::make_unique<THeadingSpace>(&Master, level));
            NewSection(AlignValue(Attributes, Justify));
        }
        break;
    case HEndSy:
        // Spacing and a pop are done only while some level is above the base font.
        if (FontStack.size() > 1) {
            AddSection();
            AddBlock(std::make_unique<THeadingSpace>(&Master, Value));
            PopFont();
        }
        break;
    case TTSy: case CodeSy: case KbdSy: case SampSy:
        PushFixedFont();
        ChangeFont();
        break;
    // Every one of these end tags pops a single font level, whichever tag pushed it.
    case TTEndSy: case CodeEndSy: case KbdEndSy: case SampEndSy: case FontEndSy: case BigEndSy: case SmallEndSy:
        PopFont();
        ChangeFont();
        break;
    case AddressSy:
        AddSection();
        // The block is opened after the push, so it starts in the italic font.
        if (PushNewFont()) TopFont().Style |= fsItalic;
        NewSection();
        break;
    case AddressEndSy:
        AddSection();
        PopFont();
        break;
    case PreSy:
        DoPre();
        return true;
    case ImageSy:
        SectionNeeded();
        Section->AppendImage(Attributes);
        break;
    case ASy: {
        const TAttribute* href = Attributes.Find(HrefAttrSy);
        // A non-empty HREF first ends any open link, and then pushes an underlined font in the
        // hot-spot colour. The push is skipped when the stack is full.
        if (href && !href->Name.empty()) {
            EndLink();
            CurrentUrlTarget.URL = href->Name;
            if (const TAttribute* t = Attributes.Find(TargetAttrSy)) CurrentUrlTarget.Target = t->Name;
            InHref = true;
            if (PushNewFont()) {
                TopFont().Style |= fsUnderline;
                TopFont().Color = Master.HotSpotColor;
            }
            SectionNeeded();
            Section->MarkLink(true, CurrentUrlTarget, TopFont(), CurrentStyle, CurrentShift);
        }
        const TAttribute* name = Attributes.Find(NameAttrSy);
        // One tag can both start a link and name an anchor. The name is stored upper-cased and
        // points at the current block, which is marked as anchored.
        if (name && !name->Name.empty()) {
            SectionNeeded();
            Section->Anchored = true;
            if (NameList) NameList->emplace_back(UpperCase(name->Name), Section.get());
        }
        break;
    }
    case AEndSy:
        EndLink();
        break;
    case TextSy:
        SectionNeeded();
        Section->AddText(LCToken);
        break;
    case TableSy:
        DoTable();
        return true;
    case InputSy: case SelectSy: case TextAreaSy: {
        const TSymb kind = Sy;
        DoFormControl();
        return kind != InputSy;   // SELECT and TEXTAREA read on past their end
    }
    case FormSy:
        // Later controls attach to this form until /FORM clears CurrentForm.
        CurrentForm = Master.Forms.Add(std::make_unique<ThtmlForm>(&Master, Attributes));
        break;
    case FormEndSy:
        CurrentForm = nullptr;
        break;
    case FontSy: case BaseFontSy:
        DoFont();
        break;
    case BigSy: case SmallSy:
        DoBigSmall();
        break;
    case MapSy:
        ReadMap();
        return true;
    case PageSy:
        AddSection();
        AddBlock(std::make_unique<TPage>(&Master));
        break;
    case ScriptSy:
        ReadScript(&ScriptEvent);
        break;
    default:
        (void)term;
        break;
    }
    return false;
}

// Handles FONT and BASEFONT. A signed size is relative to BaseFontSize and clamped to 1..7; for
// example, a base of 3 with "+2" gives 5, which is 18 points. Only BASEFONT changes BaseFontSize,
// and only FONT reads COLOR and FACE.
void THtmlParser::DoFont() {
    const bool isFont = Sy == FontSy;
    int size = 0;
    TColor color = 0;
    bool hasColor = false;
    std::string face;
    for (const auto& a : Attributes) {
        switch (a->Which) {
        case SizeAttrSy: {
            int v = a->Value;
            // A size string needs a character after the sign to count as relative, so a bare "+"
            // keeps the plain Value.
            if (a->Name.size() > 1 && (a->Name[0] == '+' || a->Name[0] == '-')) v = BaseFontSize + a->Value;
            v = std::clamp(v, 1, 7);
            if (!isFont) BaseFontSize = v;
            size = v;
            break;
        }
        case ColorAttrSy:
            if (isFont && ColorFromString(a->Name, color)) hasColor = true;
            break;
        case FaceAttrSy:
            // Only the first face name is used; for example, "Arial, Helvetica" gives "Arial".
            if (isFont && !a->Name.empty()) face = Trim(a->Name.substr(0, a->Name.find(',')));
            break;
        default:
            break;
        }
    }
    // BASEFONT changes the font only while nothing has yet been added to the top-level list; later
    // it only sets the base for relative sizes.
    if (!isFont && !(SectionList == &Master && Master.Count() == 0)) return;
    if (!PushNewFont()) return;
    TMyFont& f = TopFont();
    if (hasColor) f.Color = color;
    // A size of 0 means that no SIZE attribute was read, so the point size is left alone.
    if (size) f.SetPointSize(Master, NormalSizes[size]);
    if (!face.empty()) f.Name = face;
    ChangeFont();
}

// Steps one entry up or down the table that matches the current pitch. For example, a 12-point
// normal font is at index 3, so BIG gives 14 and SMALL gives 10.
void THtmlParser::DoBigSmall() {
    const bool big = Sy == BigSy;
    const TMyFont& top = TopFont();
    // The table and index are taken from the top font before the push.
    const int (&table)[8] = top.FixedPitch ? FixedSizes : NormalSizes;
    const int idx = SizeIndex(table, top.PointSize);
    if (!PushNewFont()) return;
    // At the ends of the table (or off it) an unchanged copy is pushed, so that the end tag
    // always pops this level and never an enclosing link's or FONT's.
    if (big && idx >= 1 && idx <= 6)
        TopFont().SetPointSize(Master, table[idx + 1]);
    else if (!big && idx >= 2 && idx <= 7)
        TopFont().SetPointSize(Master, table[idx - 1]);
    // Runs even when no size changed, so the pushed level is recorded at this position.
    ChangeFont();
}

// ---- lists --------------------------------------------------------------------------------

static bool IsListEnd(TSymb s) {
    return s == OLEndSy || s == ULEndSy || s == DirEndSy || s == MenuEndSy || s == DLEndSy || s == BlockQuoteEndSy;
}

// START is used only when it is not negative, and TYPE keeps only its first character. CurLevel is
// set to level for the items and is restored on every way out.
void THtmlParser::DoLists(int level, TSymb listSym, const TSymbSet& term) {
    int counter = 1;
    char numType = '1';
    bool plain = false;
    if (listSym == OLSy) {
        if (const TAttribute* a = Attributes.Find(StartAttrSy); a && a->Value >= 0) counter = a->Value;
        if (const TAttribute* a = Attributes.Find(TypeAttrSy); a && !a->Name.empty()) numType = a->Name[0];
    } else if (listSym == ULSy) {
        plain = Attributes.Find(PlainAttrSy) != nullptr;
    }
    AddSection();
    const int savedLevel = CurLevel;
    CurLevel = level;
    NextSymbol();
    TSymbSet divTerm = term;
    // DIV and CENTER inside a list also stop at any list end, so a missing /DIV cannot run past
    // the list's end tag.
    for (TSymb s : {OLEndSy, ULEndSy, DirEndSy, MenuEndSy, DLEndSy, BlockQuoteEndSy, EofSy}) divTerm[s] = true;
    while (Sy != EofSy && !IsListEnd(Sy)) {
        switch (Sy) {
        case LISy:
            AddSection();
            if (listSym == OLSy)
                Section = std::make_unique<TOListItem>(&Master, level, numType, counter++, InHref ? &CurrentUrlTarget : nullptr,
                                                       TopFont(), CurrentStyle);
            else
                Section = std::make_unique<TUListItem>(&Master, level, plain, InHref ? &CurrentUrlTarget : nullptr,
                                                       TopFont(), CurrentStyle);
            CurrentShift = vsNone;
            // Blanks after LI are skipped, and a P placed directly after LI is dropped, so the
            // item text starts on the marker line.
            SkipBlanks();
            NextSymbol();
            if (Sy == PSy) NextSymbol();
            break;
        case DTSy: case DDSy:
            AddSection();
            Section = std::make_unique<TDListItem>(&Master, level, InHref ? &CurrentUrlTarget : nullptr, TopFont(),
                                                   CurrentStyle);
            CurrentShift = vsNone;
            NextSymbol();
            break;
        case OLSy: case ULSy: case DirSy: case MenuSy: case DLSy:
            // Nested lists receive the outer term, not divTerm.
            DoLists(level + 1, Sy, term);
            break;
        case BlockQuoteSy:
            AddSection();
            DoLists(level + 1, BlockQuoteSy, term);
            break;
        case HRSy:
            AddSection();
            AddBlock(std::make_unique<THorzLine>(&Master, Attributes));
            NextSymbol();
            break;
        case CenterSy: case DivSy:
            DoDivCenter(divTerm);
            break;
        case TableSy:
            DoTable();
            break;
        default:
            // An enclosing terminator ends the list without consuming the terminator, and the
            // saved level is restored first.
            if (term[Sy]) {
                AddSection();
                CurLevel = savedLevel;
                return;
            }
            if (IsInline(Sy)) {
                if (!DoInline(term)) NextSymbol();
            } else {
                NextSymbol();
            }
            break;
        }
    }
    AddSection();
    CurLevel = savedLevel;
    // Consumes the end tag only when a list end stopped the loop; at the end of input the symbol
    // is left as it is.
    if (IsListEnd(Sy)) NextSymbol();
}

// CENTER always centres. A DIV with a missing or unknown ALIGN keeps the current Justify, which is
// restored after the body.
void THtmlParser::DoDivCenter(const TSymbSet& term) {
    AddSection();
    const int saved = Justify;
    if (Sy == CenterSy) {
        Justify = 2;
    } else if (const TAttribute* a = Attributes.Find(AlignAttrSy)) {
        const std::string v = LowerCase(a->Name);
        if (v == "left") Justify = 1;
        else if (v == "center") Justify = 2;
        else if (v == "right") Justify = 3;
    }
    NewSection();
    NextSymbol();
    TSymbSet inner = term;
    // Either end tag closes either kind of block, because both are added to the terminators.
    inner[CenterEndSy] = true;
    inner[DivEndSy] = true;
    DoBody(inner);
    AddSection();
    Justify = saved;
    // The block opened after the restore gives the text that follows the caller's justification.
    NewSection();
    if (Sy == CenterEndSy || Sy == DivEndSy) NextSymbol();
}

// ---- tables -------------------------------------------------------------------------------

void THtmlParser::DoTable() {
    EndLink();
    const size_t savedDepth = FontStack.size();
    const int savedJustify = Justify;
    const uint8_t savedStyle = CurrentStyle;
    const int savedLevel = CurLevel;
    TCell* const savedList = SectionList;
    AddSection();
    auto table = std::make_unique<ThtmlTable>(&Master, Attributes, Justify);
    NextSymbol();
    // Cell content starts at level 0, whatever list the table sits in.
    CurLevel = 0;
    std::unique_ptr<TCellList> row;
    std::unique_ptr<TCellObj> cell;
    TSymbSet cellTerm;
    // Cell and caption bodies stop at any table structure tag, so a missing /TD never swallows the
    // next cell.
    for (TSymb s : {TDSy, THSy, TDEndSy, THEndSy, TRSy, TREndSy, TableEndSy, CaptionSy, CaptionEndSy, EofSy})
        cellTerm[s] = true;
    auto closeCell = [&] {
        AddSection();   // the cell's last block, or text that came between cells
        // A cell is moved into its row here; the row itself is added to the table only by
        // closeRow.
        if (cell) row->Cells.push_back(std::move(cell));
        SectionList = savedList;
    };
    auto closeRow = [&] {
        closeCell();
        if (row) table->Rows.push_back(std::move(row));
    };
    // Closes what is open and adds the table to the list it stands in; also when the reader
    // fails inside the table, so that the list being filled is never one the table owned.
    auto finishTable = [&] {
        EndLink();
        PopFontsTo(savedDepth);
        // A cell exists only together with a row, so closeRow also closes any open cell.
        if (row) closeRow();
        else closeCell();
        AddSection();
        SectionList = savedList;
        table->ContainingCell = SectionList;
        // The table is added only now, so any text met between cells ends up before it in the
        // containing list.
        SectionList->Add(std::move(table));
        CurrentStyle = savedStyle;
        Justify = savedJustify;
        CurLevel = savedLevel;
    };
    try {
        while (Sy != TableEndSy && Sy != EofSy) {
            switch (Sy) {
            case TDSy: case THSy: {
                EndLink();
                // Each cell starts from the font depth and style that held when the table began,
                // so unclosed tags in one cell do not leak into the next.
                PopFontsTo(savedDepth);
                CurrentStyle = savedStyle;
                if (!row) {
                    AddSection();   // text before the first cell stays before the table
                    row = std::make_unique<TCellList>(TAttributeList());
                } else {
                    closeCell();
                }
                const bool th = Sy == THSy;
                // A row Justify of 0 counts as unset, so a TH cell is centred (2) and a TD cell is
                // left-aligned (1).
                const int just = row->Justify ? row->Justify : th ? 2 : 1;
                if (th)
                    CurrentStyle |= fsBold;
                else
                    CurrentStyle &= ~fsBold;
                cell = std::make_unique<TCellObj>(&Master, just, row->VAlign, Attributes);
                cell->Header = th;
                Justify = cell->Justify;
                SectionList = cell->Cell.get();
                SkipBlanks();
                NextSymbol();
                // With NoPSpace set, a P at the very start of the cell adds no paragraph space.
                NoPSpace = true;
                DoBody(cellTerm);
                break;
            }
            case TDEndSy: case THEndSy:
                if (cell) closeCell();
                NextSymbol();
                break;
            case TRSy:
                EndLink();
                // With no row open, stray text waiting before the first TR is passed to the
                // containing list.
                if (row) closeRow();
                else AddSection();
                row = std::make_unique<TCellList>(Attributes);
                NextSymbol();
                break;
            case TREndSy:
                EndLink();
                if (row) closeRow();
                NextSymbol();
                break;
            case CaptionSy: {
                if (cell) closeCell();
                AddSection();
                const TAttribute* a = Attributes.Find(AlignAttrSy);
                // CaptionBottom is set only for ALIGN="bottom", compared case-insensitively; the
                // caption is always centred.
                table->CaptionBottom = a && LowerCase(a->Name) == "bottom";
                table->Caption = std::make_unique<TCellObj>(&Master, 2, 1, TAttributeList());
                Justify = 2;
                SectionList = table->Caption->Cell.get();
                NextSymbol();
                NoPSpace = true;
                DoBody(cellTerm);
                AddSection();
                SectionList = savedList;
                if (Sy == CaptionEndSy) NextSymbol();
                break;
            }
            case TextSy:
                // Text outside every cell goes to the containing list.
                if (!cell) {
                    SectionList = savedList;
                    SectionNeeded();
                    Section->AddText(LCToken);
                }
                NextSymbol();
                break;
            default:
                NextSymbol();
                break;
            }
        }
    } catch (...) {
        finishTable();
        throw;
    }
    finishTable();
    // Moves past </table>, or past the end of input, so the caller sees the next symbol.
    NextSymbol();
}

// ---- PRE ----------------------------------------------------------------------------------

void THtmlParser::DoPre() {
    AddSection();
    PushFixedFont();
    auto newPre = [&] {
        Section = std::make_unique<TPreFormated>(&Master, CurLevel, TopFont(), CurrentStyle);
        CurrentShift = vsNone;
    };
    newPre();
    InPre = true;
    std::string buf;
    auto flush = [&] {
        if (!buf.empty()) {
            SectionNeeded();
            Section->AddText(buf);
            buf.clear();
        }
    };
    auto endLine = [&] {
        flush();
        AddSection();
        newPre();
    };
    const TSymbSet none;
    bool endedAtPre = false;
    try {
        for (;;) {
            if (Ch == EofChar) break;
            if (Ch == 13) {
                endLine();
                NextCharSkipComments();
                continue;
            }
            if (Ch == '&') {
                // NextSymbol decodes the entity into LCToken, and the loop goes on from the next
                // raw character.
                NextSymbol();
                buf += LCToken;
                if (buf.size() > 200) flush();
                continue;
            }
            if (Ch == '<') {
                flush();
                NextSymbol();
                bool done = false;
                switch (Sy) {
                case BRSy: case PSy: case PEndSy:
                    endLine();
                    // A carriage return straight after a BR or P is skipped, so one break does not
                    // produce two lines.
                    if (Ch == 13) NextCharSkipComments();
                    break;
                case PreEndSy:
                    endedAtPre = true;
                    done = true;
                    break;
                case TDSy: case THSy: case TDEndSy: case THEndSy: case EofSy: case TableEndSy: case TRSy:
                    // These are left as the current symbol so that an enclosing table can act on
                    // them.
                    done = true;
                    break;
                case TextSy:   // a '<' that opens no tag
                    // A '<' that opens no tag is kept as literal text.
                    buf += LCToken;
                    break;
                case BSy: case BEndSy: case StrongSy: case StrongEndSy: case ISy: case IEndSy: case EmSy: case EmEndSy:
                case CiteSy: case CiteEndSy: case VarSy: case VarEndSy: case USy: case UEndSy: case SSy: case SEndSy:
                case StrikeSy: case StrikeEndSy: case SubSy: case SubEndSy: case SupSy: case SupEndSy: case ASy:
                case AEndSy: case ImageSy: case FontSy: case BaseFontSy: case FontEndSy: case FormSy: case FormEndSy:
                case PageSy: case ScriptSy: case TTSy: case TTEndSy: case CodeSy: case CodeEndSy:
                    if (Sy == TTSy || Sy == CodeSy) {  // already fixed-pitch: a level that /TT pops
                        if (PushNewFont()) ChangeFont();
                        break;
                    }
                    // A page break closes the current line and then starts a new preformatted
                    // line.
                    if (Sy == PageSy) {
                        flush();
                        AddSection();
                        AddBlock(std::make_unique<TPage>(&Master));
                        newPre();
                        break;
                    }
                    // The empty terminator set means that inline tags act here without ending the
                    // preformatted block.
                    DoInline(none);
                    break;
                case InputSy: case SelectSy: case TextAreaSy: case MapSy:
                    // These read on past their end; text read with them joins the line.
                    if (DoInline(none) && Sy == TextSy) buf += LCToken;
                    break;
                default:
                    break;
                }
                if (done) break;
                continue;
            }
            // Plain characters are buffered and passed on in chunks of just over 200 characters.
            buf.push_back(static_cast<char>(Ch));
            if (buf.size() > 200) flush();
            NextCharSkipComments();
        }
    } catch (...) {
        flush();
        InPre = false;
        throw;
    }
    flush();
    AddSection();
    InPre = false;
    PopFont();
    // After /PRE or at the end of input, the next symbol is read; after a table tag, Sy already
    // holds that tag.
    if (endedAtPre || Ch == EofChar) NextSymbol();
}

// ---- forms --------------------------------------------------------------------------------

void THtmlParser::DoFormControl() {
    SectionNeeded();
    TFormControlObj* ctl =
        Master.LiveControls.Add(MakeFormControl(&Master, CurrentForm, Section->Len(), Sy, Attributes));
    // A control that is an image form control is drawn as an image linked back to the control; any
    // other control is inserted inline.
    if (dynamic_cast<TImageFormControlObj*>(ctl)) {
        Section->AppendImage(Attributes)->MyFormControl = ctl;
    } else {
        Section->AppendControl(ctl);
    }
    if (Sy == SelectSy)
        ReadSelectOptions(static_cast<TListBoxFormControlObj*>(ctl));
    else if (Sy == TextAreaSy)
        ReadTextArea(static_cast<TTextAreaFormControlObj*>(ctl));
}

// Collects OPTION text over several text tokens, keeping at most 80 characters of text and 80 of
// value. Options whose trimmed text is empty are dropped.
void THtmlParser::ReadSelectOptions(TListBoxFormControlObj* sel) {
    bool inOption = false, selected = false;
    std::string text, value;
    auto finish = [&] {
        if (!inOption) return;
        const std::string t = Trim(text);
        if (!t.empty()) sel->AddOption(t, value, selected);
        inOption = false;
    };
    NextSymbol();
    while (Sy != SelectEndSy && Sy != EofSy) {
        if (Sy == OptionSy || Sy == OptionEndSy) {
            finish();
            if (Sy == OptionSy) {
                inOption = true;
                text.clear();
                // SELECTED counts when it is present, whatever its value.
                selected = Attributes.Find(SelectedAttrSy) != nullptr;
                value = AttrText(Attributes, ValueAttrSy).substr(0, 80);
            }
        } else if (Sy == TextSy && inOption) {
            text += LCToken;
            if (text.size() > 80) text.resize(80);
        }
        NextSymbol();
    }
    finish();
    sel->ResetToValue();
    // Moves past /SELECT, which is why DoInline reports SELECT as already advanced.
    NextSymbol();
}

// Reads raw characters up to </textarea>, matched case-insensitively. Entities are decoded, but
// any other tag is kept literally as text. Each carriage return ends one stored line.
void THtmlParser::ReadTextArea(TTextAreaFormControlObj* ta) {
    std::string line;
    for (;;) {
        if (Ch == EofChar) break;
        if (Ch == 13) {
            ta->AddStr(line);
            line.clear();
            NextCharSkipComments();
            continue;
        }
        if (Ch == '<') {
            std::string tok = "<";
            NextCharSkipComments();
            // The tag text stops at a space, CR or '>', so "</textarea >" still matches. The
            // delimiter itself is read again on the next pass, and the tag is cut to
            // MaxTokenLength.
            while (Ch != ' ' && Ch != 13 && Ch != '>' && Ch != EofChar) {
                if (tok.size() < MaxTokenLength) tok.push_back(static_cast<char>(Ch));
                NextCharSkipComments();
            }
            if (SameText(tok, "</textarea")) break;
            line += tok;
            continue;
        }
        if (Ch == '&') {
            ReadEntity();
            line += LCToken;
            continue;
        }
        size_t n = 0;
        // Each pass reads at most MaxTextRun plain characters before the delimiter checks run
        // again.
        while (n < MaxTextRun && Ch != 13 && Ch != EofChar && Ch != '&' && Ch != '<') {
            line.push_back(static_cast<char>(Ch));
            ++n;
            NextCharSkipComments();
        }
    }
    while (Ch != '>' && Ch != EofChar) NextCharSkipComments();
    NextCharSkipComments();
    // A last line without a trailing carriage return is stored only when it is not empty.
    if (!line.empty()) ta->AddStr(line);
    ta->ResetToValue();
    NextSymbol();
}

// ---- maps ---------------------------------------------------------------------------------

void THtmlParser::ReadMap() {
    auto map = std::make_unique<TMapItem>();
    if (const TAttribute* a = Attributes.Find(NameAttrSy)) map->MapName = UpperCase(a->Name);
    NextSymbol();
    while (Sy != MapEndSy && Sy != EofSy) {
        if (Sy == AreaSy) map->AddArea(Attributes);
        NextSymbol();
    }
    if (Sy == MapEndSy) Master.ImageMaps.Add(std::move(map));
    NextSymbol();
}

// ---- entry points -------------------------------------------------------------------------

TParseResult ParseHtmlFile(TSectionList& list, TNameList* names, const std::string& fileName, const TParseCallbacks& cb) {
    THtmlParser p(list, names, cb);
    p.SetSourceFile(fileName);
    p.ParseHtml();
    return p.Result;
}

TParseResult ParseHtmlBuffer(TSectionList& list, TNameList* names, const char* buffer, int length, const TParseCallbacks& cb) {
    THtmlParser p(list, names, cb);
    p.SetSourceBuffer(buffer, length);
    p.ParseHtml();
    return p.Result;
}

TParseResult ParseHtmlStrings(TSectionList& list, TNameList* names, const TStringList& strings, const TParseCallbacks& cb) {
    THtmlParser p(list, names, cb);
    p.SetSourceStrings(strings);
    p.ParseHtml();
    return p.Result;
}

TParseResult ParseHtmlStream(TSectionList& list, TNameList* names, TStream& stream, const TParseCallbacks& cb) {
    THtmlParser p(list, names, cb);
    p.SetSourceStream(stream);
    p.ParseHtml();
    return p.Result;
}

void ParseTextFile(TSectionList& list, TNameList* names, const std::string& fileName) {
    // Plain text runs with no callbacks, so no events are raised.
    THtmlParser p(list, names, TParseCallbacks());
    p.SetSourceFile(fileName);
    p.ParseText();
}

void ParseTextStrings(TSectionList& list, TNameList* names, const TStringList& strings) {
    THtmlParser p(list, names, TParseCallbacks());
    p.SetSourceStrings(strings);
    p.ParseText();
}

// ---- frame-set documents ---------------------------------------------------------------------

void TPageSource::Apply(THtmlReader& reader) const {
    switch (Kind) {
    case THtmlReader::skFile: reader.SetSourceFile(FileName); break;
    case THtmlReader::skStrings: reader.SetSourceStrings(*Strings); break;
    case THtmlReader::skStream: reader.SetSourceStream(*Stream); break;
    // Any kind other than file, strings or stream falls back to the raw buffer and its length.
    default: reader.SetSourceBuffer(Buffer, Length); break;
    }
}

// Any failure while reading the source is reported as not being a frame-set document.
bool IsFrameSetDocument(const TPageSource& source, const TIncludeType& include) {
    try {
        THtmlReader reader;
        reader.IncludeEvent = include;
        source.Apply(reader);
        return reader.IsFrameSetDocument();
    } catch (...) {
        return false;
    }
}

TFrameSetDocument ParseFrameSetDocument(const TPageSource& source, const TParseCallbacks& cb) {
    // Blocks read during a frame-set parse go to a throw-away list, and no anchor names are
    // collected.
    TSectionList scratch;
    THtmlParser p(scratch, nullptr, cb);
    source.Apply(p);
    TFrameSetDocument doc;
    p.ParseFrameSet(doc);
    return doc;
}

// Leaves /NOFRAMES as the current symbol; callers move past it themselves.
void THtmlParser::SkipNoFrames() {
    while (Sy != NoFramesEndSy && Sy != EofSy) NextSymbol();
}

void THtmlParser::ReadFrameSet(TFrameSetNode& set) {
    // Each Has* flag records whether its attribute was present, separately from the value read.
    if (const TAttribute* a = Attributes.Find(RowsAttrSy)) {
        set.HasRows = true;
        set.RowsSpec = a->Name;
    }
    if (const TAttribute* a = Attributes.Find(ColsAttrSy)) {
        set.HasCols = true;
        set.ColsSpec = a->Name;
    }
    if (const TAttribute* a = Attributes.Find(BorderAttrSy)) {
        set.HasBorder = true;
        set.Border = a->Value;
    }
    if (const TAttribute* a = Attributes.Find(FrameBorderAttrSy)) {
        set.HasFrameBorder = true;
        set.FrameBorder = a->Value;
    }
    NextSymbol();
    while (Sy != FrameSetEndSy && Sy != EofSy) {
        switch (Sy) {
        case FrameSetSy: {
            auto child = std::make_unique<TFrameSetNode>();
            // The nested call stops at the child's /FRAMESET, which the NextSymbol at the bottom
            // of this loop then consumes.
            ReadFrameSet(*child);
            set.Children.push_back(std::move(child));
            break;
        }
        case FrameSy: {
            auto f = std::make_unique<TFrameSetNode>();
            f->IsFrame = true;
            for (const auto& a : Attributes) {
                switch (a->Which) {
                case MarginWidthAttrSy: f->MarginWidth = a->Value; break;
                case MarginHeightAttrSy: f->MarginHeight = a->Value; break;
                // Only a SCROLLING value of "NO", in any case, turns scrolling off.
                case ScrollingAttrSy: f->NoScroll = SameText(a->Name, "NO"); break;
                case NameAttrSy: f->Name = a->Name; break;
                case NoResizeAttrSy: f->NoResize = true; break;
                case SrcAttrSy: f->Src = Trim(a->Name); break;
                default: break;
                }
            }
            set.Children.push_back(std::move(f));
            break;
        }
        case NoFramesSy: SkipNoFrames(); break;
        case ScriptSy: ReadScript(&ScriptEvent); break;
        default: break;
        }
        NextSymbol();
    }
}

// The first FRAMESET fills the root, and any later top-level FRAMESET becomes an extra child of
// it. Parsing stops at the end of input or at the first tag that belongs to a normal body.
void THtmlParser::ParseFrameSet(TFrameSetDocument& doc) {
    Start();
    NextSymbol();
    for (;;) {
        switch (Sy) {
        case EofSy:
            return;
        case FrameSetSy:
            if (!doc.IsFrameSet) {
                ReadFrameSet(doc.Root);
            } else {
                auto extra = std::make_unique<TFrameSetNode>();
                ReadFrameSet(*extra);
                doc.Root.Children.push_back(std::move(extra));
            }
            doc.IsFrameSet = true;
            NextSymbol();
            break;
        case TitleSy: case BaseSy: case BgSoundSy: case MetaSy:
            DoHeadElement();
            // The head data gathered so far is copied each time, so doc.Result holds everything up
            // to the last head element.
            doc.Result = Result;
            break;
        case NoFramesSy:
            SkipNoFrames();
            NextSymbol();
            break;
        case ScriptSy:
            ReadScript(&ScriptEvent);
            NextSymbol();
            break;
        case BodySy: case PSy: case HSy: case HRSy: case OLSy: case ULSy: case DirSy: case MenuSy: case DLSy:
        case AddressSy: case BlockQuoteSy: case PreSy: case ImageSy: case TableSy: case FormSy:
            return;
        default:
            NextSymbol();
            break;
        }
    }
}
