#pragma once
// The page of the home page wizard: a complete, commented HTML page from a few answers.

#include <string>
#include <vector>

// The address the page's credit line links to.
extern const char* const ProductWebPage;

struct THomePageLink {
    std::string Text, Url;
};

struct THomePage {
    std::string Title, SubHeading;   // SubHeading may be empty
    bool RuleAfterHeadings = false;
    bool CenterHeadings = false;
    std::string ImageFile;           // empty: no image
    bool CenterImage = false;
    std::string Paragraph;           // may hold several lines (any line ends)
    bool CenterParagraph = false;
    THomePageLink Links[3];          // the list is written only when the first link has a text
};

// The page, one entry per line, without line ends.
std::vector<std::string> HomePageLines(const THomePage& page);
// The page as the file holds it: every line ending in CR LF.
std::string HomePageText(const THomePage& page);
