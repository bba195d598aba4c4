/*
 * Runs scenario scripts against an engine and reports each as passed, failed or broken. runFile
 * loads the text and runText takes it line by line: a line is split into tokens, runLine finds the
 * handler by name, and the handler calls back into the runner for arguments, objects and frames.
 * Handlers report trouble by throwing, and the first exception ends the script. Frame time and log
 * positions carry over from line to line, while the current entry and the frame count belong to
 * one line and are set by runLine before the handler starts.
 */
#include "platform/scenario/ScenarioRunner.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "platform/core/Engine.h"

ScenarioRunner::ScenarioRunner(Engine& engine) : engine_(engine) {
    // Fills both tables before a script can run.
    registerRunnerCommands(*this);
}

void ScenarioRunner::addCommand(std::string name, std::string usage, Command command) {
    // A name that is already registered is replaced.
    commands_[std::move(name)] = Entry{std::move(usage), std::move(command)};
}

void ScenarioRunner::addExpectation(std::string name, std::string usage, Command command) {
    expectations_[std::move(name)] = Entry{std::move(usage), std::move(command)};
}

void ScenarioRunner::setFrameTime(float seconds) {
    // Written as a negated comparison so that NaN, for which every comparison is false, is refused
    // too.
    if (!(seconds > 0.0f) || !std::isfinite(seconds))
        throw ScenarioError(
            fmt::format("a frame time must be a finite number of seconds above 0, not {}", seconds));
    frameTime_ = seconds;
}

// ---- Running scripts ----

int ScenarioRunner::runFile(const std::string& path, std::ostream& err) {
    // Read with plain calls, so that a folder or a read error is told apart from an empty script.
    // Opened without blocking, so that a named pipe cannot hold the run at the open; only a regular file is
    // read (a pipe may never end, and /dev/zero grows without end).
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        err << fmt::format("{}: cannot read the script: {}\n", path, std::strerror(errno));
        return broken;
    }
    struct stat info {};
    // The check is made on the open descriptor, not the path, so it describes the very file that
    // is read below.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        err << fmt::format("{}: cannot read the script: {}\n", path,
                           S_ISDIR(info.st_mode) ? "it is a folder" : "it is not a regular file");
        return broken;
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            // A signal interrupted the read before any data came; the same read is tried again.
            if (errno == EINTR) continue;
            // Saved first, because close may overwrite errno.
            const int error = errno;
            ::close(fd);
            err << fmt::format("{}: cannot read the script: {}\n", path, std::strerror(error));
            return broken;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return runText(text, path, err);
}

int ScenarioRunner::runText(std::string_view text, const std::string& name, std::ostream& err) {
    // Lets showNewLogLines write warnings while the script runs. The stream belongs to the caller,
    // so each return below clears the pointer.
    err_ = &err;
    int lineNumber = 0;
    std::size_t start = 0;
    // The comparison includes the end, so a last line without a newline is read as well. After it
    // `start` is one past the size, which ends the loop; a text ending in a newline yields one
    // more, empty line.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        const std::string where = fmt::format("{}:{}: ", name, lineNumber);
        try {
            const Args tokens = tokenize(line);
            // Blank lines and comments are counted for the messages but neither echoed nor run.
            if (tokens.empty()) continue;
            if (echo_) *echo_ << where << line << '\n';
            runLine(tokens);
            // Frames show their own log lines; this picks up what a command logged outside of one.
            showNewLogLines();
        } catch (const ScenarioFailure& f) {
            // The log comes out before the verdict, so the message follows the lines that led to
            // it.
            showNewLogLines();
            err << where << f.what() << '\n';
            err_ = nullptr;
            return failed;
        } catch (const ScenarioError& e) {
            showNewLogLines();
            err << where << e.what() << '\n';
            err_ = nullptr;
            return broken;
        } catch (const std::exception& e) {
            showNewLogLines();
            // Other standard exceptions, thrown by the engine or a library, also end the script as
            // broken and do not leave runText.
            err << where << "stopped by an error: " << e.what() << '\n';
            err_ = nullptr;
            return broken;
        }
    }
    err_ = nullptr;
    return passed;
}

