/*
 * Provides string helpers for the document window's tag conversions and editing aids. They strip
 * or locate tags and entities, read element names and attribute values, merge an edited start tag
 * with a dialog's new one, and read and rewrite image map elements. Letter case is mostly handled
 * by searching an AnsiUpperCase copy and using the offsets found on the original text.
 * TDocumentText is built once from a paragraph list, then answers offset and position questions
 * and start-tag searches against its stored copies.
 */
#include "TagText.h"

#include <algorithm>
#include <cctype>

#include "authoring/TagBuild.h"
#include "authoring/ui/TagDlgs.h"
#include "engine/EntTab.h"
#include "engine/parsutil.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"

// With Name "B", "<B>x</B>" becomes "x</B>". When no '>' follows a matching '<', the loop stops,
// so everything from that '<' on is left out.
std::string RemoveTagsNamed(std::string_view Text, std::string_view Name) {
    std::string out;
    out.reserve(Text.size());
    for (size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] == '<' && Text.substr(i + 1, Name.size()) == Name) {
            const size_t close = Text.find('>', i);
            if (close == std::string_view::npos) break;
            i = close;
            continue;
        }
        out.push_back(Text[i]);
    }
    return out;
}

// Start comes from searching backward from the ';', so in "a & b &lt;" the stray first '&' is
// passed over: Start is 6 and End is 10.
bool FindNextEntity(std::string_view Line, size_t From, size_t& Start, size_t& End) {
    const size_t amp = Line.find('&', From);
    if (amp == std::string_view::npos) return false;
    const size_t semi = Line.find(';', amp);
    if (semi == std::string_view::npos) return false;
    Start = Line.rfind('&', semi);
    End = semi + 1;
    return true;
}

// NBSP and the soft hyphen are answered before the table lookup. The markup check runs on the
// final code, so named and numeric forms of those four characters both give -1.
int EntityCharacter(const std::string& Entity) {
    if (Entity == "&nbsp;") return 0xA0;
    if (Entity == "&shy;") return 0xAD;
    int code = EntityCodeOf(Entity);
    if (code > 255) {
        unsigned char b = 0;
        if (!UnicodeToWin1252(static_cast<char32_t>(code), b)) return -1;
        code = b;
    }
    if (code == '<' || code == '>' || code == '&' || code == '"') return -1;
    return code;
}

// Turning the last character, normally '>', into a blank guarantees a blank to stop at: "<B>"
// becomes "<B " and gives "B".
std::string TagElementName(const std::string& TagText) {
    if (TagText.size() < 2) return std::string();
    std::string t = TagText;
    t.back() = ' ';
    const size_t blank = t.find(' ', 1);
    return AnsiUpperCase(t.substr(1, blank == std::string::npos ? std::string::npos : blank - 1));
}

// A plain substring search, so any blank followed by those letters counts, wherever it appears in
// the tag.
bool TagHasAttribute(const std::string& TagText, const std::string& Attr) {
    return AnsiUpperCase(TagText).find(" " + AnsiUpperCase(Attr)) != std::string::npos;
}

// Offsets found in the upper-cased copy are applied to TagText, which relies on AnsiUpperCase
// keeping the length. In <IMG SRC=x WIDTH=10> with Attr "width", from points at "10". No blank
// follows it, so the value runs to '>' and is "10". A quoted value with no closing quote runs to
// the end of the text.
std::string TagAttributeValue(const std::string& TagText, const std::string& Attr) {
    if (Attr.empty()) return std::string();
    const size_t at = AnsiUpperCase(TagText).find(AnsiUpperCase(Attr) + "=");
    if (at == std::string::npos) return std::string();
    const size_t from = at + Attr.size() + 1;
    if (from < TagText.size() && TagText[from] == '"') {
        const size_t close = TagText.find('"', from + 1);
        return DecodeAttrValue(
            TagText.substr(from + 1, close == std::string::npos ? std::string::npos : close - from - 1));
    }
    size_t end = TagText.find(' ', from);
    if (end == std::string::npos) end = TagText.find('>', from);
    return DecodeAttrValue(TagText.substr(from, end == std::string::npos ? std::string::npos : end - from));
}

