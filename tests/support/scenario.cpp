// The end-to-end scenario runner: lays out a scratch directory, runs the
// built qlm there with the keys on a pipe and collects what it printed.
#include "tests/support/scenario.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <iconv.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace {

// Makes every directory on the way to path (which names a file when
// lastIsFile is set).
void makeDirectories(const std::string& path, bool lastIsFile) {
    size_t end = lastIsFile ? path.find_last_of('/') : path.size();
    if (end == std::string::npos) {
        return;
    }
    for (size_t i = 1; i <= end; ++i) {
        if (i == end || path[i] == '/') {
            std::string part = path.substr(0, i);
            mkdir(part.c_str(), 0777);
        }
    }
}

void writeWholeFile(const std::string& path, const std::string& content, mode_t mode) {
    makeDirectories(path, true);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.close();
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
    chmod(path.c_str(), mode);
}

std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Removes a directory tree, making read-only directories writable first.
void removeTree(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) {
        return;
    }
    if (S_ISDIR(info.st_mode)) {
        chmod(path.c_str(), 0700);
        if (DIR* dir = opendir(path.c_str())) {
            std::vector<std::string> names;
            while (struct dirent* entry = readdir(dir)) {
                std::string name = entry->d_name;
                if (name != "." && name != "..") {
                    names.push_back(name);
                }
            }
            closedir(dir);
            for (const std::string& name : names) {
                removeTree(path + "/" + name);
            }
        }
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
}

std::string iconvText(const char* to, const char* from, const std::string& text) {
    iconv_t converter = iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return text;
    }
    std::string result;
    char buffer[4096];
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    while (inLeft > 0) {
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        size_t done = iconv(converter, &in, &inLeft, &out, &outLeft);
        result.append(buffer, static_cast<size_t>(out - buffer));
        if (done == static_cast<size_t>(-1) && errno != E2BIG) {
            // Shows a byte that does not convert as \xNN.
            char shown[8];
            std::snprintf(shown, sizeof shown, "\\x%02X", static_cast<unsigned char>(*in));
            result += shown;
            ++in;
            --inLeft;
        }
    }
    iconv_close(converter);
    return result;
}

// The environment of the run: a clean base plus the scenario's own.
std::vector<std::string> environmentOf(const Scenario& scenario, const std::string& home) {
    std::map<std::string, std::string> values{{"PATH", "/usr/bin:/bin"}, {"HOME", home}, {"LANG", "C"}};
    for (const auto& [name, value] : scenario.env) {
        values[name] = value;
    }
    for (const std::string& name : scenario.unsetEnv) {
        values.erase(name);
    }
    std::vector<std::string> result;
    for (const auto& [name, value] : values) {
        result.push_back(name + "=" + value);
    }
    return result;
}

double secondsSince(const timespec& start) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec - start.tv_sec) +
           static_cast<double>(now.tv_nsec - start.tv_nsec) / 1e9;
}

