/*
 * Splits and joins command lines, and runs programs through QProcess, either detached or waiting
 * with a timeout and a cancel check. JoinCommandLine quotes words so that SplitCommandLine reads
 * them back unchanged. Both runners send arguments through PathToQ and give the child a null
 * standard input.
 */
#include "Process.h"

#include <QProcess>
#include <QStringList>

#include "EventLoop.h"
#include "Win1252.h"

// For example, a "b c" 'd\e' \"x gives a, b c, d\e and "x. An empty "" gives an empty word. An
// unclosed quote clears words and returns false.
bool SplitCommandLine(std::string_view line, std::vector<std::string>& words) {
    words.clear();
    std::string word;
    bool inWord = false;  // a word has begun (an empty quoted word counts)
    char quote = 0;       // the open quote, 0 outside quotes
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quote != 0 && c == quote) {
            quote = 0;
            continue;
        }
        // a backslash takes the next character; within double quotes only a quote or a
        // backslash, within single quotes nothing
        if (c == '\\' && quote != '\'' && i + 1 < line.size() &&
            (quote == 0 || line[i + 1] == '"' || line[i + 1] == '\\')) {
            word += line[++i];
            inWord = true;
            continue;
        }
        if (quote != 0) {
            word += c;
            continue;
        }
        if (c == ' ' || c == '\t') {
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else if (c == '"' || c == '\'') {
            quote = c;
            inWord = true;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quote != 0) {
        words.clear();
        return false;
    }
    if (inWord) words.push_back(std::move(word));
    return true;
}

std::string JoinCommandLine(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& w : words) {
        if (!out.empty()) out += ' ';
        if (!w.empty() && w.find_first_of(" \t\"'\\") == std::string::npos) {
            out += w;
            continue;
        }
        out += '"';
        for (char c : w) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        out += '"';
    }
    return out;
}

namespace {

void Prepare(QProcess& p, const std::string& program, const std::vector<std::string>& args) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(args.size()));
    for (const std::string& a : args) list.append(PathToQ(a));
    p.setProgram(PathToQ(program));
    p.setArguments(list);
}

}  // namespace

bool StartDetached(const std::string& program, const std::vector<std::string>& args,
                   const std::string& workDir, std::string& error) {
    QProcess p;
    Prepare(p, program, args);
    p.setStandardInputFile(QProcess::nullDevice());
    if (!workDir.empty()) p.setWorkingDirectory(PathToQ(workDir));
    if (p.startDetached()) return true;
    error = FromQString(p.errorString());
    return false;
}

TRunResult RunAndWait(const std::string& program, const std::vector<std::string>& args,
                      std::chrono::milliseconds timeout, const std::function<bool()>& cancelled) {
    TRunResult r;
    QProcess p;
    Prepare(p, program, args);
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start();
    // Waits without limit for the start; on failure only Error is filled in.
    if (!p.waitForStarted(-1)) {
        r.Error = FromQString(p.errorString());
        return r;
    }
    bool wasCancelled = false;
    // The predicate becomes true once the process ends or cancelled reports true; it is polled
    // until the timeout.
    WaitUntil(
        [&] {
            if (p.state() == QProcess::NotRunning) return true;
            wasCancelled = cancelled && cancelled();
            return wasCancelled;
        },
        timeout);
    // A process still running is killed and reaped. It counts as cancelled only if the last check
    // saw cancellation, and as timed out otherwise.
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(-1);
        r.End = wasCancelled ? TRunEnd::Cancelled : TRunEnd::TimedOut;
        return r;
    }
    if (p.exitStatus() == QProcess::CrashExit) {
        r.End = TRunEnd::Crashed;
        r.Error = FromQString(p.errorString());
        return r;
    }
    r.End = TRunEnd::Exited;
    r.ExitCode = p.exitCode();
    return r;
}
