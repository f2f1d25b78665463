// tools/ (command half): the subcommands of velin-book. build compiles book sources into a book
// file; check decompresses and validates every part of a book; dump lists its packs, chunks and
// records; lesson prints the caption and the plain text of a date's lesson; dates converts ISO
// dates read from standard input.
//
// The default book is the built-in one (BuiltinBookImage of resources/builtin_book.h), which the
// executable brings with the book library it links; --book FILE names another everywhere.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "tools/day_text.h"  // the exit codes, ParseIsoDate, DateLine, PrintLessonOfDay

// Runs one command line (without the program name) and returns the exit code.
int RunBookTool(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                std::ostream& err);
