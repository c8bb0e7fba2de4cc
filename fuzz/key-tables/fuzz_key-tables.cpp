// Key-command table files of any bytes: a file is taken whole or refused with EReadError, and a
// refused file leaves the table as it was; a table taken saves and loads again to the same name
// and entries. Keys translated through it give one of its commands or a translation result.
#include <cstdint>
#include <set>
#include <string>

#include "fuzz/FuzzUtil.h"
#include "engine/VeCmd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string path = FuzzFile("keys.txt", text);

    std::unique_ptr<TVeCommandTable> table = DefaultCommandTable();
    const std::vector<TVeCommandEntry> before = table->Entries();
    bool taken = true;
    try {
        table->LoadFromTextFile(path);
    } catch (const EReadError& e) {
        taken = false;
        FUZZ_CHECK(!e.Message.empty());
        FUZZ_CHECK(table->TableName == "Default" && table->Entries() == before);
    }
    if (taken) {
        const std::string saved = FuzzFile("saved.txt", "");
        table->SaveToTextFile(saved);
        TVeCommandTable back;
        back.LoadFromTextFile(saved);
        FUZZ_CHECK(back.TableName == table->TableName);
        FUZZ_CHECK(back.Entries() == table->Entries());
    }

    // The table (read, or the built-in one it kept) added to a processor, each input byte pair
    // taken as a key and its shift bits.
    std::set<uint16_t> commands = {vcKeyNotCommand, vcDiscardKey, vcWaitSecond};
    TVeCommandProcessor proc;
    for (int t = 0; t < proc.TableCount(); ++t)
        for (const auto& e : proc.Table(t).Entries())
            if (proc.Table(t).IsActive) commands.insert(e.Cmd);
    for (const auto& e : table->Entries()) commands.insert(e.Cmd);
    proc.AddTable(std::move(table));
    for (size_t i = 0; i + 1 < size; i += 2) {
        const uint16_t r = proc.Translate(data[i], data[i + 1] & 0x0E);
        FUZZ_CHECK(commands.count(r) == 1);
        FUZZ_CHECK(proc.State() <= 2);
    }
    return 0;
}
