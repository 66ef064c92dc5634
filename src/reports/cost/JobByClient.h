#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace dk::cost {

// A job chosen by its client's name (the shell's client lookup dialog);
// "" when nothing was chosen. Tests install their own answer.
using JobByClientLookup = std::function<QString(QWidget *parent)>;
void installJobByClientLookup(JobByClientLookup lookup);
QString lookUpJobByClient(QWidget *parent);
// Ctrl+F anywhere in a job view runs lookUp: the key the Client tool's tip names.
void addClientLookupKey(QWidget *view, const std::function<void()> &lookUp);

} // namespace dk::cost
