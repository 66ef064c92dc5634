#pragma once

namespace dk::shell {

class ListBar;

// Puts the program's six groups with their items into the list bar.
void fillMainListBar(ListBar &bar);

} // namespace dk::shell
