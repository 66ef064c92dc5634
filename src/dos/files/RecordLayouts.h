#pragma once

// The record layouts of the DOS version's data files, one field table each.
// Each file's writer builds its records from the table, its decoder reads
// them by it, and the loaders' record checks check every field by its kind
// (dosimport::RecordCheck::fields); no offset or width of a field is
// written anywhere else.

#include "dos/files/FieldTable.h"

#include "database/RecordKeys.h"

namespace dk::dos {

// ---- The job register ("Job.log") and the job history ("Job.his") ---------
// 255-byte records after a LastRecordHeader, one per job.
constexpr int kJobLogLength = 255;
namespace jobLog {
inline constexpr Field Job{0, 8, FieldKind::Text, "job number"};
inline constexpr Field StartDate{8, 8, FieldKind::Date, "start date"};
inline constexpr Field ProofDate{16, 8, FieldKind::Date, "proof date"};
inline constexpr Field DueDate{24, 8, FieldKind::Date, "due date"};
inline constexpr Field AcctNo{32, 10, FieldKind::Text, "account number"};
inline constexpr Field AcctName{42, 25, FieldKind::Text, "client name"};
inline constexpr Field Phone{67, 14, FieldKind::Text, "telephone number"};
inline constexpr Field ProdCode{81, 2, FieldKind::Text, "product code"};
inline constexpr Field QuoteNo{83, 8, FieldKind::Text, "quote number"};
inline constexpr Field EstCost{91, 8, FieldKind::Number, "estimated cost"};
inline constexpr Field StockNo{99, 25, FieldKind::Text, "stock id"};
inline constexpr Field Desc{124, 47, FieldKind::Text, "description"};
inline constexpr Field Desc2{171, 29, FieldKind::Text, "second description"};
inline constexpr Field Qty{200, 10, FieldKind::Number, "quantity"};
inline constexpr Field Status{210, 1, FieldKind::Digits, "status"};
inline constexpr Field PressDate{211, 8, FieldKind::Date, "press date"};
inline constexpr Field BindDate{219, 8, FieldKind::Date, "bindery date"};
inline constexpr Field DueHour{227, 2, FieldKind::Digits, "due hour"};
inline constexpr Field EstHrs{229, 8, FieldKind::Text, "estimated hours"};
inline constexpr Field CsrCode{237, 2, FieldKind::Text, "customer-service code"};
inline constexpr Field Tail{239, 16, FieldKind::Filler, "blank tail"};
inline constexpr Field fields[] = {Job,   StartDate, ProofDate, DueDate, AcctNo,  AcctName, Phone, ProdCode, QuoteNo, EstCost, StockNo,
                                   Desc,  Desc2,     Qty,       Status,  PressDate, BindDate, DueHour, EstHrs, CsrCode, Tail};
inline constexpr RecordLayout layout{kJobLogLength, fields};
} // namespace jobLog

// ---- Break codes ("concur.brk") -------------------------------------------
// A line file, one break code a line in RECNUM order: each line is this field.
namespace breakCodes {
inline constexpr Field Code{0, 1, FieldKind::Text, "break code"}; // the kind and name of every line
} // namespace breakCodes

// ---- Employees ("Employee.dat") --------------------------------------------
// 112-byte records; record 1 is the header.
constexpr int kEmployeeLength = 112;
namespace employeeHead {
inline constexpr Field Last{5, 2, FieldKind::Int16, "last record"};
inline constexpr Field fields[] = {Last};
inline constexpr RecordLayout layout{kEmployeeLength, fields};
} // namespace employeeHead
namespace employee {
inline constexpr Field Number{0, 3, FieldKind::Digits, "employee number"};
inline constexpr Field Id{3, 2, FieldKind::Digits, "employee id"};
inline constexpr Field Name{5, 25, FieldKind::Text, "name"};
inline constexpr Field Address{30, 25, FieldKind::Text, "address"};
inline constexpr Field City{55, 15, FieldKind::Text, "city"};
inline constexpr Field State{70, 2, FieldKind::Text, "state"};
inline constexpr Field Zip{72, 10, FieldKind::Text, "zip code"};
inline constexpr Field Phone{82, 14, FieldKind::Text, "telephone number"};
inline constexpr Field Ssn{96, 11, FieldKind::Text, "social security number"};
inline constexpr Field HoursPerDay{107, 5, FieldKind::Number, "hours per day"};
inline constexpr Field fields[] = {Number, Id, Name, Address, City, State, Zip, Phone, Ssn, HoursPerDay};
inline constexpr RecordLayout layout{kEmployeeLength, fields};
} // namespace employee

// ---- Salesmen ("Salesman.dat") ---------------------------------------------
// 103-byte records from the start of the file, no header.
constexpr int kSalesmanLength = 103;
namespace salesman {
inline constexpr Field Id{0, 2, FieldKind::Text, "salesman id"};
inline constexpr Field Name{2, 25, FieldKind::Text, "name"};
inline constexpr Field Address{27, 25, FieldKind::Text, "address"};
inline constexpr Field City{52, 16, FieldKind::Text, "city"};
inline constexpr Field State{68, 2, FieldKind::Text, "state"};
inline constexpr Field Zip{70, 10, FieldKind::Text, "zip code"};
inline constexpr Field Phone{80, 12, FieldKind::Text, "telephone"};
inline constexpr Field Ssn{92, 11, FieldKind::Text, "social security number"};
inline constexpr Field fields[] = {Id, Name, Address, City, State, Zip, Phone, Ssn};
inline constexpr RecordLayout layout{kSalesmanLength, fields};
} // namespace salesman

// ---- Products ("Product.dat") ----------------------------------------------
// 43-byte records; record 1 is the header: the last record's number in two
// digits, then a label.
constexpr int kProductLength = 43;
namespace productHead {
inline constexpr Field Last{0, 2, FieldKind::Digits, "last record"};
inline constexpr Field fields[] = {Last};
inline constexpr RecordLayout layout{kProductLength, fields};
} // namespace productHead
namespace product {
inline constexpr Field Code{0, 2, FieldKind::Text, "product code"};
inline constexpr Field Gap{2, 1, FieldKind::Filler, "blank before the description"};
inline constexpr Field Desc{3, 40, FieldKind::Text, "description"};
inline constexpr Field fields[] = {Code, Gap, Desc};
inline constexpr RecordLayout layout{kProductLength, fields};
} // namespace product

// ---- Stock ("stock.dat") ---------------------------------------------------
// 256-byte records without a header; numbers are Microsoft Binary Format
// singles and 2-byte integers. Only the first 254 bytes of a record are read
// and written.
constexpr int kStockLength = 256;
constexpr int kStockUsedLength = 254;
namespace stock {
inline constexpr Field Record{0, 2, FieldKind::Int16, "record"};
inline constexpr Field WtSheet{2, 4, FieldKind::Single, "weight per sheet"};
inline constexpr Field BasisWt{6, 4, FieldKind::Single, "basis weight"};
inline constexpr Field OptPercMu{10, 4, FieldKind::Single, "optional markup"};
inline constexpr Field BindEffPerc{14, 4, FieldKind::Single, "bindery efficiency"};
inline constexpr Field MinCtnReorder{18, 4, FieldKind::Single, "cartons to reorder"};
inline constexpr Field PressEffPerc{22, 4, FieldKind::Single, "press efficiency"};
inline constexpr Field Caliper{26, 4, FieldKind::Single, "caliper"};
inline constexpr Field ThousPerCtn{30, 4, FieldKind::Single, "thousands per carton"};
inline constexpr Field Cost1Rate{34, 4, FieldKind::Single, "first cost rate"};
inline constexpr Field Cost2Rate{38, 4, FieldKind::Single, "second cost rate"};
inline constexpr Field Cost3Rate{42, 4, FieldKind::Single, "third cost rate"};
inline constexpr Field Avail{46, 4, FieldKind::Single, "available"};
// A record whose stock number is no number ends the stock items. The
// program's stock id is that number in idDigits digits ("0012").
inline constexpr Field StockId{50, 6, FieldKind::Key, "stock number"};
inline constexpr int idDigits = 4;
inline constexpr Field Desc{56, 22, FieldKind::Text, "description"};
inline constexpr Field Size{78, 13, FieldKind::Text, "size"};
inline constexpr Field Color{91, 7, FieldKind::Text, "colour"};
inline constexpr Field Coat{98, 1, FieldKind::Text, "coating"};
inline constexpr Field Brand{99, 10, FieldKind::Text, "brand"};
inline constexpr Field Sku{109, 8, FieldKind::Text, "SKU"};
inline constexpr Field VendorCode{117, 2, FieldKind::Text, "vendor code"};
inline constexpr Field Code2{119, 2, FieldKind::Text, "second code"};
inline constexpr Field Location{121, 4, FieldKind::Text, "location"};
inline constexpr Field OnOrder{125, 4, FieldKind::Single, "on order"};
inline constexpr Field Used{129, 4, FieldKind::Single, "used"};
inline constexpr Field Cost1Ind{133, 2, FieldKind::Int16, "first cost indicator"};
inline constexpr Field Cost2Ind{135, 2, FieldKind::Int16, "second cost indicator"};
inline constexpr Field Cost3Ind{137, 2, FieldKind::Int16, "third cost indicator"};
// The use of each month, January first.
constexpr Field month(int m)
{
    constexpr const char *names[12] = {"January use", "February use", "March use",     "April use",    "May use",      "June use",
                                       "July use",    "August use",   "September use", "October use",  "November use", "December use"};
    return {Cost3Ind.end() + 4 * m, 4, FieldKind::Single, names[m]};
}
inline constexpr Field singles[] = {WtSheet, BasisWt, OptPercMu, BindEffPerc, MinCtnReorder, PressEffPerc,
                                    Caliper, ThousPerCtn, Cost1Rate, Cost2Rate, Cost3Rate, Avail};
inline constexpr Field fields[] = {Record,     WtSheet,  BasisWt,  OptPercMu, BindEffPerc, MinCtnReorder, PressEffPerc, Caliper,
                                   ThousPerCtn, Cost1Rate, Cost2Rate, Cost3Rate, Avail,     StockId,  Desc,     Size,
                                   Color,      Coat,     Brand,    Sku,       VendorCode,  Code2,    Location, OnOrder,
                                   Used,       Cost1Ind, Cost2Ind, Cost3Ind,  month(0),    month(1), month(2), month(3),
                                   month(4),   month(5), month(6), month(7),  month(8),    month(9), month(10), month(11)};
inline constexpr RecordLayout layout{kStockUsedLength, fields};
// The bytes of a record its decoder reads.
inline constexpr int decodedLength = month(11).end();
} // namespace stock

// ---- Departments ("Dept.dat", "DeptHrs.dat") -------------------------------
// 35-byte records and 6-byte hours records at the same record numbers,
// neither with a header.
constexpr int kDeptLength = 35;
constexpr int kDeptHoursLength = 6;
namespace dept {
inline constexpr Field Id{0, 2, FieldKind::Text, "department id"};
inline constexpr Field Name{2, 24, FieldKind::Text, "department name"};
inline constexpr Field CostPerHour{26, 6, FieldKind::Number, "cost per hour"};
inline constexpr Field PercentMarkup{32, 3, FieldKind::Number, "percent markup"};
inline constexpr Field fields[] = {Id, Name, CostPerHour, PercentMarkup};
inline constexpr RecordLayout layout{kDeptLength, fields};
} // namespace dept
namespace deptHours {
inline constexpr Field HoursPerDay{0, 6, FieldKind::Number, "hours per day"};
inline constexpr Field fields[] = {HoursPerDay};
inline constexpr RecordLayout layout{kDeptHoursLength, fields};
} // namespace deptHours

// ---- A department's operations ("<first three letters of its name><id>.dat")
// A line file of 14 keys, 14 descriptions and 14 percents, one slot each:
// offsets and lengths count lines.
namespace operations {
inline constexpr Field Keys{0, 14, FieldKind::Text, "key"};
inline constexpr Field Descriptions{14, 14, FieldKind::Text, "description"};
inline constexpr Field Percents{28, 14, FieldKind::Number, "percent"};
inline constexpr Field fields[] = {Keys, Descriptions, Percents};
inline constexpr int slotCount = Keys.length;
inline constexpr RecordLayout layout{Percents.end(), fields};
} // namespace operations
// A key line of the operations file: the department id, then the
// operation's number ("01001").
namespace operationKey {
inline constexpr Field DeptId{0, dept::Id.length, FieldKind::Text, "department id"};
inline constexpr Field Operation{DeptId.end(), 3, FieldKind::Digits, "operation number"};
inline constexpr Field fields[] = {DeptId, Operation};
inline constexpr RecordLayout layout{Operation.end(), fields};
} // namespace operationKey

// ---- A department's standards (the operations file's name, ".std") --------
// 256-byte records, one per slot, made from a template of asterisks (no
// value written) and month labels.
constexpr int kStandardsLength = 256;
namespace standards {
inline constexpr Field Operation{0, operationKey::Operation.length, FieldKind::Digits, "operation number"};
inline constexpr Field Standard{Operation.end(), 10, FieldKind::Number, "standard"};
inline constexpr Field fields[] = {Operation, Standard};
inline constexpr RecordLayout layout{kStandardsLength, fields};
} // namespace standards

// ---- A job's labour and material lines ("00001234.dat", ".his") -----------
// 35-byte records after a LastRecordHeader.
constexpr int kJobDetailLength = 35;
namespace jobDetail {
inline constexpr Field EmplId{0, 2, FieldKind::Text, "employee id"};
inline constexpr Field EmplIdAgain{2, 2, FieldKind::Text, "employee id"};
inline constexpr Field Date{4, 8, FieldKind::Date, "date"};
inline constexpr Field Start{12, 5, FieldKind::Time, "start time"};
inline constexpr Field End{17, 5, FieldKind::Time, "end time"};
inline constexpr Field Elapsed{22, 5, FieldKind::Duration, "elapsed time"};
// The operation code, the material code or the quantity of a material use.
inline constexpr Field Code{27, 8, FieldKind::Text, "code"};
inline constexpr Field fields[] = {EmplId, EmplIdAgain, Date, Start, End, Elapsed, Code};
inline constexpr RecordLayout layout{kJobDetailLength, fields};
} // namespace jobDetail

// ---- Transaction day files ("moda0827.07") ---------------------------------
// Lines of 46 characters and CR LF, also read as 48-byte records.
constexpr int kModaLineLength = 48;
namespace dayLine {
inline constexpr Field EmplId{0, 2, FieldKind::Text, "employee id"};
inline constexpr Field EmplIdAgain{2, 2, FieldKind::Text, "employee id"};
inline constexpr Field Start{5, 5, FieldKind::Time, "start time"};
inline constexpr Field End{11, 5, FieldKind::Time, "end time"};
inline constexpr Field Elapsed{17, 5, FieldKind::Duration, "elapsed time"};
inline constexpr Field Job{23, 8, FieldKind::Text, "job number"};
inline constexpr Field Code{32, 5, FieldKind::Text, "operation or material code"};
inline constexpr Field Qty{38, 8, FieldKind::Number, "quantity"}; // blank on a labour line
inline constexpr Field LineEnd{46, 2, FieldKind::Fixed, "line end", "\r\n"};
inline constexpr Field fields[] = {EmplId,
                                   EmplIdAgain,
                                   {4, 1, FieldKind::Separator, "start time"},
                                   Start,
                                   {10, 1, FieldKind::Separator, "end time"},
                                   End,
                                   {16, 1, FieldKind::Separator, "elapsed time"},
                                   Elapsed,
                                   {22, 1, FieldKind::Separator, "job number"},
                                   Job,
                                   {31, 1, FieldKind::Separator, "code"},
                                   Code,
                                   {37, 1, FieldKind::Separator, "quantity"},
                                   Qty,
                                   LineEnd};
inline constexpr RecordLayout layout{kModaLineLength, fields};
// The characters of a line before its line break.
inline constexpr int textLength = LineEnd.offset;
} // namespace dayLine

// ---- Inventory day files ("inv0827.07") ------------------------------------
// A quoted 67-character line and CR LF.
constexpr int kInvLineLength = 71;
namespace invLine {
inline constexpr Field Terminal{3, 2, FieldKind::Text, "terminal"};
inline constexpr Field EmplId{6, 2, FieldKind::Text, "employee id"};
inline constexpr Field EmplIdAgain{8, 2, FieldKind::Text, "employee id"};
inline constexpr Field Time{11, 5, FieldKind::Time, "time"};
inline constexpr Field Job{17, 8, FieldKind::Text, "job number"};
// The material code, "-" and the material's description.
inline constexpr Field Material{26, 25, FieldKind::Label, "material description"};
inline constexpr Field Size{52, 10, FieldKind::Label, "size"};
// The quantity with its sign after it, right-justified.
inline constexpr Field Qty{62, 6, FieldKind::Text, "quantity"};
inline constexpr Field fields[] = {{0, 3, FieldKind::Fixed, "opening quote", "\"KP"},
                                   Terminal,
                                   {5, 1, FieldKind::Separator, "employee id"},
                                   EmplId,
                                   EmplIdAgain,
                                   {10, 1, FieldKind::Separator, "time"},
                                   Time,
                                   {16, 1, FieldKind::Separator, "job number"},
                                   Job,
                                   {25, 1, FieldKind::Separator, "material description"},
                                   Material,
                                   {51, 1, FieldKind::Separator, "size"},
                                   Size,
                                   Qty,
                                   {68, 3, FieldKind::Fixed, "closing quote", "\"\r\n"}};
inline constexpr RecordLayout layout{kInvLineLength, fields};
} // namespace invLine

// ---- An employee's minutes file ("<xx><id>.emp") ---------------------------
// One 14-byte record per day booked.
constexpr int kMinutesLength = 14;
namespace emplMinutes {
inline constexpr Field Day{0, 6, FieldKind::Digits, "date"}; // "yymmdd"
inline constexpr Field Minutes{6, 8, FieldKind::Number, "minutes"};
inline constexpr Field fields[] = {Day, Minutes};
inline constexpr RecordLayout layout{kMinutesLength, fields};
} // namespace emplMinutes

// ---- A shop-floor terminal's status file ("term<n>.tmp") -------------------
// 116-byte records from the start of the file, no header; the terminals
// write it, this program only reads it.
constexpr int kTerminalLength = 116;
namespace terminal {
// Ends the list of open operations (endsTerminalList).
inline constexpr Field Marker{0, 16, FieldKind::Text, "marker"};
inline constexpr Field OpCode{17, 5, FieldKind::Text, "operation code"}; // department id and operation number
inline constexpr Field TimeIn{36, 5, FieldKind::Time, "time in"};
inline constexpr Field EmplId{50, 2, FieldKind::Text, "employee id"};
inline constexpr Field Date{53, 8, FieldKind::Date, "date"};
inline constexpr Field Job{108, 8, FieldKind::Text, "job number"};
inline constexpr Field fields[] = {Marker, OpCode, TimeIn, EmplId, Date, Job};
inline constexpr RecordLayout layout{kTerminalLength, fields};
} // namespace terminal

static_assert(wellFormed(jobLog::layout) && wellFormed(employeeHead::layout) && wellFormed(employee::layout)
              && wellFormed(salesman::layout) && wellFormed(productHead::layout) && wellFormed(product::layout)
              && wellFormed(stock::layout) && wellFormed(dept::layout) && wellFormed(deptHours::layout)
              && wellFormed(operations::layout) && wellFormed(operationKey::layout) && wellFormed(standards::layout)
              && wellFormed(jobDetail::layout) && wellFormed(dayLine::layout) && wellFormed(invLine::layout)
              && wellFormed(emplMinutes::layout) && wellFormed(terminal::layout));

// The key fields hold the shop's keys at their widths, in their one form.
static_assert(jobLog::Job.length == recordKey::Job.width && employee::Id.length == recordKey::Employee.width
              && product::Code.length == recordKey::Product.width && dept::Id.length == recordKey::Department.width
              && operationKey::Operation.length == recordKey::Operation.width && stock::idDigits == recordKey::Stock.width);

} // namespace dk::dos
