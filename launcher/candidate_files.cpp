// Names and openings shared by the searches for the definition file and the
// converter's capability file.
#include "launcher/candidate_files.h"

#include "platform/platform.h"

namespace {

// True for "/" and "\", both directory separators here.
bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

// Position just after the last separator (0 when there is none).
size_t lastComponentStart(const std::string& path) {
    for (size_t i = path.size(); i > 0; --i) {
        if (isSeparator(path[i - 1])) {
            return i;
        }
    }
    return 0;
}

// True when the open file starts like a program: an ELF image or a "#!"
// script. Such a file is never a definition or capability list.
bool startsLikeProgram(TextFile& file) {
    std::string first;
    if (readLine(file, first) != 0) {
        return false;
    }
    // "\177ELF" is the ELF magic number.
    return first.starts_with("\177ELF") || first.starts_with("#!");
}

}  // namespace

std::string withoutExtension(const std::string& path) {
    size_t dot = path.find('.', lastComponentStart(path));
    return dot == std::string::npos ? path : path.substr(0, dot);
}

std::string bareName(const std::string& path) {
    std::string name = path;
    size_t colon = name.find(':');
    if (colon != std::string::npos) {
        name.erase(0, colon + 1);
    }
    return name.substr(lastComponentStart(name));
}

std::string homeDirectory() {
    std::string home = environmentValue("HOME");
    while (!home.empty() && home.back() == '/') {
        home.pop_back();
    }
    return home;
}

std::string userDefinitionFilePath() {
    const std::string directory = userConfigurationDirectory();
    return directory.empty() ? std::string() : directory + "QLM.DEF";
}

bool openCandidate(TextFile& file, const std::string& path) {
    if (path.empty() || fileSize(path) < 0) {
        return false;
    }
    assignFile(file, path);
    return openRead(file) == 0;
}

bool openBareCandidate(TextFile& file, const std::string& path) {
    if (!openCandidate(file, path)) {
        return false;
    }
    if (!startsLikeProgram(file)) {
        // Start again from the first line for the caller.
        closeFile(file);
        return openCandidate(file, path);
    }
    closeFile(file);
    return false;
}

bool openFirstCandidate(TextFile& file, const std::vector<Candidate>& candidates) {
    for (const Candidate& candidate : candidates) {
        bool opened = false;
        switch (candidate.kind) {
            case Candidate::file:
                opened = openCandidate(file, candidate.path);
                break;
            case Candidate::bareName:
                opened = openBareCandidate(file, candidate.path);
                break;
            case Candidate::alongPath:
                opened = openCandidate(file, searchAlongPath(candidate.path, environmentValue("PATH")));
                break;
        }
        if (opened) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> candidatePlaceList(const std::vector<Candidate>& candidates) {
    std::vector<std::string> places;
    for (const Candidate& candidate : candidates) {
        std::string place = candidate.path;
        if (candidate.kind == Candidate::alongPath) {
            place = "PATH(" + environmentValue("PATH") + ")上の" + candidate.path;
        } else if (lastComponentStart(place) == 0) {
            place = "./" + place;
        }
        places.push_back(place);
    }
    return places;
}

std::string candidatePlaces(const std::vector<Candidate>& candidates) {
    std::string places;
    for (const std::string& place : candidatePlaceList(candidates)) {
        places += (places.empty() ? "" : ", ") + place;
    }
    return places;
}
