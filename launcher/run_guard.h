// What a run holds for its whole length: the request file's lock and the
// private temporary directory.
#pragma once

// Takes the request file's lock; when another QLM holds it, says so in one
// line and ends with exit status 1, having changed nothing.
void takeRunLock();
// Makes the run's private temporary directory inside the TMP directory and
// points the TMP directory there for the rest of the run. A TMP directory
// whose entries other users may replace is refused in one line, with exit
// status 1.
void makeRunTemporaryDirectory();
