#pragma once

#include <QByteArray>
#include <QProcessEnvironment>

namespace dk {

// The environment the program was given, and what it sets in it for its own
// sake: a variable a library of the program's reads (Qt, at the start of
// each thread), which the programs it starts are not to get.

// Sets the variable in the process's environment, first noting what it was
// (not there, or its value), once for each name.
void setForThisProgram(const char *name, const QByteArray &value);

// The environment as it is now, every variable set by setForThisProgram
// put back as the program was given it: what a program it starts gets.
QProcessEnvironment givenEnvironment();

} // namespace dk
