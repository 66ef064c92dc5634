#pragma once

#include <QString>

#include <functional>

namespace dk::test {

// Watches, in a test program, that the program opens no file the database
// engine holds open: every close of the process passes the files layer,
// which keeps open a descriptor of such a file closed by anyone but the
// engine (so the engine's locks stay); each such close is reported, as is
// every open of such a file that the files layer refuses. A close only
// notes itself: it is reported on the main thread once its event loop is
// about to wait, where it was called from printed on the standard error.
// The report gets words that name the file; the tests fail the running test
// with them. A test that drives what the toolkit does of its own (a dialog
// of Qt's reading the files it lists) sets its own handler meanwhile
// (files::onCloseKeptForEngine).
void watchEngineLocks(std::function<void(const QString &words)> report);

} // namespace dk::test
