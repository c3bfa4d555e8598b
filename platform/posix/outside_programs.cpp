// Outside programs through the command processor, the environment and the
// search along a directory list.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/platform.h"
#include "platform/posix/console_state.h"

namespace {

uint16_t exitStatus = 0;

// The DOS start error for the errno of a failed start.
uint16_t startError(int errnoValue) {
    switch (errnoValue) {
        case ENOENT:
            return 2;
        case ENOTDIR:
        case ELOOP:
        case ENAMETOOLONG:
            return 3;
        case ENOMEM:
        case E2BIG:
        case EAGAIN:
            return 8;
        case ENOEXEC:
        case ELIBBAD:
            return 11;
        default:
            return 5;
    }
}

// Waits for the child, retrying when a signal interrupts the wait.
int waitForChild(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return status;
}

}  // namespace

uint16_t runCommandLine(const std::string& command) {
    startPlatform();
    consoleFlush();
    restoreTerminalMode();
    exitStatus = 0;
    std::string processor = environmentValue("COMSPEC");
    if (processor.empty()) {
        processor = "/bin/sh";
    }
    // The child reports a failed exec through this pipe; a successful exec
    // closes it unread.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        return 8;
    }
    // A signal that arrives meanwhile is only noted: QLM waits for the
    // program first and acts on it afterwards.
    checkPendingSignal();
    int endedBy = 0;
    pid_t child = fork();
    if (child == 0) {
        // The outside program gets the default dispositions back.
        for (int signalNumber : {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGTSTP, SIGPIPE, SIGXFSZ}) {
            signal(signalNumber, SIG_DFL);
        }
        const char* argv[] = {processor.c_str(), "-c", command.c_str(), nullptr};
        execvp(processor.c_str(), const_cast<char* const*>(argv));
        int failure = errno;
        ssize_t ignored = write(report[1], &failure, sizeof failure);
        (void)ignored;
        _exit(127);
    }
    close(report[1]);
    uint16_t result = 0;
    if (child < 0) {
        result = startError(errno);
    } else {
        int failure = 0;
        ssize_t got;
        do {
            got = read(report[0], &failure, sizeof failure);
        } while (got < 0 && errno == EINTR);
        int status = waitForChild(child);
        if (got == static_cast<ssize_t>(sizeof failure)) {
            result = startError(failure);
        } else if (status >= 0 && WIFEXITED(status)) {
            exitStatus = static_cast<uint16_t>(WEXITSTATUS(status) & 0xFF);
        } else if (status >= 0 && WIFSIGNALED(status)) {
            exitStatus = static_cast<uint16_t>(0x100 | (WTERMSIG(status) & 0xFF));
            endedBy = WTERMSIG(status);
        }
    }
    close(report[0]);
    // Ctrl-C on the terminal reaches the program and QLM alike. A program
    // that caught it and ended by itself keeps QLM running; one that it
    // ended ends QLM too. A signal sent to QLM itself, SIGTERM and SIGHUP
    // always end the run.
    bool fromTerminal = false;
    int noted = takePendingSignal(fromTerminal);
    if (noted == SIGINT && fromTerminal && endedBy != SIGINT) {
        noted = 0;
    }
    if (noted != 0) {
        endInterrupted(noted);
    }
    return result;
}

uint16_t lastExitStatus() {
    return exitStatus;
}

std::string environmentValue(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    return value == nullptr ? std::string() : std::string(value);
}

bool programExists(const std::string& word) {
    auto isProgram = [](const std::string& path) {
        struct stat info {};
        return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
    };
    if (word.empty()) {
        return false;
    }
    if (word.find('/') != std::string::npos) {
        return isProgram(word);
    }
    // As the shell looks: each PATH entry in turn, an empty entry meaning
    // the current directory; without PATH the shell's own default list.
    std::string path = environmentValue("PATH");
    if (path.empty()) {
        path = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin";
    }
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(':', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        const std::string directory = path.substr(start, end - start);
        if (isProgram((directory.empty() ? "." : directory) + "/" + word)) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

std::string searchAlongPath(const std::string& fileName, const std::string& directoryList) {
    auto isFile = [](const std::string& candidate) {
        struct stat info {};
        return stat(systemPath(candidate).c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
    };
    if (!fileName.empty() && isFile(fileName)) {
        return fileName;
    }
    size_t start = 0;
    while (start <= directoryList.size()) {
        size_t end = directoryList.find(':', start);
        if (end == std::string::npos) {
            end = directoryList.size();
        }
        std::string directory = directoryList.substr(start, end - start);
        if (!directory.empty()) {
            char last = directory.back();
            std::string candidate = directory + (last == '/' || last == '\\' ? "" : "/") + fileName;
            if (isFile(candidate)) {
                return candidate;
            }
        }
        start = end + 1;
    }
    return "";
}
