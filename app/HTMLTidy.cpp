/*
 * Runs one libtidy pass from file to file. It reads Input, sets the encodings, applies the options
 * from the INI section, then parses, cleans and diagnoses the page, and writes Output only after
 * all of that has passed. TTidyRun frees the document and its message buffer on every return path.
 * Fail lets each early exit record its reason and return -1 in one step.
 */
#include "HTMLTidy.h"

#include <tidy/tidy.h>
#include <tidy/tidybuffio.h>

#include "platform/Classes.h"
#include "platform/IniFiles.h"
#include "platform/SysUtils.h"

namespace {

// The library's document and message buffer, released together.
class TTidyRun {
public:
    TTidyRun() : FDoc(tidyCreate()) {
        tidyBufInit(&FMessages);
        // The message buffer is attached before any option or parse call, so every library message
        // lands in FMessages.
        tidySetErrorBuffer(FDoc, &FMessages);
    }
    ~TTidyRun() {
        tidyRelease(FDoc);
        tidyBufFree(&FMessages);
    }
    TTidyRun(const TTidyRun&) = delete;
    TTidyRun& operator=(const TTidyRun&) = delete;

    TidyDoc Doc() const { return FDoc; }
    std::string Messages() const {
        if (!FMessages.bp) return std::string();
        return std::string(reinterpret_cast<const char*>(FMessages.bp), FMessages.size);
    }

private:
    TidyDoc FDoc;
    TidyBuffer FMessages;
};

int Fail(std::string* report, const std::string& text) {
    if (report) *report += text;
    return -1;
}

}  // namespace

int HTMLTidy(const std::string& Input, const std::string& Output, const std::string& Config,
             const std::string& OptionSet, uint32_t Flags, std::string* Report) {
    if (Report) Report->clear();
    std::string source;
    try {
        source = ReadFileBytes(Input);
    } catch (const Exception& e) {
        return Fail(Report, e.Message);
    }
    TTidyRun run;
    // These are set before the INI options, so an "input-encoding" or "output-encoding" line in
    // the section overrides them.
    tidyOptParseValue(run.Doc(), "input-encoding", "win1252");
    tidyOptParseValue(run.Doc(), "output-encoding", "win1252");
    if (!Config.empty() && FileExists(Config)) {
        TIniFile ini(Config);
        TStringList values;
        ini.ReadSectionValues(OptionSet, values);
        for (int i = 0; i < values.Count(); ++i) {
            const std::string name = Trim(values.Names(i));
            const std::string value = Trim(values.ValueFromIndex(i));
            if (name.empty()) continue;
            // The name lookup yields N_TIDY_OPTIONS for a name the library does not know.
            if (tidyOptGetIdForName(name.c_str()) == N_TIDY_OPTIONS)
                return Fail(Report, "Unknown Tidy option \"" + name + "\" in " + Config);
            if (!tidyOptParseValue(run.Doc(), name.c_str(), value.c_str()))
                return Fail(Report, "Bad value \"" + value + "\" for the Tidy option \"" + name + "\" in " + Config);
        }
    }
    int rc = tidyParseString(run.Doc(), source.c_str());
    if (rc >= 0) rc = tidyCleanAndRepair(run.Doc());
    if (rc >= 0) rc = tidyRunDiagnostics(run.Doc());
    if (Report) *Report += run.Messages();
    // libtidy reports 0 for a clean page, 1 for warnings, 2 for errors and a negative code for a
    // severe failure. A negative code is passed on as it is; any other result with errors, or
    // above 1, becomes 2.
    if (rc < 0 || rc > 1 || tidyErrorCount(run.Doc()) > 0) return rc < 0 ? rc : 2;
    // A page with only warnings returns 1 here, before Output is touched, unless
    // kTidyAcceptWarnings is set.
    if (rc == 1 && !(Flags & kTidyAcceptWarnings)) return 1;
    TidyBuffer out;
    tidyBufInit(&out);
    const int saved = tidySaveBuffer(run.Doc(), &out);
    const std::string bytes = out.bp ? std::string(reinterpret_cast<const char*>(out.bp), out.size) : std::string();
    tidyBufFree(&out);
    // An empty result counts as a failure, so Output is never replaced by an empty file.
    if (saved < 0 || bytes.empty()) return Fail(Report, "Tidy gave no cleaned page.");
    try {
        WriteFileAtomic(Output, bytes);
    } catch (const Exception& e) {
        return Fail(Report, e.Message);
    }
    return 0;
}
