#pragma once
// The desktop program's command line: "vorlan [FILE...]", as a desktop entry or a shell starts it.

#include <QStringList>

#include <string>
#include <vector>

namespace vorlan {

class TMainWindow;
class TUserServices;
class TLanguage;

// Reads the arguments (argv as Qt gives it, the program's name first). --help and --version print their
// text and end the program, as does an unknown option with its message (QCommandLineParser's handling);
// a QCoreApplication must exist. The files come back as absolute paths, in the order given.
std::vector<std::string> ParseCommandLine(const QStringList& arguments);

// Opens the first file as the Open command does (a file that cannot be read gets the same messages and
// leaves an empty drawing). The window opens one file at a time: the others are named in one message.
void OpenCommandLineFiles(TMainWindow& window, TUserServices& services, const TLanguage& language,
                          const std::vector<std::string>& files);

}  // namespace vorlan
