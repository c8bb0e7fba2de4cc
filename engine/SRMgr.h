#pragma once
// The editor's message strings, compiled into the program as named string tables
// ("EDITOR_STRINGS_ENGLISH", "SRMGR_STRINGS"). Each table maps a numeric id to one text;
// an id the table does not hold reads as an empty text unless the reader was asked to report
// missing strings.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "VeExcpt.h"

class ETpsStringResourceError : public EVeException {
    using EVeException::EVeException;
};

class TpsStringResource {
public:
    // Finds the compiled-in table ResourceName; raises ETpsStringResourceError
    // "String resource not found: <name>" when there is none.
    explicit TpsStringResource(const std::string& ResourceName, bool ReportMissing = false);
    // The text of Id; "" for an unknown id, or ETpsStringResourceError "String not found: <id>"
    // when the reader reports missing strings.
    std::string GetString(uint32_t Id) const;
    int Count() const { return static_cast<int>(FEntries->size()); }

private:
    const std::vector<std::pair<uint32_t, const char*>>* FEntries;  // sorted by id
    bool FReportMissing;
};

// Shorthand of the whole engine: the text of Id in "EDITOR_STRINGS_ENGLISH".
std::string GetEditorStr(uint32_t Id);

// Ids of the texts the engine reads.
constexpr uint32_t SCommandNameBase = 33768;  // + command code 0..75: "ccNone".."ccWordRight"
constexpr uint32_t SUnknownError = 34168;
constexpr uint32_t SDuplicateCommand = 34169;
constexpr uint32_t STableNotFound = 34170;
constexpr uint32_t SNoControllerAssigned = 34172;
constexpr uint32_t SRegionTooLarge = 34186;
constexpr uint32_t SNoTimersAvailable = 34189;
constexpr uint32_t SInsufficientMemory = 34197;
constexpr uint32_t STooManyParas = 34198;
constexpr uint32_t SCannotJoin = 34199;
constexpr uint32_t STextTooLarge = 34200;
constexpr uint32_t SParaTooLong = 34201;
constexpr uint32_t SInvalidLineOrPara = 34213;
constexpr uint32_t SInvalidFixedFont = 34214;
constexpr uint32_t SInvalidFontParam = 34215;
constexpr uint32_t SInvalidLineOrCol = 34216;
constexpr uint32_t STableDefault = 34275;
constexpr uint32_t STableWordStar = 34276;
constexpr uint32_t STableUnknown = 34277;
constexpr uint32_t STableGrid = 34284;
