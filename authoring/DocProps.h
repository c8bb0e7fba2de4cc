#pragma once
// The document properties model: what the document properties dialog reads from a page's head
// and BODY tag, and the BODY and BGSOUND tags it builds. Values read back from tags are decoded
// and written encoded (TagBuild), so an edit round trip keeps them as typed.

#include <string>

#include "platform/Classes.h"
#include "platform/Types.h"

// Colour defaults: background silver, text black, link blue, visited link purple, active link red.
constexpr TColor kDefaultBackground = 0xC0C0C0, kDefaultText = 0x000000, kDefaultLink = 0xFF0000,
                 kDefaultVisited = 0x800080, kDefaultActive = 0x0000FF;

struct TDocProps {
    std::string Title;
    std::string Keywords, Description, Author, Owner;
    std::string Sound;
    bool LoopInfinite = false;
    std::string LoopCount;
    std::string StyleSheet;
    std::string Image;
    bool Watermark = false;
    TColor Background = kDefaultBackground, Text = kDefaultText, Link = kDefaultLink, Visited = kDefaultVisited,
           Active = kDefaultActive;

    void SetDefaultColors();
};

// The head's META (KEYWORDS, DESCRIPTION, AUTHOR, OWNER), TITLE (empty: "Document Title"),
// BGSOUND (SRC, LOOP) and LINK REL=STYLESHEET (HREF).
void ReadDocHead(const std::string& head, TDocProps& p);
// The BODY tag's BGCOLOR, TEXT, LINK, VLINK, ALINK (as colours, when present), BACKGROUND and
// BGPROPERTIES FIXED.
void ReadBodyTag(const std::string& bodyTag, TDocProps& p);
// "<BGSOUND SRC="sound"" and LOOP="infinite", LOOP="count" or nothing, then ">"; empty
// without a sound.
std::string BuildBGSoundTag(const TDocProps& p);
// "<BODY" with BACKGROUND, BGPROPERTIES="fixed", and every colour that differs from its
// default, then ">".
std::string BuildBodyTag(const TDocProps& p);

// The document types offered when the settings hold none (22 declarations).
extern const char* const DefaultDocTypes[22];
// The stored list of value "DocTypes" of section "Settings", or the defaults when it is empty.
void LoadDocTypes(TStringList& list);
void SaveDocTypes(const TStringList& list);
