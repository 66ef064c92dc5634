#pragma once

class QTableView;

namespace dk::viewkit {

// Sizes a grid's columns to what they show, kept so as rows come and go and
// the grid is resized: every column but one as wide as its heading and its
// widest cell, and that one (a description, say) taking the rest of the
// width, never narrower than its own heading.
void fitColumnsAround(QTableView *grid, int widthTaker);

} // namespace dk::viewkit