// Reads what the pipe holds now, without waiting.
void drainOutput(int outputFd, std::string& output) {
    char buffer[65536];
    pollfd wanted{outputFd, POLLIN, 0};
    while (poll(&wanted, 1, 0) > 0 && (wanted.revents & POLLIN)) {
        ssize_t got = read(outputFd, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        output.append(buffer, static_cast<size_t>(got));
    }
}

// Feeds the keys and collects the output until the program has ended and
// its output is read, or the time runs out (false). A program started in
// the background that keeps the output open does not hold the run up.
bool exchange(int keysFd, int outputFd, const std::string& keys, std::string& output, int timeoutSeconds,
              pid_t child, int& status) {
    size_t written = 0;
    if (keys.empty()) {
        close(keysFd);
        keysFd = -1;
    }
    bool ended = false;
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    while (!ended) {
        double left = timeoutSeconds - secondsSince(start);
        if (left <= 0) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            break;
        }
        pollfd wanted[2] = {{outputFd, POLLIN, 0}, {keysFd, POLLOUT, 0}};
        nfds_t count = outputFd < 0 ? 0 : keysFd >= 0 ? 2 : 1;
        // Short waits, so the end of the program is seen soon.
        int ready = count == 0 ? 0 : poll(wanted, count, 20);
        if (count == 0) {
            usleep(2000);
        }
        if (ready < 0 && errno != EINTR) {
            break;
        }
        if (count > 0 && (wanted[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            char buffer[65536];
            ssize_t got = read(outputFd, buffer, sizeof buffer);
            if (got > 0) {
                output.append(buffer, static_cast<size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                close(outputFd);
                outputFd = -1;
            }
        }
        if (count == 2 && (wanted[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t put = (wanted[1].revents & POLLOUT) ? write(keysFd, keys.data() + written,
                                                                std::min<size_t>(keys.size() - written, 4096))
                                                        : -1;
            if (put > 0) {
                written += static_cast<size_t>(put);
            }
            if (put < 0 || written == keys.size()) {
                close(keysFd);
                keysFd = -1;
            }
        }
        pid_t done = waitpid(child, &status, WNOHANG);
        ended = done == child || (done < 0 && errno != EINTR);
    }
    if (outputFd >= 0) {
        drainOutput(outputFd, output);
        close(outputFd);
    }
    if (keysFd >= 0) {
        close(keysFd);
    }
    return ended;
}

}  // namespace

std::string qlmBinary() {
    const char* overridden = std::getenv("QLM_BINARY");
    return overridden != nullptr && *overridden != '\0' ? overridden : QLM_BINARY;
}

RunResult runScenario(const Scenario& scenario) {
    RunResult result;
    result.keep = scenario.keep;
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/qlm-scenario-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!scenario.directory.empty()) {
        result.directory = scenario.directory;
    } else if (mkdtemp(name.data()) == nullptr) {
        ADD_FAILURE() << "cannot make a scratch directory: " << std::strerror(errno);
        return result;
    } else {
        result.directory = name.data();
    }
    const std::string& root = result.directory;
    for (const auto& [path, content] : scenario.files) {
        writeWholeFile(root + "/" + path, content, 0644);
    }
    for (const auto& [path, content] : scenario.executables) {
        writeWholeFile(root + "/" + path, content, 0755);
    }
    writeWholeFile(root + "/" + scenario.programPath, readWholeFile(qlmBinary()), 0755);
    makeDirectories(root + "/" + scenario.workingDirectory, false);
    if (!scenario.setupCommand.empty()) {
        // The same C locale as the run, so that a qlm started here writes
        // Shift-JIS bytes too.
        std::string command =
            "cd '" + root + "' && export LANG=C && unset LC_ALL LC_CTYPE && " + scenario.setupCommand;
        if (std::system(command.c_str()) != 0) {
            ADD_FAILURE() << "setup command failed: " << scenario.setupCommand;
        }
    }

    const bool dropRoot = scenario.unprivileged && geteuid() == 0;
    if (dropRoot) {
        const std::string owner = std::to_string(kUnprivilegedUser);
        const std::string command = "chown -R " + owner + ":" + owner + " '" + root + "'";
        if (std::system(command.c_str()) != 0) {
            ADD_FAILURE() << "cannot hand the scratch directory over: " << command;
        }
    }

    std::vector<std::string> environment = environmentOf(scenario, root);
    std::vector<char*> envp(environment.size() + 1, nullptr);
    std::transform(environment.begin(), environment.end(), envp.begin(),
                   [](std::string& entry) { return entry.data(); });
    std::string program = root + "/" + scenario.programPath;
    std::vector<std::string> args{program};
    args.insert(args.end(), scenario.args.begin(), scenario.args.end());
    std::vector<char*> argv(args.size() + 1, nullptr);
    std::transform(args.begin(), args.end(), argv.begin(), [](std::string& arg) { return arg.data(); });
    std::string workingDirectory = root + "/" + scenario.workingDirectory;

    int keysPipe[2], outputPipe[2];
    if (pipe2(keysPipe, O_CLOEXEC) != 0 || pipe2(outputPipe, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "cannot make pipes";
        return result;
    }
    // Standard error apart goes to a file: a second pipe would have to be
    // drained alongside the first.
    const std::string errorsPath = root + ".err";
    int errorsFd = -1;
    if (scenario.separateErrors) {
        errorsFd = open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (errorsFd < 0) {
            ADD_FAILURE() << "cannot make " << errorsPath;
            return result;
        }
    }
    // A program that stops reading must not end the test with SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
    pid_t child = fork();
    if (child == 0) {
        dup2(keysPipe[0], STDIN_FILENO);
        dup2(outputPipe[1], STDOUT_FILENO);
        dup2(errorsFd >= 0 ? errorsFd : outputPipe[1], STDERR_FILENO);
        signal(SIGPIPE, SIG_DFL);
        if (dropRoot && (setgroups(0, nullptr) != 0 || setgid(kUnprivilegedUser) != 0 ||
                         setuid(kUnprivilegedUser) != 0)) {
            _exit(125);
        }
        if (chdir(workingDirectory.c_str()) != 0) {
            _exit(126);
        }
        if (scenario.fileSizeLimitBytes > 0) {
            rlimit limit{static_cast<rlim_t>(scenario.fileSizeLimitBytes),
                         static_cast<rlim_t>(scenario.fileSizeLimitBytes)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    close(keysPipe[0]);
    close(outputPipe[1]);
    if (child < 0) {
        close(keysPipe[1]);
        close(outputPipe[0]);
        if (errorsFd >= 0) {
            close(errorsFd);
        }
        ADD_FAILURE() << "cannot start qlm";
        return result;
    }
    fcntl(keysPipe[1], F_SETFL, O_NONBLOCK);
    int status = 0;
    result.timedOut = !exchange(keysPipe[1], outputPipe[0], scenario.keys, result.output,
                                scenario.timeoutSeconds, child, status);
    if (errorsFd >= 0) {
        close(errorsFd);
        result.errors = readWholeFile(errorsPath);
        unlink(errorsPath.c_str());
    }
    if (WIFEXITED(status)) {
        result.exitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.exitStatus = 128 + WTERMSIG(status);
    }
    return result;
}

std::string RunResult::file(const std::string& relativePath) const {
    return readWholeFile(directory + "/" + relativePath);
}

bool RunResult::exists(const std::string& relativePath) const {
    struct stat info {};
    return lstat((directory + "/" + relativePath).c_str(), &info) == 0;
}

std::vector<std::string> RunResult::listDirectory(const std::string& relativePath) const {
    std::vector<std::string> names;
    if (DIR* dir = opendir((directory + "/" + relativePath).c_str())) {
        while (struct dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

RunResult::RunResult(RunResult&& other) noexcept
    : exitStatus(other.exitStatus),
      timedOut(other.timedOut),
      output(std::move(other.output)),
      directory(std::move(other.directory)),
      keep(other.keep) {
    other.directory.clear();
}

RunResult& RunResult::operator=(RunResult&& other) noexcept {
    if (this != &other) {
        if (!directory.empty() && !keep) {
            removeTree(directory);
        }
        exitStatus = other.exitStatus;
        timedOut = other.timedOut;
        output = std::move(other.output);
        directory = std::move(other.directory);
        keep = other.keep;
        other.directory.clear();
    }
    return *this;
}

RunResult::~RunResult() {
    if (!directory.empty() && !keep) {
        removeTree(directory);
    }
}

std::string toUtf8(const std::string& sjis) {
    return iconvText("UTF-8", "CP932", sjis);
}

std::string toSjis(const std::string& utf8) {
    return iconvText("CP932", "UTF-8", utf8);
}

std::string sjisInSet(const std::string& sjis, const char* set) {
    return iconvText(set, "CP932", sjis);
}

std::string crlfLines(std::initializer_list<std::string> lines) {
    return crlfLines(std::vector<std::string>(lines));
}

std::string crlfLines(const std::vector<std::string>& lines) {
    std::string result;
    for (const std::string& line : lines) {
        result += line + "\r\n";
    }
    return result;
}

::testing::AssertionResult containsInOrder(const std::string& output,
                                           std::initializer_list<std::string> fragments) {
    return containsInOrder(output, std::vector<std::string>(fragments));
}

::testing::AssertionResult containsInOrder(const std::string& output,
                                           const std::vector<std::string>& fragments) {
    size_t from = 0;
    for (size_t i = 0; i < fragments.size(); ++i) {
        size_t at = output.find(fragments[i], from);
        if (at == std::string::npos) {
            bool elsewhere = output.find(fragments[i]) != std::string::npos;
            return ::testing::AssertionFailure()
                   << "fragment " << i + 1 << " of " << fragments.size() << " [" << toUtf8(fragments[i])
                   << "] " << (elsewhere ? "occurs only before the previous fragment" : "is missing")
                   << "\n--- output ---\n"
                   << toUtf8(output) << "\n--- end ---";
        }
        from = at + fragments[i].size();
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult lacks(const std::string& output, const std::string& fragment) {
    if (output.find(fragment) == std::string::npos) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "unexpected [" << toUtf8(fragment) << "] in\n--- output ---\n"
                                         << toUtf8(output) << "\n--- end ---";
}

std::string withoutColours(const std::string& text) {
    std::string plain;
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\a') {
            continue;
        }
        if (text.compare(at, 2, "\x1b[") == 0) {
            size_t end = text.find_first_not_of("0123456789;", at + 2);
            if (end != std::string::npos && text[end] == 'm') {
                at = end;
                continue;
            }
        }
        plain += text[at];
    }
    return plain;
}

::testing::AssertionResult sameBytes(const std::string& actual, const std::string& expected) {
    if (actual == expected) {
        return ::testing::AssertionSuccess();
    }
    size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) {
        ++at;
    }
    return ::testing::AssertionFailure() << "bytes differ from offset " << at << "\n--- actual ---\n"
                                         << toUtf8(actual) << "\n--- expected ---\n"
                                         << toUtf8(expected) << "\n--- end ---";
}
