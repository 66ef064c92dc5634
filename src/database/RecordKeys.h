#pragma once

#include <QString>
#include <optional>

namespace dk {

// The keys of the shop's records that are numbers: an employee's id, a
// department's id, an operation's number in its department, a product's
// code, a job's number and a stock item's id. Each has one form, the one every store holds it
// in and every DOS file writes: its digits filled out with zeros in front
// to the key's width, as the help says (employee 5 is 05, operation 7 is
// 007, job 1013 is 00001013).
//
// A key is typed as digits, with blanks around them or not and with fewer
// zeros in front or none ("5", " 5", "5 ", "05"). Any other text ("+5",
// "-5", "5.", ".5", "5.0", "1e1", "5a", a digit of another script, more
// digits than the key's width, nothing) is no key and is refused in words
// that say what a key takes: it is never read as the number it may stand
// for, since a key read another way than a store holds it lands on another
// record. The boxes, the database's check of a key already used, the DOS
// writers and the loads of the DOS files all go by this one rule.
struct RecordKey {
    const char *name; // as the DOS files' messages name it: "employee id"
    int width;        // its digits
};

namespace recordKey {
inline constexpr RecordKey Employee{"employee id", 2};
inline constexpr RecordKey Department{"department id", 2};
inline constexpr RecordKey Operation{"operation number", 3};
inline constexpr RecordKey Product{"product code", 2};
inline constexpr RecordKey Job{"job number", 8};
inline constexpr RecordKey Stock{"stock id", 4};
} // namespace recordKey

// The key in its one form, of a text typed or stored: digits filled out
// with zeros to width ("5" is "05"); nothing for any other text.
std::optional<QString> keyOf(const QString &text, int width);

// A key of a file whose layout keeps codes of letters too (a department's
// id, a product's code): digits are the key in its one form ("5" is 05);
// letters and digits with a letter among them ("AB", "A1") are a code that
// stands as typed; nothing for any other text, a number in another form
// ("+5", "5.", ".5") above all.
std::optional<QString> codeKeyOf(const QString &text, int width);

// The words that refuse a text that is no key, naming the box by its
// caption: "Empl ID takes digits only, up to 2 (5 is saved as 05)."; of a
// key that may be a code of letters too (letters): "Dept ID takes digits,
// up to 2 (5 is saved as 05), or letters and digits (AB, A1)."
QString keyFormText(const QString &caption, int width, bool letters = false);

// The same words of a key a DOS writer is given, naming the file that
// cannot keep it: "The employee id "+5" takes digits only, up to 2 (5 is
// saved as 05), so the DOS file Employee.dat cannot keep it."
QString keyFormText(const RecordKey &key, const QString &text, const QString &file, bool letters = false);

// What the key field of a DOS record holds, read by the key's rule.
struct KeyField {
    enum Kind {
        Blank,     // blanks (or NUL bytes) only
        Key,       // the key, in key: its digits filled out
        NoNumber,  // a text that reads as no number ("AB", "5a")
        OtherForm, // a number in a form the file does not keep a key in: " 5", "+5", "5.0"
    };
    Kind kind = Blank;
    QString key;
};

// The key field read: a key is width digits; a file that keeps keys typed
// short (shortForm) holds one as its digits followed by blanks too ("7 " is
// 07). A number in any other form is OtherForm: the loads refuse its record
// and the writers never take it for a record of the key.
KeyField keyField(const QString &field, int width, bool shortForm = false);

// The words of a load that refuses a record whose key field is in another
// form: "the employee id " 5" is not 2 digits, the form the file keeps it in".
QString keyFieldText(const RecordKey &key, const QString &field);

} // namespace dk
