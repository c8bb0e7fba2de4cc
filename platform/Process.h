#pragma once
// Other programs, started with an argument list and never through a shell: a word of the list
// reaches the program as one argument whatever blanks, quotes or shell characters it holds.

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Splits a command line into words. Blanks and tabs separate words; double or single quotes
// group (the quotes themselves are dropped, "" gives an empty word); a backslash outside single
// quotes takes the next character as it is. Nothing else is special: no variables, no globbing,
// no redirection. False, with words left empty, when a quote is not closed.
bool SplitCommandLine(std::string_view line, std::vector<std::string>& words);

// The words as one line for messages: each word that is empty or holds blanks, quotes or
// backslashes is put in double quotes with its quotes and backslashes escaped, so that
// SplitCommandLine gives the words back.
std::string JoinCommandLine(const std::vector<std::string>& words);

// Starts the program (found on PATH when the name has no '/') with the arguments, in workDir
// when one is given, and does not wait for it. False with the system's reason in error when it
// could not be started.
bool StartDetached(const std::string& program, const std::vector<std::string>& args,
                   const std::string& workDir, std::string& error);

// How a waited-for run ended.
enum class TRunEnd {
    Exited,         // the program ended by itself: ExitCode holds its status
    FailedToStart,  // Error says why
    Crashed,        // ended by a signal
    TimedOut,       // still running at the time-out: it was killed
    Cancelled       // cancelled() turned true: it was killed
};

struct TRunResult {
    TRunEnd End = TRunEnd::FailedToStart;
    int ExitCode = 0;
    std::string Error;
};

// Runs the program and waits for it through the event loop, so that windows stay live: until
// it ends, the time-out passes or cancelled() (asked while waiting; may be null) returns true.
// A program still running then is killed before the call returns. Its standard output and
// error are discarded; its standard input is closed.
TRunResult RunAndWait(const std::string& program, const std::vector<std::string>& args,
                      std::chrono::milliseconds timeout, const std::function<bool()>& cancelled);
