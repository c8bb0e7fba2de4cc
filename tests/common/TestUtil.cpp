#include "TestUtil.h"

#include <cstdlib>

#include "platform/Registry.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"

TTempDir::TTempDir() { FDir.setAutoRemove(true); }

std::string TTempDir::Path() const { return IncludeTrailingPathDelimiter(PathFromQ(FDir.path())); }

void TTempDir::Write(const std::string& name, const std::string& bytes) const { WriteFileAtomic(File(name), bytes); }

std::string TTempDir::Read(const std::string& name) const { return ReadFileBytes(File(name)); }

TFreshConfig::TFreshConfig() {
    std::string dir = ExcludeTrailingPathDelimiter(FDir.Path());
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    TRegistryStore::Reset();
}

std::string SourceDir() { return VELMORA_SOURCE_DIR; }
