// The custom buttons file on any bytes. Reading never takes more than the data holds: every
// record read comes from bytes that are there, the count stays within the maximum, and a read
// that stops early says why. What was read writes back to bytes that read again, whole, to the
// same records.
#include <cstdint>
#include <string>

#include "authoring/CustomHtb.h"
#include "fuzz/FuzzUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (size_t max : {kMaxCustomButtons, size_t{3}}) {
        const TCustomButtonFile file = ReadCustomButtonRecords(bytes, max);
        FUZZ_CHECK(file.Records.size() <= max);
        FUZZ_CHECK(file.SaveLoses() == !file.Problem.empty());
        size_t used = 0;
        for (const TCustomButtonRecord& r : file.Records) {
            FUZZ_CHECK(r.Caption.size() <= 255);
            used += 264 + r.StartTag.size() + r.EndTag.size();
        }
        FUZZ_CHECK(used <= size);
        if (!file.SaveLoses()) FUZZ_CHECK(file.Records.size() < max || used == size);

        const std::string written = CustomButtonFileBytes(file.Records);
        const TCustomButtonFile again = ReadCustomButtonRecords(written, max);
        FUZZ_CHECK(!again.SaveLoses());
        FUZZ_CHECK(again.Records.size() == file.Records.size());
        for (size_t i = 0; i < again.Records.size(); ++i) {
            FUZZ_CHECK(again.Records[i].Caption == file.Records[i].Caption);
            FUZZ_CHECK(again.Records[i].StartTag == file.Records[i].StartTag);
            FUZZ_CHECK(again.Records[i].EndTag == file.Records[i].EndTag);
        }
        FUZZ_CHECK(CustomButtonFileBytes(again.Records) == written);
    }
    return 0;
}