std::string EditTagCaption(const std::string& TagText) {
    return "Edit " + (TagText.size() >= 21 ? TagText.substr(0, 20) + " ..." : TagText);
}

// Each run is either the first half of a match or skipped whole. The span test includes both ends,
// so in "see a.htm now" the name "a.htm" (Start 5, Length 5) is returned for any Col from 5 to 10.
// After a match the scan resumes at its end, so "a.b.c" never yields "b.c" or "c".
bool FileNameAt(const std::string& Line, int Col, std::string& Name) {
    const auto part = [&Line](size_t i) {
        if (i >= Line.size()) return false;
        const unsigned char c = static_cast<unsigned char>(Line[i]);
        return std::isalnum(c) != 0 || c == '-' || c == '_';
    };
    size_t i = 0;
    while (i < Line.size()) {
        // The leftmost match: a run, a dot, a run (each run as long as it goes).
        size_t run = i;
        while (part(run)) ++run;
        if (run == i) {
            ++i;
            continue;
        }
        if (run < Line.size() && Line[run] == '.' && part(run + 1)) {
            size_t end = run + 1;
            while (part(end)) ++end;
            const int start = static_cast<int>(i) + 1, length = static_cast<int>(end - i);
            if (start <= Col && Col <= start + length) {
                Name = Line.substr(i, end - i);
                return true;
            }
            i = end;
        } else {
            // No match starts inside this run: the next one can only start after it.
            i = run;
        }
    }
    return false;
}

// A fresh scan state per line keeps the scanner's state from carrying over between lines. Names
// are kept only for kind-1 items of two or more characters whose second character is neither '/'
// nor '!'.
std::vector<std::string> StartTagNames(const std::vector<std::string>& Lines) {
    std::vector<std::string> names;
    for (const std::string& line : Lines) {
        THTMLScanState state;
        int pos = 0;
        std::string item;
        uint8_t kind = 0;
        while (NextWord(line, pos, item, kind, state)) {
            if (kind != 1 || item.size() < 2 || item[1] == '/' || item[1] == '!') continue;
            const std::string name = AnsiUpperCase(THTMLTag(item).Name);
            if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        }
    }
    return names;
}

// The match runs on upper-cased copies unless CaseSensitive, but Out is built from the original
// Line, so its case is kept. An empty SearchFor matches every line in all three modes.
bool IntelliTagLine(const std::string& Line, const TIntelliTagOptions& Options, std::string& Out) {
    const std::string line = Options.CaseSensitive ? Line : AnsiUpperCase(Line);
    const std::string search = Options.CaseSensitive ? Options.SearchFor : AnsiUpperCase(Options.SearchFor);
    bool match = false;
    switch (Options.Match) {
    case TIntelliTagOptions::StartingWith: match = line.compare(0, search.size(), search) == 0; break;
    case TIntelliTagOptions::EndingWith:
        match = line.size() >= search.size() && line.compare(line.size() - search.size(), search.size(), search) == 0;
        break;
    case TIntelliTagOptions::Containing: match = line.find(search) != std::string::npos; break;
    }
    if (!match) return false;
    switch (Options.Where) {
    case TIntelliTagOptions::StartOfLine: Out = Options.FirstTag + Line; break;
    case TIntelliTagOptions::EndOfLine: Out = Line + Options.FirstTag; break;
    case TIntelliTagOptions::Both: Out = Options.FirstTag + Line + Options.SecondTag; break;
    }
    return true;
}

