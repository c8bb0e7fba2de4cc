#pragma once
// A memory stream read as zero-terminated text.

#include "platform/Classes.h"

class TPcharStream : public TMemoryStream {
public:
    using TMemoryStream::TMemoryStream;
    // Writes one zero byte at the end of the stream (the position is kept) and returns the
    // stream's memory as zero-terminated text. Valid until the stream next changes.
    const char* GetPChar();
};
