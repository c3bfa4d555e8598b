// The request file, body files and the composing dialogue.
#pragma once

#include <string>

enum class WriteChoice { abort, withSignUp, withoutSignUp };

// Text directory + ID prefix.
std::string workBaseName();
std::string requestFilePath();
// Body file of the current body counter value.
std::string bodyFilePath();
bool signUpConfigured();
// The title prompt with its field; the text as read.
std::string readTitle();
// Deletes a body file left under the current number.
void freshBodyFile();
void editBody();
// The write confirmation prompts and answer (no screen lines around them).
std::string askWriteConfirmation();
void appendSignUp(const std::string& bodyPath);
// Appends one six-line record as a whole.
void appendRecord(const std::string& title, const std::string& board, const std::string& res,
                  const std::string& kind, const std::string& file);
// The whole composition; true when a record was written.
bool compose(const std::string& title, const std::string& board, const std::string& res,
             const std::string& kind);
