#pragma once
// The RTF import's converter: rich text to HTML paragraphs. It reads the part of RTF that a page
// can show: paragraphs and line breaks, alignment, bold, italic and underline, fonts, colours and
// sizes (as FONT FACE, COLOR and SIZE), special characters and Unicode characters (as
// Windows-1252 bytes, else as numeric character references); pictures, objects, headers,
// footers, footnotes, style sheets, field instructions and every "\*" destination are left out.
// Every count and length in the input is checked against the data there is.

#include <cstdint>
#include <string>
#include <string_view>

// Conversion switches.
constexpr uint32_t rtfNoFontSize = 1;          // no FONT SIZE
constexpr uint32_t rtfNoFontFace = 2;          // no FONT FACE
constexpr uint32_t rtfNoFontColor = 4;         // no FONT COLOR
constexpr uint32_t rtfWholePage = 0x80000000;  // HTML, HEAD with the TITLE, BODY around the paragraphs

// Results; 0 is success.
enum TRtfResult : int32_t {
    rtfOk = 0,
    rtfCannotRead = 1,     // the source file cannot be read
    rtfNotRtf = 2,         // the text does not start with "{\rtf"
    rtfUnbalanced = 3,     // a "}" without its "{", or groups still open at the end (a cut file)
    rtfTooDeep = 4,        // groups nested deeper than kRtfMaxDepth
    rtfBadBinary = 5,      // "\bin" names more bytes than the file holds
    rtfCannotWrite = 6     // the destination cannot be written
};
constexpr int kRtfMaxDepth = 1000;

// Converts RTF text to HTML with CR LF line ends; the page's title (with rtfWholePage) is the
// document's own title when it has one, else Title. Html is set only on success.
int32_t RTFToHtml(std::string_view Rtf, uint32_t Flags, const std::string& Title, std::string& Html);

// Converts the file Source into the file Dest (written atomically), titled by Source's name
// without its extension unless the document names its own title; a result from TRtfResult.
int32_t RTFConvert(const std::string& Source, const std::string& Dest, uint32_t Flags);
