// Temporary files that doors of this host left behind when they were killed in the
// middle of replacing a file (platform/wholefile.h): a door that starts removes those of
// doors that no longer run, from every directory a door writes them to.
#pragma once

void RemoveLeftTemporaryFiles();
