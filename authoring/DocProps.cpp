/*
 * Moves document properties between HTML text and a TDocProps, and keeps the list of document type
 * declarations in the registry. ReadDocHead scans the head item by item, and ReadBodyTag picks
 * attributes off the BODY tag. BuildBodyTag and BuildBGSoundTag turn the same fields back into
 * tags. Both directions share the colour fields: a colour equal to its default is written as
 * nothing, and reading that tag back leaves the field at whatever it held before. A caller that
 * wants the defaults back calls SetDefaultColors before ReadBodyTag. LoadDocTypes and SaveDocTypes
 * store the list as plain text, one declaration a line.
 */
#include "DocProps.h"

#include "TagBuild.h"
#include "engine/Setup.h"
#include "engine/Stuff.h"
#include "engine/parsutil.h"
#include "platform/Registry.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"

// Resets only the five colours; the text fields, Image and Watermark keep their values.
void TDocProps::SetDefaultColors() {
    Background = kDefaultBackground;
    Text = kDefaultText;
    Link = kDefaultLink;
    Visited = kDefaultVisited;
    Active = kDefaultActive;
}

void ReadDocHead(const std::string& head, TDocProps& p) {
    THTMLScanState state;
    int pos = 0;
    std::string item;
    uint8_t kind = 0;
    size_t titleStart = std::string::npos;
    p.Title.clear();
    // before holds pos as it was ahead of the current item, so at the /TITLE item it marks where
    // scanning for that tag began.
    for (int before = pos; NextWord(head, pos, item, kind, state); before = pos) {
        if (kind != 1) continue;
        const std::string name = TagElement(item);
        if (name == "TITLE") {
            // The title text starts right after the TITLE item; a second TITLE before any /TITLE
            // moves the start forward.
            titleStart = static_cast<size_t>(pos);
        } else if (name == "/TITLE" && titleStart != std::string::npos) {
            // Takes everything between the two tags, markup included, and trims it; e.g. "<TITLE>
            // My Page </TITLE>" gives "My Page". A /TITLE with no open TITLE is ignored, and a
            // TITLE that is never closed leaves Title empty.
            p.Title = Trim(head.substr(titleStart, static_cast<size_t>(before) - titleStart));
            titleStart = std::string::npos;
        } else if (name == "META") {
            // NAME is upper-cased so any case matches, and other names are ignored; CONTENT is
            // stored as ReadAttr returns it.
            const std::string what = UpperCase(ReadAttr(item, "NAME")), content = ReadAttr(item, "CONTENT");
            if (what == "KEYWORDS") p.Keywords = content;
            else if (what == "DESCRIPTION") p.Description = content;
            else if (what == "AUTHOR") p.Author = content;
            else if (what == "OWNER") p.Owner = content;
        } else if (name == "BGSOUND") {
            p.Sound = ReadAttr(item, "SRC");
            const std::string loop = ReadAttr(item, "LOOP");
            // A LOOP of INFINITE sets the flag and clears LoopCount, so BuildBGSoundTag writes
            // only one form of LOOP; any other value is kept as text.
            p.LoopInfinite = SameText(loop, "INFINITE");
            p.LoopCount = p.LoopInfinite ? std::string() : loop;
        } else if (name == "LINK" && SameText(ReadAttr(item, "REL"), "STYLESHEET")) {
            // Only LINK tags whose REL is STYLESHEET count; with several, the last one's HREF
            // wins.
            p.StyleSheet = ReadAttr(item, "HREF");
        }
    }
    // The placeholder is used when no title was found or the trimmed title is empty.
    if (p.Title.empty()) p.Title = "Document Title";
}

void ReadBodyTag(const std::string& bodyTag, TDocProps& p) {
    // Member pointers let one loop map each attribute to its colour field.
    const struct {
        const char* Attr;
        TColor TDocProps::*Color;
    } colors[] = {{"BGCOLOR", &TDocProps::Background},
                  {"TEXT", &TDocProps::Text},
                  {"LINK", &TDocProps::Link},
                  {"VLINK", &TDocProps::Visited},
                  {"ALINK", &TDocProps::Active}};
    // A missing attribute leaves its field untouched, so colours from before the call survive.
    for (const auto& c : colors)
        if (HasAttr(bodyTag, c.Attr)) p.*c.Color = HtmlToColor(ReadAttr(bodyTag, c.Attr));
    // Unlike the colours, Image and Watermark are assigned on every call.
    p.Image = ReadAttr(bodyTag, "BACKGROUND");
    p.Watermark = SameText(ReadAttr(bodyTag, "BGPROPERTIES"), "FIXED");
}

std::string BuildBGSoundTag(const TDocProps& p) {
    if (p.Sound.empty()) return std::string();
    std::string s = "<BGSOUND SRC=\"" + EncodeAttrValue(p.Sound) + "\"";
    // LoopInfinite wins over LoopCount; an empty LoopCount writes no LOOP.
    if (p.LoopInfinite) return s + " LOOP=\"infinite\">";
    if (!p.LoopCount.empty()) return s + " LOOP=\"" + EncodeAttrValue(p.LoopCount) + "\">";
    return s + ">";
}

std::string BuildBodyTag(const TDocProps& p) {
    // A colour equal to its default becomes an empty value, and so does BGPROPERTIES without a
    // watermark.
    auto color = [](TColor c, TColor def) { return c == def ? std::string() : ColorToHtml(c); };
    return BuildStartTag("BODY", {{"BACKGROUND", p.Image},
                                  {"BGPROPERTIES", p.Watermark ? "fixed" : ""},
                                  {"BGCOLOR", color(p.Background, kDefaultBackground)},
                                  {"TEXT", color(p.Text, kDefaultText)},
                                  {"LINK", color(p.Link, kDefaultLink)},
                                  {"VLINK", color(p.Visited, kDefaultVisited)},
                                  {"ALINK", color(p.Active, kDefaultActive)}});
}

const char* const DefaultDocTypes[22] = {
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">",
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Frameset//EN\">",
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\">",
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">",
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2 Draft//EN\">",
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2 Final//EN\">",
    "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML 2.0 Strict Level 0//EN\">",
    "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML Strict Level 0//EN\">",
    "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML 2.0 Strict Level 1//EN\">",
    "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML Strict Level 1//EN\">",
    "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML 2.0 Strict Level 2//EN\">",
    "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML Strict Level 2//EN\">",
    "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML 2.0 Strict//EN\">",
    "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML Strict//EN\">",
    "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML 2.0 Level 0//EN\">",
    "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML Level 0//EN\">",
    "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML 2.0 Level 1//EN\">",
    "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML Level 1//EN\">",
    "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML 2.0 Level 2//EN\">",
    "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML Level 2//EN\">",
    "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML 2.0//EN\">",
    "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML//EN\">"};

void LoadDocTypes(TStringList& list) {
    list.Clear();
    // SetText splits the stored value into lines; the "" fallback for a missing value gives no
    // lines.
    list.SetText(TRegIniFile(Setup::GetRegistryKeyPath()).ReadString("Settings", "DocTypes", ""));
    // Defaults are added only when nothing is stored, so a saved list replaces them entirely, and
    // saving an empty list brings them back at the next load.
    if (list.Count() == 0)
        for (const char* t : DefaultDocTypes) list.Add(t);
}

void SaveDocTypes(const TStringList& list) {
    // Writes the lines joined by Text(), the form that LoadDocTypes splits again with SetText.
    TRegIniFile(Setup::GetRegistryKeyPath()).WriteString("Settings", "DocTypes", list.Text());
}
