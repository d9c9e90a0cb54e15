// vareru-access-check FILE: reads an Access file the way a connection does, in a process of
// its own, so that a damaged file cannot take the asking process down with it. The data layer
// starts it; it is not meant to be run by hand.
#include "data/access/access_file_check.h"

int main(int argc, char** argv) { return vareru::data::mdb::accessCheckerMain(argc, argv); }
