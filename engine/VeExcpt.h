#pragma once
// The exception family of the editor classes. Every class here derives from EVeException; the
// fixed messages are those of the editor's string table (SRMgr).

#include <cstdint>
#include <string>

#include "platform/SysUtils.h"

class EVeException : public Exception {
    using Exception::Exception;
};

class ENoTimersAvailable : public EVeException {
public:
    ENoTimersAvailable();
};

class EControllerError : public EVeException {
    using EVeException::EVeException;
};
class ENoControllerAssigned : public EControllerError {
public:
    ENoControllerAssigned();
};

class ECmdProcessorError : public EVeException {
    using EVeException::EVeException;
};
class EDuplicateCommand : public ECmdProcessorError {
public:
    EDuplicateCommand();
};
class ETableNotFound : public ECmdProcessorError {
public:
    ETableNotFound();
};

// An error of the editor control; ErrorCode is one of the store's codes (263..268) or 0.
class EEditorError : public EVeException {
public:
    EEditorError(std::string message, uint16_t errorCode) : EVeException(std::move(message)), ErrorCode(errorCode) {}
    // An error whose message is that of the code (EditorErrorMessage).
    static EEditorError FromCode(uint16_t errorCode);
    uint16_t ErrorCode;
};
class EInvalidLineOrCol : public EEditorError {
public:
    EInvalidLineOrCol();
};
class EInvalidLineOrPara : public EEditorError {
public:
    EInvalidLineOrPara();
};

class EFixedFontError : public EVeException {
    using EVeException::EVeException;
};
class EInvalidFixedFont : public EFixedFontError {
public:
    EInvalidFixedFont();
};
class EInvalidFontParam : public EFixedFontError {
public:
    EInvalidFontParam();
};

// Error codes of the paragraph store.
constexpr uint16_t veErrOutOfMemory = 263;    // a node or buffer could not be allocated
constexpr uint16_t veErrRegionTooLarge = 264; // a copied region exceeds 64 KB
constexpr uint16_t veErrTooManyParas = 265;
constexpr uint16_t veErrJoinTooLong = 266;
constexpr uint16_t veErrTextTooLarge = 267;
constexpr uint16_t veErrParaTooLong = 268;

// The message of a store error code: 263..268 their texts, any other "Unknown Error condition".
std::string EditorErrorMessage(uint16_t code);

// A node or buffer of the editor could not be allocated.
class EOutOfMemory : public Exception {
public:
    EOutOfMemory();
};
