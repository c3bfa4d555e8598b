// The review of a net's pending requests (qlm -R CALLNAME).
#pragma once

// The review screen on the request file and body files of the selected
// net, until Q or Return. learnRequestKinds sets the converter flags the
// first time a body is recorded, so that only the kinds the converter
// accepts are offered.
void reviewRequests(void (*learnRequestKinds)());
