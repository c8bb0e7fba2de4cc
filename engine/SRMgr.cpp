/*
 * Serves message texts from two tables built into the program. Each table is built on first use as
 * a function-local static and kept sorted by id, so GetString can find an id by binary search. A
 * reader keeps only a pointer to its table. GetEditorStr keeps one reader of the editor table for
 * the rest of the run.
 */
#include "SRMgr.h"

#include <algorithm>

#include "platform/SysUtils.h"

namespace {

using TTable = std::vector<std::pair<uint32_t, const char*>>;

// Entry i gets the id SCommandNameBase + i, so this order must follow the command codes.
const char* const kCommandNames[] = {
    "ccNone", "ccBack", "ccBotOfPage", "ccBotRightCell", "ccCompleteDate", "ccCompleteTime",
    "ccCopy", "ccCtrlChar", "ccCut", "ccDec", "ccDel", "ccDelBol", "ccDelEol", "ccDelLine",
    "ccDelWord", "ccDown", "ccEnd", "ccExtendDown", "ccExtendEnd", "ccExtendHome",
    "ccExtendLeft", "ccExtendPgDn", "ccExtendPgUp", "ccExtendRight", "ccExtendUp",
    "ccExtBotOfPage", "ccExtFirstPage", "ccExtLastPage", "ccExtTopOfPage", "ccExtWordLeft",
    "ccExtWordRight", "ccFirstPage", "ccGotoMarker0", "ccGotoMarker1", "ccGotoMarker2",
    "ccGotoMarker3", "ccGotoMarker4", "ccGotoMarker5", "ccGotoMarker6", "ccGotoMarker7",
    "ccGotoMarker8", "ccGotoMarker9", "ccHome", "ccInc", "ccIns", "ccLastPage", "ccLeft",
    "ccNewLine", "ccNextPage", "ccPageLeft", "ccPageRight", "ccPaste", "ccPrevPage", "ccRedo",
    "ccRestore", "ccRight", "ccScrollDown", "ccScrollUp", "ccSetMarker0", "ccSetMarker1",
    "ccSetMarker2", "ccSetMarker3", "ccSetMarker4", "ccSetMarker5", "ccSetMarker6",
    "ccSetMarker7", "ccSetMarker8", "ccSetMarker9", "ccTab", "ccTableEdit", "ccTopLeftCell",
    "ccTopOfPage", "ccUndo", "ccUp", "ccWordLeft", "ccWordRight"};
// Keeps this array in step with the count of 76 used in EditorStrings's loop.
static_assert(sizeof(kCommandNames) / sizeof(kCommandNames[0]) == 76);

// Merges the command names with the messages, then sorts by id because GetString's lower_bound
// needs ascending ids. The command ids 33768 to 33843 all lie below the first message id, 34168.
const TTable& EditorStrings() {
    static const TTable table = [] {
        TTable t;
        for (uint32_t i = 0; i < 76; ++i) t.emplace_back(SCommandNameBase + i, kCommandNames[i]);
        const TTable messages = {
            {SUnknownError, "Unknown Error condition"},
            {SDuplicateCommand, "Duplicate command found while adding a new command to the table"},
            {STableNotFound, "Command table not found or command table index out of range"},
            {SNoControllerAssigned, "No Controller assigned"},
            {SRegionTooLarge, "Region is too large (> 64K)"},
            {SNoTimersAvailable, "No Window's timers are available"},
            {SInsufficientMemory, "insufficient memory for requested operation"},
            {STooManyParas, "Current operation will exceed the maximum number of allowed paragraphs"},
            {SCannotJoin, "Cannot join paragraphs. New paragraph size exceeds maximum paragraph size"},
            {STextTooLarge, "Current operation will exceed the maximum editor text size"},
            {SParaTooLong, "Current operation will exceed the maximum paragraph size"},
            {SInvalidLineOrPara, "Invalid line or paragraph index"},
            {SInvalidFixedFont, "Invalid font assignment. Font must be a fixed font"},
            {SInvalidFontParam, "Invalid font assignemnt. Font must be a TFont or TVeFixedFont"},
            {SInvalidLineOrCol, "Invalid line or column"},
            {STableDefault, "Default"},
            {STableWordStar, "WordStar"},
            {STableUnknown, "(Unknown)"},
            {STableGrid, "Grid"},
        };
        t.insert(t.end(), messages.begin(), messages.end());
        std::sort(t.begin(), t.end(), [](auto& a, auto& b) { return a.first < b.first; });
        return t;
    }();
    return table;
}

// Already listed in ascending id order, as GetString requires.
const TTable& ReaderStrings() {
    static const TTable table = {
        {1, "String not found: %d"},
        {2, "Cannot lock resource"},
        {3, "String resource not found: %s"},
        {4, "Unable to open string resource: %s"},
        {5, "Invalid TPString resource"},
    };
    return table;
}

}  // namespace

// Picks the table by exact name. Any other name raises an error, and the name in the message is
// cut to 255 characters.
TpsStringResource::TpsStringResource(const std::string& ResourceName, bool ReportMissing)
    : FReportMissing(ReportMissing) {
    if (ResourceName == "EDITOR_STRINGS_ENGLISH")
        FEntries = &EditorStrings();
    else if (ResourceName == "SRMGR_STRINGS")
        FEntries = &ReaderStrings();
    else
        throw ETpsStringResourceError(Fmt("String resource not found: %s", ResourceName.substr(0, 255).c_str()));
}

// Finds the first entry whose id is not below Id, and counts it as a hit only when the ids are
// equal. Example: Id 34171 lands on 34172 (SNoControllerAssigned), which differs, so the id counts
// as missing.
std::string TpsStringResource::GetString(uint32_t Id) const {
    auto it = std::lower_bound(FEntries->begin(), FEntries->end(), Id,
                               [](const auto& e, uint32_t id) { return e.first < id; });
    if (it != FEntries->end() && it->first == Id) return it->second;
    if (FReportMissing) throw ETpsStringResourceError(Fmt("String not found: %u", Id));
    return {};
}

// Built on the first call with ReportMissing false, so an unknown id gives an empty string.
std::string GetEditorStr(uint32_t Id) {
    static const TpsStringResource editorStrings("EDITOR_STRINGS_ENGLISH");
    return editorStrings.GetString(Id);
}
