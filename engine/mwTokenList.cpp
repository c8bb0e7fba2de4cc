#include "mwTokenList.h"

TTokenList::TTokenList(std::string_view Text) : FText(Text.substr(0, Text.find('\0'))) { FText += '\0'; }

std::string TTokenList::NextToken() {
    FTokenStart = FPosition;
    if (AtEnd()) return std::string();
    if (CharClass(FText[FPosition]) == 0) {
        while (!AtEnd() && CharClass(FText[FPosition]) == 0) ++FPosition;
    } else {
        ++FPosition;  // class -1, and any class that is not a run, is one character
    }
    return FText.substr(FTokenStart, FPosition - FTokenStart);
}
