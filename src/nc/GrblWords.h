#pragma once
// What GRBL 1.1 takes in a line of a program, from its documented list of words: the letters it knows,
// its G and M codes with their modal groups, at most one word of a modal group and no letter twice in a
// line, the limits of some values, no command of a non-modal group beside a motion that also uses the
// axis words, arcs with their centre or radius, printable ASCII without the characters it acts on at
// once (! ~ ?), comments in parentheses or after a semicolon, and lines shorter than its 80-character
// line buffer. A line the checker passes is one GRBL 1.1 (default build) reads without an error.

#include <string>
#include <string_view>
#include <vector>

namespace vorlan {

struct TGrblRefusal {
  int Line = 0;  // 1-based
  std::string Reason;
};

// Why GRBL refuses the line; empty when it takes it.
std::string CheckGrblLine(std::string_view line);
// Every refusal of a program (lines ended by LF or CR LF).
std::vector<TGrblRefusal> CheckGrblProgram(std::string_view program);

}  // namespace vorlan
