// The console host's System class: the script's arguments, its exit status, standard input,
// output and error, and the environment.
#pragma once

#include <zor2/dispatch.h>
#include <zor2/exceptions.h>

#include <string>
#include <vector>

// A new System class object; the caller owns its reference. Static members:
//   arguments          an Array of the script's arguments, as strings
//   exit(status = 0)   ends the script with the status (an integer), raising eZORHostExit
//   readLine()         the next line of standard input without its line end; void at its end
//   readAll()          the rest of standard input ("" at its end)
//   write(a, ...)      writes the text of each argument to standard output, nothing between
//   writeError(a, ...) the same to standard error
//   getEnv(name)       the environment variable's value, or void when it is not set
// Text is UTF-8 outside (invalid input bytes become U+FFFD). An embedder that offers System
// sets it into the global object and catches eZORHostExit around running scripts.
[[nodiscard]] tZORObjectRef<> ZORMakeSystemClass(const std::vector<std::string>& arguments);

// System.exit: passes every script try and catch untouched up to the host.
class eZORHostExit : public eZORSilent {
public:
    explicit eZORHostExit(int status) : Status(status) {}
    int Status;
};
