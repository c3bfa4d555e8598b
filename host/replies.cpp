// Replies from the reader.
#include "host/replies.h"
void replyToMessage() {}
void postToOtherBoard() {}
void mailToAuthor() {}
