// Run-time error codes and addresses that every implementation of the
// platform layer gives alike.
#pragma once

// The run-time error code of the exception being handled: 203 for exhausted
// memory, 201 for an index or length out of range, 217 for anything else.
int uncaughtExceptionCode();
