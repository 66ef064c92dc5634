#pragma once

#include <QString>

class QWidget;

namespace dk { class Outcome; }

namespace dk::viewkit {

// F1 on the boxes below opens the help that explains a record another
// station changed (help::recordChanged()).

// A save refused because another station changed or removed the record
// since the entry read it (Outcome::stale): the refusal's words and the
// choice, in "Record Changed". noun names what the view shows ("record",
// "line", "job"). True when the user chooses Yes: drop the entry and see
// the record as it stands now (the nearest one when it is gone); false to
// stay in the entry.
bool askToSeeAsItStands(const Outcome &refusal, const QString &noun, QWidget *parent);

// A delete refused for the same cause: told in "Record Changed"; the view
// then shows the record as it stands now.
void tellNotDeleted(const Outcome &refusal, const QString &noun, QWidget *parent);

// A view read again in place found the record it showed gone (another
// station or the DOS version removed it, or it was archived) and shows the
// nearest one: the words it says beside the record, naming both. gone and
// shown are the records' names as a view gives them ("job 00001004
// (Harbor Realty, Open house flyers)"); shown "" when no record is left,
// noun what one row is ("job").
QString recordGoneText(const QString &gone, const QString &shown, const QString &noun);

// A record's name at the head of a sentence or a line: its first letter
// upper case.
QString asSentenceStart(const QString &name);

} // namespace dk::viewkit
