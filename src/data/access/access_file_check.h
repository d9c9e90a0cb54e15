#pragma once
// Reading a damaged Access file can send mdbtools into a loop that prints a warning millions
// of times and takes memory until the process dies, or make it print to the caller's standard
// output and hand back made-up tables. mdbtools is not ours to change, so every file is first
// read by the checker program (vareru-access-check) in a process of its own, the way a
// connection reads it: the catalog, every table definition, the saved queries and the
// relationships. The checker runs under a time limit and a memory limit, and whatever the
// library prints goes to a pipe, not to the user. Only a file the checker read to the end
// without a word from the library is opened in this process; anything else is reported as
// damaged, with the library's first complaint.
//
// The checker is found through $VARERU_ACCESS_CHECKER, else beside the build's own tool, else
// where `make install` put it. Without a checker the file is read here, unguarded.
#include <string>

namespace vareru::data::mdb {

// Raises ProviderError when the file must not be read in this process: damaged, truncated, or
// not an Access file at all (then with the message a direct open would give). Verdicts on an
// unchanged file (same device, inode, size and times) are kept for the calling thread, so a
// server that opens the file on every request checks it once.
void checkFileBeforeReading(const std::string& path);

// What the checker does in its own process: reads everything a connection reads when it
// opens the file. Raises ProviderError when the file cannot be read.
void readAsAConnectionWould(const std::string& path);

// The checker program: `vareru-access-check FILE` answers on descriptor 3 with "ok" or with
// "error " and the message; the library's own output goes to its stdout and stderr.
int accessCheckerMain(int argc, char** argv);

}  // namespace vareru::data::mdb
