/*
 * Scans HTML text into classified items and builds a tag model and a document walker on them.
 * ScanHTMLItem names each word by the kind of the item before it; that kind and the quote mode
 * live in the caller's THTMLScanState, so one state must be carried through a walk in text order.
 * THTMLTag::Parse turns a tag's items into a name and an attribute list that GetText writes back,
 * and every value passes through QuoteAttrValue. NextWord gathers scanner items into whole tags,
 * words and entities.
 */
#include "parsutil.h"

#include "platform/SysUtils.h"
#include "platform/Win1252.h"

namespace {

// These characters end the word being read and are items of their own; "!" is not among them, so
// it is added to the end of the word before it instead.
bool IsBreaker(char c) { return c == '&' || c == ';' || c == '<' || c == '=' || c == '>'; }

// A word's kind depends only on the previous item's kind: after "<" it is a tag name, after "=" a
// value, after "&" an entity name, and after "<!" the word "--" opens a comment that the next "--"
// closes.
uint8_t ClassifyWord(const std::string& word, uint8_t last) {
    const bool dashes = word == "--";
    switch (last) {
    case hkText:
    case hkSemicolon:
    case hkTagClose: return hkText;
    case hkTagOpen: return word == "!" ? hkBang : hkTagName;
    case hkTagName:
    case hkAttrName:
    case hkAttrValue: return hkAttrName;
    case hkAmp: return hkEntityName;
    case hkEquals: return hkAttrValue;
    case hkBang: return dashes ? hkCommentOpen : hkDeclWord;
    case hkCommentText: return dashes ? hkCommentClose : hkCommentText;
    case hkCommentOpen: return hkCommentText;
    case hkCommentClose: return dashes ? hkCommentOpen : hkOther;
    default: return hkOther;
    }
}

// An item that starts with a breaker takes the breaker's own kind; anything else, such as "!" or a
// word ending in "!", is classified as a word.
uint8_t KindOfSingle(const std::string& item, uint8_t last) {
    switch (item[0]) {
    case '&': return hkAmp;
    case ';': return hkSemicolon;
    case '<': return hkTagOpen;
    case '=': return hkEquals;
    case '>': return hkTagClose;
    default: return ClassifyWord(item, last);
    }
}

bool NeedsQuotes(const std::string& v) {
    for (unsigned char c : v)
        if (c <= ' ' || c == '"' || c == '\'' || c == '<' || c == '>' || c == '=' || c == '`') return true;
    return false;
}

}  // namespace

bool ScanHTMLItem(std::string_view Text, size_t& Pos, THTMLScanState& State, std::string& Item,
                  uint8_t& Kind) {
    Item.clear();
    auto finish = [&](uint8_t kind) {
        Kind = kind;
        State.LastKind = kind;
        return true;
    };
    while (Pos < Text.size()) {
        char c = Text[Pos];
        // Line ends and tabs become blanks: outside quotes they separate items, and inside quotes
        // they stay in the item as blanks.
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
        // Trace name="a b">: the quote switches quote mode on, the blank stays in the item, the
        // closing quote switches it off, and ">" ends the item "a b" (quotes kept) as an attribute
        // value.
        if (c == '"') {
            State.InQuotes = !State.InQuotes;
            Item += c;
            ++Pos;
            continue;
        }
        const bool separator = !State.InQuotes && c == ' ';
        const bool single = State.InQuotes ? (c == '<' || c == '>') : (c == '!' || IsBreaker(c));
        if (separator) {
            ++Pos;
            if (!Item.empty()) return finish(ClassifyWord(Item, State.LastKind));
            continue;
        }
        if (single) {
            // A breaker after a word returns the word alone and stays unread, so the next call
            // returns it; "!" is appended to the word and ends it.
            if (!Item.empty() && IsBreaker(c)) return finish(ClassifyWord(Item, State.LastKind));
            Item += c;
            ++Pos;
            return finish(KindOfSingle(Item, State.LastKind));
        }
        Item += c;
        ++Pos;
    }
    if (!Item.empty()) return finish(ClassifyWord(Item, State.LastKind));
    Kind = hkOther;
    return false;
}

// ---- THTMLAttrList

THTMLAttr& THTMLAttrList::Add(const std::string& name, const std::string& value) {
    FItems.push_back(THTMLAttr{name, value});
    return FItems.back();
}

void THTMLAttrList::Delete(int i) {
    if (i < 0 || i >= Count()) throw EListError(Fmt("List index out of bounds (%d)", i));
    FItems.erase(FItems.begin() + i);
}

// ---- THTMLTag

std::string QuoteAttrValue(const std::string& Value) {
    if (Value.empty()) return Value;
    std::string inner = Value;
    bool wrap = false;
    // For example "x becomes "x", a"b wrapped in quotes becomes "a&quot;b", a b becomes "a b" and
    // abc stays abc; a lone " leaves nothing inside and becomes "".
    if (inner.front() == '"') {
        inner.erase(0, 1);
        if (!inner.empty() && inner.back() == '"') inner.pop_back();
        wrap = true;
    } else {
        wrap = NeedsQuotes(inner);
    }
    if (!wrap) return inner;
    return "\"" + StringReplaceAll(inner, "\"", "&quot;") + "\"";
}