// The quote toggle lets a '>' inside an attribute value pass. For <IMG ALT="a>b"> the first '>'
// outside quotes is the last character, so it counts as one IMG tag.
bool IsSingleTagOf(const std::string& Text, const std::string& Element) {
    if (Text.size() < 3 || Text.front() != '<') return false;
    bool quoted = false;
    for (size_t i = 1; i < Text.size(); ++i) {
        if (Text[i] == '"') quoted = !quoted;
        else if (Text[i] == '>' && !quoted) return i + 1 == Text.size() && TagElementName(Text) == Element;
    }
    return false;
}

// A known old attribute takes the first unused dialog attribute of the same name, case ignored.
// The used flags keep one dialog attribute from being written twice when the old tag repeats a
// name. Example: old <IMG SRC=a DATA-X=1 WIDTH=5> with Known SRC, WIDTH, HEIGHT and new <IMG SRC=b
// HEIGHT=7> give SRC=b, DATA-X=1, HEIGHT=7. WIDTH is dropped, and the element name comes from
// NewTag.
std::string KeepOtherAttributes(const std::string& OldTag, const std::string& NewTag,
                                const std::vector<std::string>& Known) {
    const THTMLTag old(OldTag), fresh(NewTag);
    const auto known = [&Known](const std::string& name) {
        return std::find(Known.begin(), Known.end(), AnsiUpperCase(name)) != Known.end();
    };
    THTMLTag out(NewTag);
    out.Attributes.Clear();
    std::vector<bool> used(static_cast<size_t>(fresh.Attributes.Count()), false);
    for (int i = 0; i < old.Attributes.Count(); ++i) {
        const THTMLAttr& a = old.Attributes[i];
        if (!known(a.Name)) {
            out.Attributes.Add(a.Name, a.Value);
            continue;
        }
        for (int j = 0; j < fresh.Attributes.Count(); ++j) {
            if (used[static_cast<size_t>(j)] || AnsiUpperCase(fresh.Attributes[j].Name) != AnsiUpperCase(a.Name)) continue;
            used[static_cast<size_t>(j)] = true;
            out.Attributes.Add(fresh.Attributes[j].Name, fresh.Attributes[j].Value);
            break;
        }
    }
    for (int j = 0; j < fresh.Attributes.Count(); ++j)
        if (!used[static_cast<size_t>(j)]) out.Attributes.Add(fresh.Attributes[j].Name, fresh.Attributes[j].Value);
    return out.GetText();
}

// NAME is read from the start tag only. Each "<AREA" in the upper-cased copy runs to the next '>'.
// With several DEFAULT areas, the last one's HREF is kept.
TMapAreas ReadMapElement(const std::string& Element) {
    TMapAreas map;
    const size_t close = Element.find('>');
    map.Name = TagAttributeValue(Element.substr(0, close == std::string::npos ? Element.size() : close + 1), "NAME");
    const std::string upper = AnsiUpperCase(Element);
    for (size_t at = upper.find("<AREA"); at != std::string::npos; at = upper.find("<AREA", at + 1)) {
        const size_t end = Element.find('>', at);
        const std::string tag = Element.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
        const std::string shape = AnsiUpperCase(TagAttributeValue(tag, "SHAPE"));
        if (shape == "DEFAULT") {
            map.DefaultUrl = TagAttributeValue(tag, "HREF");
            continue;
        }
        if (shape != "CIRCLE" && shape != "RECT") {
            map.Unread.push_back(tag);
            continue;
        }
        TMapAreas::TArea area;
        area.Circle = shape == "CIRCLE";
        const size_t wanted = area.Circle ? 3 : 4;
        const std::string coords = TagAttributeValue(tag, "COORDS");
        bool ok = true;
        // Reads at most the wanted count of trimmed, comma-separated numbers and ignores any
        // extra. It stops at the first piece that is not a number. "10, 20, 5" makes a circle;
        // "10,20" is too few for a RECT, so that tag goes to Errors and Unread.
        for (size_t from = 0; ok && area.Coords.size() < wanted; ) {
            const size_t comma = coords.find(',', from);
            int32_t n = 0;
            ok = TryStrToInt(Trim(coords.substr(from, comma == std::string::npos ? std::string::npos : comma - from)), n);
            area.Coords.push_back(n);
            if (comma == std::string::npos) break;
            from = comma + 1;
        }
        if (!ok || area.Coords.size() < wanted) {
            map.Errors.push_back(area.Circle ? "Error drawing circle, invalid attributes"
                                             : "Error drawing Rectangle, invalid attributes");
            map.Unread.push_back(tag);
            continue;
        }
        area.Url = TagAttributeValue(tag, "HREF");
        area.Target = TagAttributeValue(tag, "TARGET");
        map.Areas.push_back(area);
    }
    return map;
}

