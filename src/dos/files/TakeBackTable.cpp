#include "TakeBackTable.h"

namespace dk::dos::takeback {

namespace {
// The values of an input a row holds for: all of them, or those named.
template <typename E>
struct Of {
    unsigned bits = ~0u;
    constexpr Of() = default;
    constexpr Of(E e) : bits(1u << unsigned(e)) {}
    constexpr Of(std::initializer_list<E> es) : bits(0)
    {
        for (E e : es)
            bits |= 1u << unsigned(e);
    }
    constexpr bool holds(E e) const { return (bits >> unsigned(e)) & 1u; }
};

struct Row {
    Of<Pending> pending;
    Of<Reads> reads;
    Of<Since> since;
    Of<Class> kind;
    Act act;
    Why why = Why::Nothing;
};

constexpr Of<Since> kAny{};
constexpr Of<Class> kEither{};
constexpr Of<Since> kWrittenSince{Since::Elsewhere, Since::Place, Since::Unknown};

// The first row that holds gives the act. The DOS version writes its own
// bytes over a record, or moves a figure by its own difference; it may
// write the very bytes the save wrote (the same booking made there again),
// and it may write anywhere else in the file. So a record that reads as the
// save wrote it, in a file written since by anyone, is the save's only where
// the save's write is known to have landed; a figure others moved since is
// judged only where the save's write is known to be in it; and a record
// that reads as before the save is the save's doing only where a take-back
// begun wrote it, the file showing no other write than there.
constexpr Row kTable[] = {
    // The save's write landed, nothing taken back yet: its records as
    // written go back, a figure loses the save's difference wherever it
    // stands; what another writer wrote over a record stays.
    {Pending::None, Reads::With, kAny, kEither, Act::TakeOut},
    {Pending::None, {Reads::Without, Reads::Moved}, kAny, Class::Figure, Act::TakeOut},
    {Pending::None, Reads::Alone, kAny, kEither, Act::TakeOut},
    {Pending::None, Reads::Unsure, kAny, kEither, Act::Tell, Why::NotFound},
    {Pending::None, {}, kAny, kEither, Act::Leave},
    // The save's write never noted as made: what it stopped part way goes;
    // its bytes go where nothing but the save wrote the file since; bytes
    // another writer could have made, and a figure another moved, are told.
    {Pending::Save, Reads::Alone, kAny, kEither, Act::TakeOut},
    {Pending::Save, Reads::With, Since::None, kEither, Act::TakeOut},
    {Pending::Save, Reads::With, kWrittenSince, kEither, Act::Tell, Why::SameBytes},
    {Pending::Save, Reads::Moved, kAny, kEither, Act::Tell, Why::MovedSince},
    {Pending::Save, Reads::Unsure, kAny, kEither, Act::Tell, Why::NotFound},
    {Pending::Save, {}, kAny, kEither, Act::Leave},
    // A take-back begun and never noted as made: made again where nothing
    // wrote the file since its note; a record as it found it, in a file
    // written since, is told (the DOS version may have made the same booking
    // again after the take-back); a figure as the take-back writes it is the
    // take-back's where the file shows it written since elsewhere alone.
    {Pending::TakeBack, Reads::Alone, kAny, kEither, Act::Finish},
    {Pending::TakeBack, Reads::With, Since::None, kEither, Act::Finish},
    {Pending::TakeBack, Reads::With, kWrittenSince, kEither, Act::Tell, Why::TakeBackReadsAsFound},
    {Pending::TakeBack, Reads::Without, {Since::Place, Since::Unknown}, Class::Figure, Act::Tell, Why::TakeBackReadsAsMade},
    {Pending::TakeBack, {Reads::Moved, Reads::Unsure}, kAny, kEither, Act::Tell, Why::TakeBackOtherwise},
    {Pending::TakeBack, {}, kAny, kEither, Act::Leave},
};
} // namespace

Judgement judge(Pending pending, Reads reads, Since since, Class kind)
{
    for (const Row &r : kTable)
        if (r.pending.holds(pending) && r.reads.holds(reads) && r.since.holds(since) && r.kind.holds(kind))
            return {r.act, r.why};
    return {};
}

} // namespace dk::dos::takeback
