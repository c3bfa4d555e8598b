// Replies from the reader: R, W and M.
#pragma once

void replyToMessage();
void postToOtherBoard();
void mailToAuthor();