std::string MapElementText(const std::vector<std::string>& Lines, const std::vector<std::string>& Unread) {
    std::string text;
    for (const std::string& line : Lines) text += line + "\n";
    if (Unread.empty()) return text;
    std::string kept;
    for (const std::string& tag : Unread) kept += tag + "\n";
    // Before the line that holds the end tag; at the end when there is none.
    size_t at = AnsiUpperCase(text).rfind("</MAP>");
    if (at == std::string::npos) return text + kept;
    // A match at offset 0 has nothing before it to search. Otherwise the insert point follows the
    // LF before "</MAP>", so with a line "x</MAP>" the kept tags go before the whole line.
    const size_t lineStart = at == 0 ? std::string::npos : text.rfind('\n', at - 1);
    at = lineStart == std::string::npos ? 0 : lineStart + 1;
    return text.insert(at, kept);
}

// The two searches are independent of each other. With "<B>x" and a caret at 1, TagStart is 0 and
// TagEnd is 3. For a caret with neither end found, both ends fall back to the caret, giving an
// empty range.
void TagAround(std::string_view Text, size_t SelStart, size_t SelEnd, size_t& TagStart, size_t& TagEnd) {
    const size_t open = SelEnd == 0 ? std::string_view::npos : Text.rfind('<', SelEnd - 1);
    const size_t close = Text.find('>', SelStart);
    TagStart = open == std::string_view::npos ? SelEnd : open;
    TagEnd = close == std::string_view::npos ? SelStart : close + 1;
}

// Every paragraph, the last included, gets a trailing LF, and Upper keeps the same offsets as
// Text.
TDocumentText::TDocumentText(TParaList& store) {
    for (TParaNode* n = store.Head(); n; n = n->Next) {
        Starts.push_back(Text.size());
        Text.append(n->View());
        Text.push_back('\n');
    }
    Upper = AnsiUpperCase(Text);
}

// upper_bound counts the starts at or before offset, which is the 1-based paragraph. With Starts
// 0, 4, 9 and offset 5, that gives paragraph 2 and position 5 - 4 + 1 = 2. A paragraph's trailing
// LF maps to one past its last character. At needs at least one paragraph.
TParaPos TDocumentText::At(size_t offset) const {
    const auto it = std::upper_bound(Starts.begin(), Starts.end(), offset);
    const size_t para = static_cast<size_t>(it - Starts.begin());  // 1-based
    return TParaPos{static_cast<int32_t>(para), static_cast<int32_t>(offset - Starts[para - 1] + 1)};
}

size_t TDocumentText::Offset(TParaPos pos) const {
    return Starts[static_cast<size_t>(pos.Para - 1)] + static_cast<size_t>(pos.Pos - 1);
}

// The test on the following character keeps "<B" from matching "<BR" or "<BODY".
size_t TDocumentText::FindStartTag(const std::string& element, size_t from) const {
    const std::string lead = "<" + element;
    for (size_t at = Upper.find(lead, from); at != std::string::npos; at = Upper.find(lead, at + 1)) {
        const size_t after = at + lead.size();
        if (after < Upper.size() && (Upper[after] == '>' || Upper[after] == ' ' || Upper[after] == '\t' ||
                                     Upper[after] == '\n' || Upper[after] == '\r'))
            return at;
    }
    return std::string::npos;
}
