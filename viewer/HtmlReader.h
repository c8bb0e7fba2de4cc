#pragma once
// The HTML reader: characters from one of five sources, line ends folded, comments and
// server-side includes handled, and symbols (tags with their attributes, text runs, entities)
// handed to the parser. One reader object holds the whole state of one parse.

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "HtmlSymbols.h"
#include "PageUtil.h"
#include "platform/Classes.h"

// Include hook: called for a comment that begins with '#'. The handler owns Params. When it
// sets Length > 0, the Length bytes at Buffer are read next (and never searched for further
// includes), then the source goes on; the reader never frees Buffer.
using TIncludeType = std::function<void(TObject* Sender, const std::string& Command,
                                        std::unique_ptr<TStringList> Params, const char*& Buffer, int& Length)>;
// BGSOUND with SRC: Loop is the LOOP number, 1 when absent.
using TSoundType = std::function<void(TObject* Sender, const std::string& SRC, int Loop, bool Terminate)>;
// META: absent attributes give ''.
using TMetaType = std::function<void(TObject* Sender, const std::string& HttpEq, const std::string& Name,
                                     const std::string& Content)>;
// SCRIPT text, handed over and never run.
using TScriptEvent = std::function<void(TObject* Sender, const std::string& Language, const std::string& Script)>;

// A colour name (16 of them, any case) or hexadecimal "rrggbb" with or without '#'; false and
// the colour unchanged when it is neither.
bool ColorFromString(std::string_view s, TColor& color);

// Looks a name up in the reader's tables (exact match on the upper-case name).
TSymb LookupTag(std::string_view upperName);
TSymb LookupAttribute(std::string_view upperName);
// The code point of a character name (case-sensitive); -1 when unknown.
int LookupEntity(std::string_view name);
// What stands in the page's text for a character Windows-1252 does not have.
constexpr unsigned char ReplacementChar = '?';
// The page's character for a code point: itself below 256 (but for the C1 controls), the
// Windows-1252 character, or ReplacementChar.
unsigned char CharacterFor(char32_t code);
// Whether a page's bytes are UTF-8: a byte-order mark, a declared "charset=utf-8" in its first
// kilobyte, or (nothing declared) valid UTF-8 with characters of more than one byte.
bool PageIsUtf8(std::string_view text);
// The page's UTF-8 text as the program's text: each character as CharacterFor gives it, bytes
// that are no UTF-8 as they stand, the byte-order mark dropped. Markup is ASCII and stays.
std::string DecodeUtf8Page(std::string_view text);

class THtmlReader {
public:
    enum TSourceKind { skFile = 0, skBuffer = 1, skStrings = 2, skStream = 3, skInclude = 4 };
    static constexpr unsigned char EofChar = 26;
    static constexpr size_t MaxTokenLength = 150;  // tag names and tag tokens
    static constexpr size_t MaxTextRun = 100;      // characters of one text symbol
    static constexpr size_t MaxEntityName = 8;     // the longest character name ("thetasym")

    THtmlReader();
    virtual ~THtmlReader();
    THtmlReader(const THtmlReader&) = delete;
    THtmlReader& operator=(const THtmlReader&) = delete;

    // Sources. A file that cannot be opened raises EFOpenError "Cannot open file <name>".
    void SetSourceFile(const std::string& fileName);
    void SetSourceBuffer(const char* buffer, int length);
    void SetSourceStrings(const TStringList& strings);
    void SetSourceStream(TStream& stream);   // read from its start in 250-byte chunks

    // Clears the look-ahead and the flags and reads the first character.
    void Start();

    // Sender of the callbacks.
    TObject* CallingObject = nullptr;
    TIncludeType IncludeEvent;
    TSoundType SoundEvent;
    TMetaType MetaEvent;

    // Tokenizer operations.
    void NextSymbol();
    void SkipBlanks();
    void NextCharSkipComments();
    // Script text after a SCRIPT tag, up to its end tag. With an event the text goes to it; the
    // in-script flag is cleared in every case.
    void ReadScript(const TScriptEvent* event);
    // A FRAMESET tag comes before any body content. Never raises: a failure answers what was
    // found so far.
    bool IsFrameSetDocument();

    // Current state, read by the parser.
    unsigned char Ch = 0;          // current character after folding
    unsigned char UpCh = 0;        // its ASCII upper case
    TSymb Sy = NoSy;               // current symbol
    std::string LCToken;           // token text of a text symbol (at most 150 characters)
    int Value = 0;                 // heading level of the last H tag (0..6)
    bool InScript = false;         // comment markers are text
    bool InPre = false;            // blanks and line ends stay
    bool NoPSpace = false;         // the parser's suppress-paragraph-space flag, cleared here
    TAttributeList Attributes;     // of the last tag that keeps its attributes

    // Reads and folds one character into Ch/UpCh (no comment handling).
    void NextChar();
    bool ReadEntity();

protected:
    bool ReadTag();
    bool ReadTextRun();
    bool ReadAttribute(TSymb& sym, std::string& valueText, int& number);
    bool ReadQuotedValue(std::string& text, int& number);
    bool ReadNumberValue(std::string& text, int& number);
    void ReadPlainValue(std::string& text);
    TSymb ScriptSymbol();
    void SkipCommentBody();
    void DoInclude();
    int ReadSourceChar();
    void CloseFile();
    // Reads from the page's UTF-8 text decoded (a buffer source of the reader's own).
    void UseDecoded(std::string_view utf8);

private:
    int FKind = skBuffer;
    int FSavedKind = skBuffer;
    int FLookAhead = -1;   // one character of look-ahead, -1 when none
    bool FInComment = false;
    // skFile
    std::FILE* FFile = nullptr;
    char FFileBuf[2000];
    size_t FFilePos = 0, FFileLen = 0;
    // skBuffer
    const unsigned char* FBuff = nullptr;
    const unsigned char* FBuffEnd = nullptr;
    std::string FDecoded;    // a UTF-8 buffer as the program's text
    // skStrings and skStream: the current line or chunk and the place in it
    const TStringList* FStrings = nullptr;
    int FLineIndex = 0;
    TStream* FStream = nullptr;
    std::string FLine;
    size_t FLinePos = 0;
    bool FEnded = false;
    std::string FAttrName;   // upper-case name of the attribute ReadAttribute read last
    // skInclude
    const unsigned char* FIncPtr = nullptr;
    const unsigned char* FIncEnd = nullptr;
};