void ScenarioRunner::runLine(const Args& tokens) {
    const Table* table = &commands_;
    std::size_t first = 1;
    std::string shownName = tokens[0];
    if (tokens[0] == "expect") {
        if (tokens.size() < 2) {
            std::string names;
            for (const auto& [n, e] : expectations_)
                names += (names.empty() ? "" : ", ") + n;
            throw ScenarioError("expect what? one of: " + names);
        }
        table = &expectations_;
        // In "expect active /Car true" the name is tokens[1] and the arguments start at index 2;
        // for a plain command they start at index 1.
        first = 2;
        shownName = "expect " + tokens[1];
    }
    auto it = table->find(tokens[first - 1]);
    if (it == table->end()) throw ScenarioError(fmt::format("unknown command \"{}\"", shownName));
    const Args args(tokens.begin() + static_cast<std::ptrdiff_t>(first), tokens.end());
    // requireArgs reads the usage text from here, so it must be set before the handler runs.
    current_ = &it->second;
    framesThisLine_ = 0;
    // Resets the entry when the function is left, also when the handler throws, so no later call
    // quotes the usage of a finished line.
    struct ClearCurrent {
        const Entry*& slot;
        ~ClearCurrent() { slot = nullptr; }
    } clear{current_};
    it->second.run(*this, args);
    // Reached only when the handler returned normally, so a failed expectation is not counted.
    if (table == &expectations_) ++expectationsChecked_;
}

void ScenarioRunner::showNewLogLines() {
    const Log& log = engine_.log;
    const std::size_t first = log.dropped();
    const std::size_t end = first + log.lines().size();
    // Lines dropped before they could be shown are skipped; without this the index below would
    // wrap around.
    if (logShown_ < first) logShown_ = first;
    for (; logShown_ < end; ++logShown_) {
        const LogLine& line = log.lines()[logShown_ - first];
        const bool warning = line.level == LogLine::Level::Warning;
        // With an echo stream every new line goes there. Without one only warnings are written,
        // and only while runText has set `err_`.
        if (echo_)
            *echo_ << (warning ? "  [warning] " : "  [info] ") << line.text << '\n';
        else if (warning && err_)
            *err_ << "warning: " << line.text << '\n';
    }
}

// ---- Tokens ----

static bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// `tag Crate "My Tag" # note` gives tag, Crate and My Tag. A # starts a comment only where a token
// would begin, so a#b stays one word, and "" gives an empty token.
ScenarioRunner::Args ScenarioRunner::tokenize(std::string_view line) {
    Args out;
    std::size_t i = 0;
    const std::size_t n = line.size();
    for (;;) {
        while (i < n && isBlank(line[i]))
            ++i;
        if (i >= n || line[i] == '#') break;
        std::string token;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < n) {
                const char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c != '\\') {
                    token += c;
                    continue;
                }
                // A backslash at the very end of the line leaves the token open, which the check
                // after the loop reports.
                if (i >= n) break;
                const char escaped = line[i++];
                if (escaped != '"' && escaped != '\\')
                    throw ScenarioError(
                        fmt::format("unknown escape \\{} in a quoted token (only \\\" and \\\\ are "
                                    "escapes)",
                                    escaped));
                token += escaped;
            }
            if (!closed) throw ScenarioError("a quoted token is not closed");
            // Refuses "a"b, which could otherwise be read as either one token or two.
            if (i < n && !isBlank(line[i]))
                throw ScenarioError(fmt::format("a space must follow the closing quote of \"{}\"", token));
        } else {
            // Quotes inside a word are plain characters, so that JSON values need no escapes:
            // {"object":"Buoy"}.
            while (i < n && !isBlank(line[i]))
                token += line[i++];
        }
        out.push_back(std::move(token));
    }
    return out;
}

// ---- Argument helpers ----

void ScenarioRunner::requireArgs(const Args& args, std::size_t min, std::size_t max) const {
    if (args.size() >= min && args.size() <= max) return;
    // Outside a running line there is no entry, and the usage is shown as a question mark.
    const std::string usage = current_ ? current_->usage : std::string("?");
    throw ScenarioError(fmt::format("wrong number of arguments ({}); usage: {}", args.size(), usage));
}

float ScenarioRunner::parseFloat(const std::string& token) {
    // strtod rather than from_chars: the browser build's C++ library has no floating-point from_chars.
    const char* begin = token.c_str();
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(begin, &end);
    // strtod skips leading blanks and stops at the first character it cannot use, so both ends are
    // checked: " 1" and "1.5x" are refused. It also reads inf and nan, which isfinite turns away,
    // and the size limit keeps the conversion to float in range.
    if (token.empty() || end != begin + token.size() || isBlank(token.front()) || !std::isfinite(value) ||
        std::fabs(value) > 3.4e38)
        throw ScenarioError(fmt::format("\"{}\" is not a number", token));
    return static_cast<float>(value);
}

// Accepts one optional sign and then digits only. It says nothing about size; parseInt and the
// seed command check the range themselves.
bool ScenarioRunner::isInteger(std::string_view token) {
    if (!token.empty() && (token.front() == '-' || token.front() == '+')) token.remove_prefix(1);
    return !token.empty() && token.find_first_not_of("0123456789") == std::string_view::npos;
}

