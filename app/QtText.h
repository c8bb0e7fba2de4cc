#pragma once
// The program's fixed texts (captions, object names, shortcuts; plain ASCII) as QString.

#include <QString>

inline QString Q(const char* s) { return QString::fromLatin1(s); }
