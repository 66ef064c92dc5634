#pragma once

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

// The rule that knows them; returns the rule set before.
using ShopFileRule = std::function<QString(const QString &path)>;
ShopFileRule setShopFileRule(ShopFileRule rule);

} // namespace dk::files
