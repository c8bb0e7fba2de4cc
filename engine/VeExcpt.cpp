/*
 * Each fixed-message exception takes its text from the editor's string table when it is
 * constructed, and store error codes are turned into messages by looking up a table of ids.
 */
#include "VeExcpt.h"

#include "SRMgr.h"

ENoTimersAvailable::ENoTimersAvailable() : EVeException(GetEditorStr(SNoTimersAvailable)) {}
ENoControllerAssigned::ENoControllerAssigned() : EControllerError(GetEditorStr(SNoControllerAssigned)) {}
EDuplicateCommand::EDuplicateCommand() : ECmdProcessorError(GetEditorStr(SDuplicateCommand)) {}
ETableNotFound::ETableNotFound() : ECmdProcessorError(GetEditorStr(STableNotFound)) {}
// Line, column and paragraph errors carry code 0, which is not a store code.
EInvalidLineOrCol::EInvalidLineOrCol() : EEditorError(GetEditorStr(SInvalidLineOrCol), 0) {}
EInvalidLineOrPara::EInvalidLineOrPara() : EEditorError(GetEditorStr(SInvalidLineOrPara), 0) {}
EInvalidFixedFont::EInvalidFixedFont() : EFixedFontError(GetEditorStr(SInvalidFixedFont)) {}
EInvalidFontParam::EInvalidFontParam() : EFixedFontError(GetEditorStr(SInvalidFontParam)) {}

EEditorError EEditorError::FromCode(uint16_t errorCode) {
    return EEditorError(EditorErrorMessage(errorCode), errorCode);
}

std::string EditorErrorMessage(uint16_t code) {
    static const uint32_t ids[] = {SInsufficientMemory, SRegionTooLarge, STooManyParas,
                                   SCannotJoin,         STextTooLarge,   SParaTooLong};
    // The ids are listed in code order, so code - 263 indexes them; for example, code 265 selects
    // STooManyParas.
    if (code >= 263 && code <= 268) return GetEditorStr(ids[code - 263]);
    return GetEditorStr(SUnknownError);
}

EOutOfMemory::EOutOfMemory() : Exception(GetEditorStr(SInsufficientMemory)) {}
