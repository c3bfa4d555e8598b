// What the review screen works on: the request file as read and the
// numbered entries of its list.
#pragma once

#include <string>
#include <vector>

#include "review/request_records.h"

struct ReviewState {
    RequestFileText requestFile;
    // Body files no record names; listed after the records.
    std::vector<std::string> unrecorded;
    void (*learnRequestKinds)() = nullptr;
    bool kindsLearned = false;
};

extern ReviewState review;

// Reads the request file and the body files beside it again.
void reloadReview();
// Number of entries in the list: the records, then the unrecorded bodies.
size_t reviewEntryCount();
// Whether entry n (from 1) is a record, else an unrecorded body.
bool isRecordEntry(size_t n);
const RequestRecord& recordEntry(size_t n);
const std::string& unrecordedEntry(size_t n);
// The body file of entry n: the one its record names, or the unrecorded one.
std::string entryBodyFile(size_t n);

// The list, one line per entry.
void printReviewList();
// Entry n in full, its body through the pager.
void showEntry(size_t n);
// The body of entry n in the editor.
void editEntry(size_t n);
// Withdraws record n, or deletes unrecorded body n, after a question.
void withdrawEntry(size_t n);
// Records unrecorded body n after asking for its kind and destination.
void recordEntryBody(size_t n);

// Lines the review shares.
void printRefusedRewrite();
// The red line for a body file that is missing or cannot be read; false
// when it can be read.
bool reportUnreadableBody(const std::string& path);
