// The default error reporter.
#include <cstdio>

#include "book/book.h"

void ReportToStandardError(const char* message) { std::fprintf(stderr, "%s\n", message); }