THTMLTag::THTMLTag(const std::string& TagText) {
    if (!TagText.empty() && TagText[0] == '<')
        Parse(TagText);
    else
        Name = UpperCase(TagText);
}

void THTMLTag::Parse(const std::string& TagText) {
    THTMLScanState state;
    size_t pos = 0;
    std::string item;
    uint8_t kind = 0;
    THTMLAttr* last = nullptr;
    // With a fresh state, the leading "<" is read as a tag opener and the word after it as the
    // name; other kinds, such as the words of "<!...>", change nothing.
    while (ScanHTMLItem(TagText, pos, state, item, kind)) {
        switch (kind) {
        case hkTagName: Name = item; break;
        case hkAttrName: last = &Attributes.Add(item); break;
        case hkAttrValue:
            // A value with no attribute before it, as in "<a =x>", is dropped.
            if (last) last->Value = QuoteAttrValue(item);
            break;
        default: break;
        }
    }
}

std::string THTMLTag::GetText() const {
    std::string s = "<" + Name;
    for (int i = 0; i < Attributes.Count(); ++i) {
        s += " " + Attributes[i].Name;
        if (!Attributes[i].Value.empty()) s += "=" + Attributes[i].Value;
    }
    return s + ">";
}

std::string THTMLTag::GetAttrValue(const std::string& Attr) const {
    std::string v;
    for (int i = 0; i < Attributes.Count(); ++i)
        if (SameText(Attributes[i].Name, Attr)) v = Attributes[i].Value;
    // The loop does not stop at a match, so the last matching attribute wins; a stored "a b" in
    // quotes comes back as a b.
    auto trimmed = [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == '"'; };
    size_t b = 0, e = v.size();
    while (b < e && trimmed(v[b])) ++b;
    while (e > b && trimmed(v[e - 1])) --e;
    return v.substr(b, e - b);
}

void THTMLTag::SetAttrValue(const std::string& Attr, const std::string& Value) {
    const std::string v = QuoteAttrValue(Value);
    bool found = false;
    for (int i = 0; i < Attributes.Count(); ++i)
        if (SameText(Attributes[i].Name, Attr)) {
            Attributes[i].Value = v;
            found = true;
        }
    if (!found) Attributes.Add(Attr, v);
}

std::string THTMLTag::AttrName(int Index) const {
    return Index >= 0 && Index < Attributes.Count() ? Attributes[Index].Name : std::string();
}

std::string THTMLTag::AttrValue(int Index) const {
    return Index >= 0 && Index < Attributes.Count() ? Attributes[Index].Value : std::string();
}

// ---- NextWord

bool NextWord(std::string_view Text, int& Pos, std::string& Item, uint8_t& Kind, THTMLScanState& State) {
    Item.clear();
    size_t pos = Pos < 0 ? 0 : static_cast<size_t>(Pos);
    std::string word;
    uint8_t k = 0;
    uint8_t open = 0;  // 1 while a tag is being gathered, 3 while an entity is
    auto done = [&]() {
        Pos = static_cast<int>(pos);
        return true;
    };
    auto wrapTag = [&]() { Item = "<" + Trim(Item) + ">"; };
    auto wrapEntity = [&]() { Item = "&" + Trim(Item) + ";"; };
    while (ScanHTMLItem(Text, pos, State, word, k)) {
        switch (k) {
        case hkText:
            Item += word + " ";
            Kind = 2;
            Item = Trim(Item);
            return done();
        case hkTagName: Item += UpperCase(word) + " "; break;
        case hkAttrName: Item += UpperCase(word) + " "; break;
        case hkAmp:
        case hkSemicolon:
            // As with tags, an "&" or ";" with nothing gathered only records that an entity has
            // opened; in "&amp;" the ";" then closes it.
            Kind = open = 3;
            if (Item.empty()) break;
            wrapEntity();
            return done();
        case hkAttrValue:
            if (word.find('"') == std::string::npos)
                Item += "\"" + word + "\" ";
            else
                Item += word + " ";
            break;
        // Trace <a href=x>: "<" sets open with nothing gathered, the items build "A HREF=\"x\" ",
        // and ">" wraps them as <A HREF="x"> with Pos past it; a "<" inside a tag also ends the
        // tag here and is consumed.
        case hkTagOpen:
        case hkTagClose:
            Kind = open = 1;
            if (Item.empty()) break;
            wrapTag();
            return done();
        case hkEquals:
            // the blank kept after an attribute name goes before its "="
            if (!Item.empty() && Item.back() == ' ') Item.pop_back();
            Item += word;
            break;
        case hkBang: Item += word; break;
        default: Item += word + " "; break;
        }
    }
    Pos = static_cast<int>(pos);
    // If only blanks were gathered, nothing is returned, although Pos has moved to the end.
    if (Trim(Item).empty()) {
        Item.clear();
        return false;
    }
    // an item still open at the end of the text
    Kind = open ? open : 2;
    if (open == 1)
        wrapTag();
    else if (open == 3)
        wrapEntity();
    else
        Item = Trim(Item);
    return true;
}
