// The door's reading of its command line, and of the drop file a switch names, run as a
// call starts: in the current directory, on a freshly started door.
#pragma once
#include <string>
#include <vector>

struct Outcome {
    bool Reported = false;  // ended through the error report
    std::string Report;     // what the report wrote to standard error
};

// ReadCommandLine with these arguments.
Outcome Read(const std::vector<std::string>& arguments);