int ScenarioRunner::parseInt(const std::string& token) {
    if (!isInteger(token)) throw ScenarioError(fmt::format("\"{}\" is not a whole number", token));
    errno = 0;
    const long long value = std::strtoll(token.c_str(), nullptr, 10);
    // ERANGE catches what does not fit a long long, and the comparisons catch the rest, such as
    // 3000000000.
    if (errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
        throw ScenarioError(fmt::format("{} lies outside {} to {}", token, INT32_MIN, INT32_MAX));
    return static_cast<int>(value);
}

bool ScenarioRunner::parseBool(const std::string& token) {
    if (token == "true") return true;
    if (token == "false") return false;
    throw ScenarioError(fmt::format("\"{}\" is neither true nor false", token));
}

std::pair<std::string, std::string> ScenarioRunner::splitMember(const std::string& token) {
    const std::size_t dot = token.find('.');
    // Both sides must be non-empty. The split is at the first dot, so A.b.c gives A and b.c.
    if (dot == std::string::npos || dot == 0 || dot + 1 == token.size())
        throw ScenarioError(fmt::format("\"{}\" should be TYPE.MEMBER, as in DemoSpinner.speed", token));
    return {token.substr(0, dot), token.substr(dot + 1)};
}

// ---- Objects ----

SceneObject* ScenarioRunner::lookUp(const std::string& token) const {
    SceneObject* found = engine_.findObject(token);
    // An object on its way out counts as gone, although the engine may still return it.
    if (found && !found->isDestroying()) return found;
    // A path names one place only, so it gets no second search by name.
    if (token.empty() || token.front() == '/') return nullptr;
    // No active object of that name: an inactive one will do, so that scripts can check hidden panels.
    for (Scene* scene : {&engine_.activeScene(), &engine_.keptScene()}) {
        // The active scene is searched before the kept one, and the first match in the collected
        // order wins.
        std::vector<SceneObject*> all;
        scene->collectObjects(all);
        for (SceneObject* o : all)
            if (o->name == token && !o->isDestroying()) return o;
    }
    return nullptr;
}

// Turns a missing object into a script error, so handlers can use the reference without a null
// check. expectExists and expectAbsent call lookUp instead, because there absence is an answer.
SceneObject& ScenarioRunner::findObject(const std::string& token) const {
    if (SceneObject* o = lookUp(token)) return *o;
    const std::string& scene = engine_.activeScene().name();
    throw ScenarioError(fmt::format("no object {} \"{}\" in the running scene{} or among the kept objects",
                                    token.starts_with('/') ? "at" : "named", token,
                                    scene.empty() ? "" : " \"" + scene + "\""));
}

Behaviour& ScenarioRunner::findComponent(SceneObject& object, std::string_view typeName) const {
    std::string present;
    for (const auto& b : object.behaviours()) {
        if (b->isDestroying()) continue;
        // The name must match exactly, and the first live match is returned even if it is
        // disabled.
        if (b->typeName() == typeName) return *b;
        present += (present.empty() ? "" : ", ") + b->typeName();
    }
    // Tells a misspelt type from one that exists but is not on this object.
    if (!engine_.registry.find(typeName))
        throw ScenarioError(fmt::format("no component type is registered as \"{}\"", typeName));
    throw ScenarioError(fmt::format("{} has no {} (it has {})", object.path(), typeName,
                                    present.empty() ? "no components" : present));
}

// ---- Frames ----

void ScenarioRunner::requireFrames(double frames) const {
    // Compares against what is left of the line's allowance, before anything runs. The negated
    // form refuses NaN as well.
    if (!(frames <= static_cast<double>(maxFramesPerLine - framesThisLine_)))
        throw ScenarioError(
            fmt::format("that would run {:.3g} frames; a line runs at most {} (at {} s a frame)", frames,
                        maxFramesPerLine, frameTime_));
}

void ScenarioRunner::runFrames(std::int64_t count) {
    requireFrames(static_cast<double>(count));
    // Added up over the whole line, so runUnscaledSeconds, which asks for one frame at a time,
    // meets the same limit.
    framesThisLine_ += count;
    for (std::int64_t i = 0; i < count; ++i) {
        engine_.runFrame(frameTime_);
        ++framesRun_;
        // Shown after each frame, so that lines appear in step and before the log has a chance to
        // drop them.
        showNewLogLines();
    }
}

void ScenarioRunner::runUnscaledSeconds(double seconds) {
    // Refuses a wait that is too long before its first frame: 10 seconds at 0.02 s a frame asks
    // for 500.
    requireFrames(seconds / static_cast<double>(frameTime_));
    const double target = engine_.clock.unscaledTime() + seconds;
    // A thousandth of a frame of slack, so that 60 frames of 1/60 s make one second.
    const double slack = static_cast<double>(frameTime_) * 1e-3;
    // Goes by the engine's clock and not by a computed count. Sixty steps may add up to slightly
    // less than 1, and without the slack a 61st frame would run. A wait of 0 runs none.
    while (engine_.clock.unscaledTime() + slack < target)
        runFrames(1);
}
