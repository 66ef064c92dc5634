#pragma once

#include "platform/Outcome.h"

#include <QString>

#include <functional>
#include <utility>

namespace dk::files {

// The files the shop's stations use: the data file and what the database
// engine and the stations keep beside it, and in compatible mode the DOS
// version's files. A file written for the user (a PDF, a print to a file,
// a pivot file, the settings) never takes the place of one of them. Which
// names they are is the shop's knowledge (shop/ShopFiles.h), handed in
// here by the program's start; the writers below it ask here.

// Words that say what file the name is, when it is one the shop's stations
// use ("'/shop/hvdata.ldb' is the file by which the stations that share the
// shop's data know each other"); "" when it is none, or no rule was handed
// in (a program that runs no station).
QString shopFileAt(const QString &path);

// Whether a file written for the user may go under that name. Refused as
// the user's choice to make again when the name is a folder, one of the
// shop's files (shopFileAt) or a file the program's database engine holds
// open, in the same words whatever the file (writing: what the user saves,
// "a report", "a pivot file"): "'/shop/hvdata.ldb' is the file by which the
// stations that share the shop's data know each other: a report cannot be
// written in its place. Choose another name.", with F1 on where the help
// tells where the user's files can be saved (kUserFilesHelp). Done when the
// name may be written.
Outcome userFileName(const QString &path, const QString &writing);
// What a report written to a file (a PDF, a print to a file) is, in those
// words.
inline QString reportFileWords() { return QStringLiteral("a report"); }
// The help's part that tells where a report or another file of the user's
// can be saved.
extern const QString kUserFilesHelp;

// The rule that knows them; returns the rule set before.
using ShopFileRule = std::function<QString(const QString &path)>;
ShopFileRule setShopFileRule(ShopFileRule rule);

} // namespace dk::files
