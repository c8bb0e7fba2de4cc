/*
 * Hands out a memory stream's bytes as zero-terminated text.
 */
#include "mwPCharStream.h"

const char* TPcharStream::GetPChar() {
    const int64_t pos = Position();
    Seek(0, soFromEnd);
    const char zero = 0;
    WriteBuffer(&zero, 1);
    SetPosition(pos);
    return Memory();
}
