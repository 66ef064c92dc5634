#pragma once

// The one judgement every take-back of a save's DOS write answers through,
// whatever the kind of the write (a line, records counted by a header, an
// employee's minutes, a stock item's figures, a record in place, a file
// rewritten whole, made or removed). What the start knows of the write and
// of the file comes in; what it does with the write's records comes out.

#include <initializer_list>

namespace dk::dos::takeback {

// Which write of the program's is not known to have reached the file.
enum class Pending {
    None,     // the save's write is noted as made, and no take-back of it was begun
    Save,     // the save's write was noted, never as made
    TakeBack, // a take-back of it noted its change, never as made
};

// How the write's records read now.
enum class Reads {
    Without,  // as before the save (for a take-back begun: as the take-back writes them)
    With,     // as the save wrote them (for a take-back begun: as the take-back found them)
    Alone,    // the save's doing alone: a piece of a write stopped part way, a file it made
              // holding what it made it with, a file it removed still gone
    Moved,    // a figure's record others moved since: the save's difference may be in it
    Replaced, // another writer's bytes stand where the save's went: the save's are gone
    Unsure,   // neither, and whether the save's change is in them cannot be told
    Gone,     // the record is no longer in the file
};

// Whether the file was written since the note of the pending write by any
// other than the program's own writes of that save and its take-back.
enum class Since {
    None,      // not: the file's times and bytes show it
    Elsewhere, // yes, elsewhere than at the records (the file's other bytes changed)
    Place,     // yes, and nowhere else shows it: at the records, or not at all
    Unknown,   // not known (no mark of the program's, no digest of the rest)
};

// How another writer changes the records: by writing its own bytes over
// them (a line, a record, a file), or by moving a figure by its own
// difference where it stands (an employee's minutes, a stock item's), so
// that the save's difference stays in the figure.
enum class Class { Bytes, Figure };

// What the take-back does with the records.
enum class Act {
    TakeOut, // takes the save's change out, keeping what others wrote since
    Leave,   // leaves them as they are, and says nothing: nothing of the save's is there to take out
    Tell,    // leaves them as they are, and tells, naming the file and the record
    Finish,  // makes the change the take-back begun noted (nothing wrote the file since, or its bytes are in)
};

// Why a record is told.
enum class Why {
    Nothing,
    SameBytes,          // it reads as the save wrote it, but the file was written since its note
    MovedSince,         // a figure others moved before the save's change could be taken out
    NotFound,           // others changed the file where the save changed it
    TakeBackReadsAsFound,  // a take-back begun: it reads as the take-back found it, in a file written since
    TakeBackReadsAsMade,   // a take-back begun: it reads as the take-back writes it, and only there could it have been written
    TakeBackOtherwise,     // a take-back begun: another program wrote it since
};

struct Judgement {
    Act act = Act::Leave;
    Why why = Why::Nothing;
};

// The act for a write: the first row of the table that holds.
Judgement judge(Pending pending, Reads reads, Since since, Class kind);

} // namespace dk::dos::takeback
